/**
 * @file
 * @brief The record of one EULUMDAT file, and reading and writing it.
 *
 * The C++ interface (C++17 or later). Everything is in namespace
 * candorix, in the inline namespace candorix::v1 of the library's major
 * version, so that a program mixing two major versions fails to link
 * instead of running with the wrong layout.
 *
 * Threads: the library keeps no shared state. Distinct records may be used
 * on distinct threads at once; one record may be read (its const functions)
 * from several threads at once, but not while it is being changed.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/export.h"
#include "candorix/lm63.h"
#include "candorix/output_options.h"
#include "candorix/read_result.h"
#include "candorix/version.h"

namespace candorix {
inline namespace v1 {

/**
 * @brief The library's own version.
 *
 * #CANDORIX_VERSION_STRING is the version of the headers a program was
 * compiled with; this is the version of the library it runs with.
 * @return The version as text, such as "1.2.0", in static storage.
 */
CANDORIX_API std::string_view Version() noexcept;

/**
 * @brief One lamp-set entry of an EULUMDAT file: the lamp-set values of
 * candorix/record_fields.def, in its order.
 *
 * lampCount (negative in files that give absolute photometry), lampType
 * (leading blanks removed), totalFlux (lumen), colourAppearance and
 * colourRendering (each the number its line begins with, beside
 * colourAppearanceText and colourRenderingText, the lines as the file has
 * them) and wattage (including ballast, watt). Texts hold at most 79
 * characters.
 */
struct LampSet {
#ifndef CANDORIX_DOXYGEN
#define CANDORIX_LAMP_MEMBER_INTEGER_(member) std::int32_t member = 0;
#define CANDORIX_LAMP_MEMBER_TEXT_(member) std::string member;
#define CANDORIX_LAMP_MEMBER_REAL_(member) float member = 0.0f;
#define CANDORIX_LAMP_MEMBER_REAL_TEXT_(member) \
  float member = 0.0f;                          \
  std::string member##Text;
#define CANDORIX_LAMP_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_LAMP_MEMBER_##kind##_(member)
#include "candorix/record_fields.def"
#undef CANDORIX_LAMP_FIELD
#undef CANDORIX_LAMP_MEMBER_INTEGER_
#undef CANDORIX_LAMP_MEMBER_TEXT_
#undef CANDORIX_LAMP_MEMBER_REAL_
#undef CANDORIX_LAMP_MEMBER_REAL_TEXT_
#endif
};

/**
 * @brief Supplies the bytes of an EULUMDAT file in order, for
 * LuminaireData::ReadEulumdat(const ByteSource&).
 */
struct ByteSource {
  /** @brief The value of #size when the size is not known. */
  static constexpr std::uint64_t kUnknownSize = ~std::uint64_t{0};
  /**
   * @brief Writes up to `capacity` bytes at `buffer`.
   * @return How many bytes it wrote, 0 at the end of the file, or minus the
   *   system's error number after a read error.
   */
  std::int64_t (*read)(void* context, char* buffer, std::size_t capacity) = nullptr;
  void* context = nullptr;  ///< Passed to #read as it is.
  /**
   * @brief How many bytes the file holds, or #kUnknownSize. Counts that ask
   * for more lines than that are refused before anything is reserved.
   */
  std::uint64_t size = kUnknownSize;
};

/**
 * @brief Takes the bytes of an LM-63 file in order, for
 * LuminaireData::FormatIes(const ByteSink&, std::string_view, std::int32_t) const.
 */
struct ByteSink {
  /**
   * @brief Takes the `size` bytes at `data`.
   * @return False when they could not be kept (a failed write), which ends
   *   the formatting.
   */
  bool (*write)(void* context, const char* data, std::size_t size) = nullptr;
  void* context = nullptr;  ///< Passed to #write as it is.
};

/**
 * @brief A read-only view of consecutive floats: a pointer and a count.
 *
 * Valid as long as the record it views is neither changed nor destroyed.
 */
class FloatView {
 public:
  /** @brief An empty view. */
  constexpr FloatView() noexcept = default;
  /**
   * @brief A view of consecutive floats.
   * @param data The first value; may be null when @p size is 0.
   * @param size The number of values.
   */
  constexpr FloatView(const float* data, std::size_t size) noexcept : data_(data), size_(size) {}
  /** @return The first value; null for an empty view. */
  constexpr const float* data() const noexcept { return data_; }
  /** @return The number of values. */
  constexpr std::size_t size() const noexcept { return size_; }
  /** @return Whether the view has no value. */
  constexpr bool empty() const noexcept { return size_ == 0; }
  /** @return The first value, for range-based for. */
  constexpr const float* begin() const noexcept { return data_; }
  /** @return Past the last value. */
  constexpr const float* end() const noexcept { return data_ + size_; }
  /**
   * @param index The value, below size(): the view checks nothing.
   * @return Value @p index.
   */
  constexpr const float& operator[](std::size_t index) const noexcept { return data_[index]; }

 private:
  const float* data_ = nullptr;
  std::size_t size_ = 0;
};

/**
 * @brief Every value of one EULUMDAT file in file order, plus the number of
 * C-planes whose intensities the file stores.
 *
 * Text fields hold at most 79 characters. The members are public, and the
 * layout of the record belongs to the library's major version: see the
 * ABI policy in docs/library.md.
 *
 * The header's values are the members candorix/record_fields.def lists in
 * file order, each with its line and unit: the texts (companyId,
 * reportNumber, luminaireName, luminaireNumber, fileName, dateUser) as
 * std::string, the integers (typeIndicator, symmetry, cPlaneCount,
 * gammaCount, the luminaire's and the luminous area's millimetres,
 * lampSetCount, and storedPlaneCount, which the reader works out) as
 * std::int32_t, the reals (cPlaneStep, gammaStep, downwardFluxFraction,
 * lightOutputRatio, intensityFactor, tilt) as float. The lamp sets and the
 * arrays follow them.
 */
class CANDORIX_API LuminaireData {
 public:
  /**
   * @brief Fills the record from the bytes of a whole EULUMDAT file.
   *
   * Reading stops at the last value the format calls for; what follows is
   * ignored.
   * @param bytes The file's bytes; the record keeps no reference to them.
   * @return Success, or why and where reading stopped (ReadError and line);
   *   after a failure the record is not to be used. Memory that runs out is
   *   ReadError::kOutOfMemory.
   */
  ReadResult ParseEulumdat(std::string_view bytes) noexcept;

  /**
   * @brief ParseEulumdat() on bytes read as they are needed from `source`.
   *
   * Memory follows the values, not the file's size. For the same bytes the
   * result and every field equal ParseEulumdat()'s.
   * @param source Where the bytes come from; a null ByteSource::read reads
   *   an empty file.
   * @return As ParseEulumdat(); a read error is ReadError::kSystem with the
   *   system's error number.
   */
  ReadResult ReadEulumdat(const ByteSource& source) noexcept;

  /**
   * @brief ReadEulumdat() on the regular file at `path`.
   *
   * A link to one is followed; anything else (missing, a directory, a
   * device, a FIFO, a socket) is refused without being opened. The path is
   * followed as the command line follows it: in a sticky directory
   * everyone may write, a symbolic link of neither this user nor the
   * directory's owner, as the name or on the way to it, is refused ("a
   * link or file of another user in a shared directory", with EACCES).
   * @param path The file's name, as the system takes it (UTF-8 on Windows);
   *   one holding a NUL byte is refused ("a NUL byte in the path", with
   *   EINVAL), since the system would take only the part before it.
   * @return As ParseEulumdat(); ReadError::kSystem (with
   *   ReadResult::systemError) when the file cannot be opened or read or
   *   is refused so, ReadError::kNotRegularFile for anything but a regular
   *   file. Not in the WebAssembly build, which has no file system.
   */
  ReadResult ReadEulumdat(const std::string& path) noexcept;

  /**
   * @brief Fills the record from the bytes of a whole LM-63 file of any
   * edition (1986, 1991, 1995, 2002, 2019), as the EULUMDAT form of the
   * same photometry (`docs/lm63-input.md` says how each value maps).
   *
   * Numbers may be separated by blanks, commas and line ends in any layout.
   * Refused, with the line and a reason: a file that ends early, a value
   * that is no number or beyond the float range, counts and angles that
   * contradict each other or the format, photometric types A and B and tilt
   * data in another file. Reading stops after the last candela value.
   * @param bytes The file's bytes; the record keeps no reference to them.
   * @param details Receives what the record has no place for; reset first.
   * @return As ParseEulumdat().
   */
  ReadResult ParseLm63(std::string_view bytes, Lm63Details& details) noexcept;
  /**
   * @brief ParseLm63() without the details.
   * @param bytes The file's bytes; the record keeps no reference to them.
   * @return As the other form.
   */
  ReadResult ParseLm63(std::string_view bytes) noexcept;

  /**
   * @brief ParseLm63() on bytes read as they are needed from `source`.
   *
   * Memory follows the values read, and counts that ask for more values
   * than a source of known size holds are refused before anything is
   * reserved. For the same bytes the result, every field and the details
   * equal ParseLm63()'s.
   * @param source Where the bytes come from; a null ByteSource::read reads
   *   an empty file.
   * @param details Receives what the record has no place for; reset first.
   * @return As ParseLm63(); a read error is ReadError::kSystem.
   */
  ReadResult ReadLm63(const ByteSource& source, Lm63Details& details) noexcept;
  /**
   * @brief ReadLm63() without the details.
   * @param source Where the bytes come from.
   * @return As the other form.
   */
  ReadResult ReadLm63(const ByteSource& source) noexcept;

  /**
   * @brief ReadLm63() on the regular file at `path`, which is opened and
   * followed as ReadEulumdat(const std::string&) opens and follows it.
   *
   * The file is read as LM-63 whatever its content: DetectInputFormat()
   * tells the two formats apart, and CheckEulumdatForm() whether the
   * EULUMDAT form keeps all it says about the light.
   * @param path The file's name, as the system takes it (UTF-8 on Windows);
   *   one holding a NUL byte is refused ("a NUL byte in the path", with
   *   EINVAL).
   * @param details Receives what the record has no place for; reset first.
   * @return As ParseLm63(); ReadError::kSystem (with
   *   ReadResult::systemError) and ReadError::kNotRegularFile as
   *   ReadEulumdat(const std::string&) gives them. Not in the WebAssembly
   *   build, which has no file system.
   */
  ReadResult ReadLm63(const std::string& path, Lm63Details& details) noexcept;
  /**
   * @brief ReadLm63(const std::string&, Lm63Details&) without the details.
   * @param path The file's name.
   * @return As the other form.
   */
  ReadResult ReadLm63(const std::string& path) noexcept;

  /**
   * @brief Appends to `out` the record as an EULUMDAT file: one value per
   * line, CR LF line ends, every real as the shortest text that the
   * EULUMDAT reader reads back to the same float, so that ParseEulumdat()
   * of the text gives this record again.
   * @param out Where the file's bytes are appended.
   * @return False, leaving `out` as it was, for a record whose arrays don't
   *   match its counts, that holds a NaN, a text that is no single line of
   *   at most 79 characters (or a lamp type beginning with a blank), or when
   *   memory runs out.
   */
  bool FormatEulumdat(std::string& out) const noexcept;
  /**
   * @brief FormatEulumdat() handing the text to `sink` in pieces of at most
   * 64 KiB as it is made.
   * @param sink Where the pieces go.
   * @return False for the records the other form refuses (before any byte
   *   reaches the sink), when the sink refuses a piece, or when memory runs
   *   out.
   */
  bool FormatEulumdat(const ByteSink& sink) const noexcept;

  /**
   * @brief Writes what FormatEulumdat() gives as the file `outputPath`, with
   * the guarantees of WriteIes(): the name holds its old contents or all of
   * the new ones, links are followed and refused as WriteIes() follows and
   * refuses them, and a replaced file keeps its owner, group, permission
   * bits, ACL and extended attributes. Not in the WebAssembly build, which
   * has no file system.
   * @param outputPath The file to create or replace; a path holding a NUL
   *   byte is refused.
   * @return True only when every byte reached the file and it took the
   *   name; false, leaving the file system as it was, for a record that
   *   FormatEulumdat() refuses.
   */
  bool WriteEulumdat(const std::string& outputPath) const;
  /**
   * @brief WriteEulumdat() never over the input: an `outputPath` that leads
   * to the file `sourcePath` names, by its own name or through a link, is
   * refused.
   * @param outputPath The file to create or replace.
   * @param sourcePath The input the record was read from; a name that is no
   *   file guards nothing, and one holding a NUL byte is refused.
   * @return As the other form.
   */
  bool WriteEulumdat(const std::string& outputPath, std::string_view sourcePath) const;

  /**
   * @brief Appends to `out` the LM-63-1995 file of one lamp set.
   *
   * No output holds inf or nan: a lamp set of 0 lamps is written as 1 lamp
   * giving the set's whole flux, and an infinite value (beyond the float
   * range) as the largest float of its sign. The candela multiplier has
   * three decimals where they are within 0.05 % of it, else the fewest
   * within 0.005 % (docs/lm63-numbers.md).
   * @param out Where the file's bytes are appended.
   * @param sourcePath The input's name, quoted in the `[OTHER]` line.
   * @param lampSetIndex The lamp set, 0 to lampSetCount - 1.
   * @return False, leaving `out` as it was, for an index outside the record,
   *   a record whose arrays don't match its counts or that holds a NaN, or
   *   when memory runs out.
   */
  bool FormatIes(std::string& out, std::string_view sourcePath,
                 std::int32_t lampSetIndex) const noexcept;
  /**
   * @brief FormatIes() with the outputs' options; the other form takes the defaults.
   * @param out Where the file's bytes are appended.
   * @param sourcePath The input's name, quoted in the `[OTHER]` line.
   * @param lampSetIndex The lamp set, 0 to lampSetCount - 1.
   * @param options The outputs' options.
   * @return As the other form.
   */
  bool FormatIes(std::string& out, std::string_view sourcePath, std::int32_t lampSetIndex,
                 const OutputOptions& options) const noexcept;

  /**
   * @brief FormatIes() handing the text to `sink` in pieces of at most
   * 64 KiB (one longer text line aside) as it is made, so that memory stays
   * bounded however large the file.
   * @param sink Where the pieces go.
   * @param sourcePath The input's name, quoted in the `[OTHER]` line.
   * @param lampSetIndex The lamp set, 0 to lampSetCount - 1.
   * @return False for the records the other form refuses (before any byte
   *   reaches the sink), when the sink refuses a piece, or when memory runs
   *   out.
   */
  bool FormatIes(const ByteSink& sink, std::string_view sourcePath,
                 std::int32_t lampSetIndex) const noexcept;
  /**
   * @brief FormatIes(const ByteSink&, ...) with the outputs' options.
   * @param sink Where the pieces go.
   * @param sourcePath The input's name, quoted in the `[OTHER]` line.
   * @param lampSetIndex The lamp set, 0 to lampSetCount - 1.
   * @param options The outputs' options.
   * @return As the other form.
   */
  bool FormatIes(const ByteSink& sink, std::string_view sourcePath, std::int32_t lampSetIndex,
                 const OutputOptions& options) const noexcept;

  /**
   * @brief Writes what FormatIes() gives as the file `outputPath`, with the
   * command line's guarantees.
   *
   * The bytes go to a new file beside the target, which replaces it only
   * once complete, so the name holds its old contents or all of the new ones
   * and no temporary file is left. A symbolic link is followed to its final
   * target; refused, leaving everything as it was, are a link to a missing
   * file, a name that is no regular file, a file this user may not write
   * and, in a sticky directory everyone may write, a link or file of neither
   * this user nor the directory's owner; and the input: an `outputPath`
   * that leads to the file `sourcePath` names, by its own name or through a
   * link. A replaced file keeps its owner and group (as far as this user
   * may give them), its permission bits (never setuid, setgid or sticky),
   * its POSIX ACL and its extended attributes. Not in the WebAssembly
   * build, which has no file system.
   * @param outputPath The file to create or replace.
   * @param sourcePath The input's name, quoted in the `[OTHER]` line. Paths
   *   holding a NUL byte are refused.
   * @param lampSetIndex The lamp set, 0 to lampSetCount - 1.
   * @return True only when every byte reached the file and it took the name.
   */
  bool WriteIes(const std::string& outputPath, std::string_view sourcePath,
                std::int32_t lampSetIndex) const;
  /**
   * @brief WriteIes() with the outputs' options.
   * @param outputPath The file to create or replace.
   * @param sourcePath The input's name, quoted in the `[OTHER]` line.
   * @param lampSetIndex The lamp set, 0 to lampSetCount - 1.
   * @param options The outputs' options.
   * @return As the other form.
   */
  bool WriteIes(const std::string& outputPath, std::string_view sourcePath,
                std::int32_t lampSetIndex, const OutputOptions& options) const;

  /**
   * @brief The intensities of one stored C-plane, candela per 1000 lumen.
   * @param plane The stored C-plane, 0 to storedPlaneCount - 1.
   * @return Its gammaCount intensities; an empty view for a plane outside
   *   the record or a record whose intensities are fewer than its counts
   *   say.
   */
  FloatView IntensityRow(std::int32_t plane) const noexcept {
    if (plane < 0 || plane >= storedPlaneCount || gammaCount <= 0) return {};
    const auto width = static_cast<std::size_t>(gammaCount);
    const auto row = static_cast<std::size_t>(plane);
    // Whole rows held, counted without a product that could overflow.
    if (row >= intensities.size() / width) return {};
    return {intensities.data() + row * width, width};
  }

  /**
   * @brief The C-plane whose intensities stored row `row` holds.
   *
   * The rows begin at C0, but for symmetry 3, whose rows run from C270
   * through C0 to C90.
   * @param row The stored row, 0 to storedPlaneCount - 1.
   * @return Its index in cAngles; -1 for a row outside the stored ones.
   */
  std::int32_t RowPlane(std::int32_t row) const noexcept;
  /**
   * @brief The C-angle of stored row `row`: cAngles[RowPlane(row)].
   * @param row The stored row, 0 to storedPlaneCount - 1.
   * @return Degrees; NaN for a row outside the stored ones or without its angle.
   */
  float RowAngle(std::int32_t row) const noexcept;
  /**
   * @brief The stored row that holds C-plane `plane` over the full circle.
   *
   * The symmetry's mirror planes give every C-plane of the file a stored
   * row: for each symmetry, the planes the LM-63 output describes.
   * @param plane The C-plane, 0 to cPlaneCount - 1, in the order of cAngles.
   * @return The row, 0 to storedPlaneCount - 1; -1 for a plane outside the
   *   record.
   */
  std::int32_t PlaneRow(std::int32_t plane) const noexcept;
  /**
   * @brief The intensities of C-plane `plane` over the full circle:
   * IntensityRow(PlaneRow(plane)).
   * @param plane The C-plane, 0 to cPlaneCount - 1, in the order of cAngles.
   * @return Its gammaCount intensities; empty as IntensityRow() is.
   */
  FloatView FullRow(std::int32_t plane) const noexcept { return IntensityRow(PlaneRow(plane)); }

  // The values of the file's header, in file order, and the number of
  // stored C-planes: candorix/record_fields.def lists each with its line
  // and unit (companyId, line 1, to lampSetCount, line 26, then
  // storedPlaneCount).
#ifndef CANDORIX_DOXYGEN
#define CANDORIX_MEMBER_TEXT_(member) std::string member;
#define CANDORIX_MEMBER_INTEGER_(member) std::int32_t member = 0;
#define CANDORIX_MEMBER_REAL_(member) float member = 0.0f;
#define CANDORIX_MEMBER_DERIVED_(member) std::int32_t member = 0;
#define CANDORIX_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_MEMBER_##kind##_(member)
#include "candorix/record_fields.def"
#undef CANDORIX_FIELD
#undef CANDORIX_MEMBER_TEXT_
#undef CANDORIX_MEMBER_INTEGER_
#undef CANDORIX_MEMBER_REAL_
#undef CANDORIX_MEMBER_DERIVED_
#endif
  std::vector<LampSet> lampSets;         ///< The n lamp sets.
  std::array<float, 10> directRatios{};  ///< The direct ratios, one per room index.
  std::vector<float> cAngles;            ///< The Mc C-plane angles, degrees.
  std::vector<float> gammaAngles;        ///< The Ng gamma angles, degrees.
  /**
   * @brief The intensities, candela per 1000 lumen: storedPlaneCount rows of
   * Ng values one after another. An empty row takes no memory.
   */
  std::vector<float> intensities;
};

}  // namespace v1
}  // namespace candorix

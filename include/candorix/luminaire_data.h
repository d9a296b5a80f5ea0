// The in-memory form of one EULUMDAT file, and the operations that read it
// from EULUMDAT bytes and write one of its lamp sets as an LM-63-1995 file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/export.h"
#include "candorix/read_result.h"
#include "candorix/version.h"

namespace candorix {

// The library's own version, such as "1.1.0"; CANDORIX_VERSION_STRING is
// the version of the headers a program was compiled with.
CANDORIX_API std::string_view Version() noexcept;

// One lamp-set entry of an EULUMDAT file.
struct LampSet {
  std::int32_t lampCount = 0;  // negative in files that give absolute photometry
  std::string lampType;        // leading blanks removed, at most 79 characters
  float totalFlux = 0.0f;      // lumen
  float colourAppearance = 0.0f;
  float colourRendering = 0.0f;
  float wattage = 0.0f;        // including ballast
};

// Supplies the bytes of an EULUMDAT file in order, for ReadEulumdat from a
// stream. `read` writes up to `capacity` bytes at `buffer` and returns how
// many it wrote, 0 at the end of the file, or minus the system's error
// number after a read error. `size` is how many bytes the file holds, or
// kUnknownSize; counts that ask for more lines than that are refused before
// anything is reserved.
struct ByteSource {
  static constexpr std::uint64_t kUnknownSize = ~std::uint64_t{0};
  std::int64_t (*read)(void* context, char* buffer, std::size_t capacity) = nullptr;
  void* context = nullptr;
  std::uint64_t size = kUnknownSize;
};

// Takes the bytes of an LM-63 file in order, for FormatIes to a stream.
// `write` takes the `size` bytes at `data` and returns false when they
// could not be kept (a failed write), which ends the formatting.
struct ByteSink {
  bool (*write)(void* context, const char* data, std::size_t size) = nullptr;
  void* context = nullptr;
};

// Every value of one EULUMDAT file in file order, plus the number of C-planes
// whose intensities the file stores. Text fields hold at most 79 characters.
class CANDORIX_API LuminaireData {
 public:
  // Fills the record from the bytes of a whole EULUMDAT file. Reads stop at
  // the last value the format calls for; what follows is ignored. On failure
  // the result says why and the record is not to be used. Never throws.
  ReadResult ParseEulumdat(std::string_view bytes);

  // ParseEulumdat on bytes read as they are needed from `source`: memory
  // follows the values, not the file's size. For the same bytes the result
  // and every field equal ParseEulumdat's. Never throws.
  ReadResult ReadEulumdat(const ByteSource& source);

  // ReadEulumdat on the regular file at `path` (a link to one is followed);
  // anything else (missing, a directory, a device, a FIFO, a socket) is
  // refused without blocking on it. Never throws.
  ReadResult ReadEulumdat(const std::string& path);

  // Appends to `out` the LM-63-1995 file of lamp set `lampSetIndex`, quoting
  // `sourcePath`. Returns false, leaving `out` as it was, for an index
  // outside the record, a record whose arrays don't match its counts, or
  // when memory runs out. Never throws.
  bool FormatIes(std::string& out, std::string_view sourcePath, std::int32_t lampSetIndex) const;

  // FormatIes handing the text to `sink` in pieces of about a megabyte as it
  // is made, so that memory stays bounded however large the file. Returns
  // false for the records the other form refuses (before any byte reaches
  // the sink), when the sink refuses a piece, or when memory runs out.
  bool FormatIes(const ByteSink& sink, std::string_view sourcePath,
                 std::int32_t lampSetIndex) const;

  // Writes what FormatIes gives as the file `outputPath`, created or
  // truncated. Returns true only when every byte reached the file and it was
  // closed without error.
  bool WriteIes(const std::string& outputPath, std::string_view sourcePath,
                std::int32_t lampSetIndex) const;

  // The gammaCount intensities of stored C-plane `plane` (below
  // storedPlaneCount), candela per 1000 lumen.
  std::span<const float> IntensityRow(std::int32_t plane) const {
    const auto width = static_cast<std::size_t>(gammaCount);
    return {intensities.data() + static_cast<std::size_t>(plane) * width, width};
  }

  std::string companyId;                 // line 1
  std::int32_t typeIndicator = 0;        // line 2
  std::int32_t symmetry = 0;             // line 3: 0 to 4
  std::int32_t cPlaneCount = 0;          // line 4: Mc
  float cPlaneStep = 0.0f;               // line 5
  std::int32_t gammaCount = 0;           // line 6: Ng
  float gammaStep = 0.0f;                // line 7
  std::string reportNumber;              // line 8
  std::string luminaireName;             // line 9
  std::string luminaireNumber;           // line 10
  std::string fileName;                  // line 11
  std::string dateUser;                  // line 12
  std::int32_t luminaireLength = 0;      // line 13, mm
  std::int32_t luminaireWidth = 0;       // line 14, mm
  std::int32_t luminaireHeight = 0;      // line 15, mm
  std::int32_t areaLength = 0;           // line 16, mm
  std::int32_t areaWidth = 0;            // line 17, mm
  std::int32_t areaHeightC0 = 0;         // line 18, mm
  std::int32_t areaHeightC90 = 0;        // line 19, mm
  std::int32_t areaHeightC180 = 0;       // line 20, mm
  std::int32_t areaHeightC270 = 0;       // line 21, mm
  float downwardFluxFraction = 0.0f;     // line 22, percent
  float lightOutputRatio = 0.0f;         // line 23, percent
  float intensityFactor = 0.0f;          // line 24
  float tilt = 0.0f;                     // line 25, degrees
  std::int32_t lampSetCount = 0;         // line 26: n
  std::vector<LampSet> lampSets;         // n entries
  std::array<float, 10> directRatios{};  // one per room index
  std::int32_t storedPlaneCount = 0;     // C-planes whose intensities are stored
  std::vector<float> cAngles;            // Mc values, degrees
  std::vector<float> gammaAngles;        // Ng values, degrees
  // storedPlaneCount rows of Ng values one after another, candela per 1000
  // lumen: an empty row takes no memory.
  std::vector<float> intensities;
};

}  // namespace candorix

// LuminaireData::FormatIes: one lamp set as an LM-63-1995 file.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/luminaire_data.h"
#include "escaped_text.h"
#include "number_format.h"
#include "real_chars.h"
#include "record_rules.h"
#include "text_output.h"
#include "wrapped_output.h"

namespace candorix {
namespace {

constexpr int kKeywordWidth = 82;
// The largest piece handed to a sink (but for one logical line longer than
// that, such as a path of more than 64 KiB).
constexpr std::size_t kSinkPiece = std::size_t{64} << 10;
constexpr int kNumberWidth = 132;
constexpr std::size_t kNumberLineLimit = kNumberWidth - 2;  // longest physical line of numbers

// A number's text (a blank and the value) always fits on a physical line, so
// the last blank within reach is always the one in front of the first value
// that would overflow the line.
static_assert(1 + kMaxOneDecimalLength <= kNumberLineLimit);

// Where a piece (a blank and a number) of `length` bytes goes in a line of
// numbers: at `out`, or on a new line, which then starts with its blank,
// when it would end beyond `limit` (kNumberLineLimit characters after the
// start of its physical line). A piece is shorter than a line, so the first
// on a line never moves.
inline char* PlacePiece(char* out, std::size_t length, char*& limit) {
  if (out + length > limit) [[unlikely]] {
    out[0] = '\r';
    out[1] = '\n';
    out += 2;
    limit = out + kNumberLineLimit;
  }
  return out;
}

// Places `text` as PlacePiece does and returns its end.
char* PlaceText(char* out, std::string_view text, char*& limit) {
  return std::copy(text.begin(), text.end(), PlacePiece(out, text.size(), limit));
}

// Writes the piece of the value at `value`, whose text isn't in the table,
// at `piece`, which has room for 1 + kMaxOneDecimalLength bytes, and returns
// its length. Out of line, and reading the value itself, so that the loop
// over the common values keeps its registers.
[[gnu::noinline]] std::size_t OtherValuePiece(char* piece, const float* value) {
  piece[0] = ' ';
  return static_cast<std::size_t>(WriteOneDecimal(piece + 1, *value) - piece);
}

// Writes the values with one decimal, one blank between them, as one logical
// line wrapped as WriteWrapped does at width 132: a physical line ends before
// the blank of the first value that would take it beyond kNumberLineLimit
// characters, and the next one begins with that blank. `closing` (a blank and
// a number, or empty) follows the last value. The text goes straight into the
// output, reserved for a block of values at a time.
void WriteNumberLine(TextOutput& file, const float* values, std::size_t count,
                     std::string_view closing = {}) {
  constexpr std::size_t kBlock = 256;
  constexpr std::size_t kMaxPiece = 2 + 1 + kMaxOneDecimalLength;  // line end, blank, number
  // Each block is reserved with room up to `limit` too, so that the pointer
  // lies within the text.
  std::size_t lineLength = 0;  // of the physical line so far
  for (std::size_t i = 0; i < count;) {
    const std::size_t blockEnd = std::min(count, i + kBlock);
    char* out = file.Reserve((blockEnd - i) * kMaxPiece + kNumberLineLimit);
    char* limit = out + (kNumberLineLimit - lineLength);
    if (i == 0) out = WriteOneDecimal(out, values[i++]);
    const float* const end = values + blockEnd;
    for (const float* value = values + i; value != end; ++value) {
      // Most values take their text, after its blank, from the table, whose
      // word gives the length first.
      if (std::uint64_t word; OneDecimalWord(*value, word)) [[likely]] {
        const std::size_t length = word >> 56;
        out = PlacePiece(out, length, limit);
        std::memcpy(out, &word, sizeof word);
        out += length;
        continue;
      }
      char piece[1 + kMaxOneDecimalLength];
      out = PlaceText(out, std::string_view(piece, OtherValuePiece(piece, value)), limit);
    }
    i = blockEnd;
    lineLength = kNumberLineLimit - static_cast<std::size_t>(limit - out);
    file.Commit(out);
  }
  char* out = file.Reserve(closing.size() + 4 + kNumberLineLimit);
  if (!closing.empty()) {
    char* limit = out + (kNumberLineLimit - lineLength);
    out = PlaceText(out, closing, limit);
  }
  out[0] = '\r';
  out[1] = '\n';
  file.Commit(out + 2);
}

// The stored row that holds the data of C-plane `plane` of a symmetry-3
// file, whose rows run from C270 through C0 to C90. Planes of the other half
// take the row of their mirror image in the C90-C270 plane.
std::size_t SymmetryThreeRow(std::size_t plane, std::size_t planes) {
  const auto rowOf = [planes](std::size_t p) { return (p + planes - 3 * planes / 4) % planes; };
  const std::size_t row = rowOf(plane);
  if (row <= planes / 2) return row;
  return rowOf((planes / 2 + planes - plane) % planes);
}

// A float as the file states it: an infinity, a magnitude beyond the float
// range, as the largest float of its sign (AppendFixed spells it so too).
double Stated(float value) {
  if (!std::isinf(value)) return value;
  return std::copysign(static_cast<double>(std::numeric_limits<float>::max()), value);
}

// Whether the number written from `start` of `line` on is within `share` of
// `value`. The text is a plain decimal (a minus sign aside), which
// ParseDouble reads exactly.
bool Within(const std::string& line, std::size_t start, double value, double share) {
  std::string_view text(line.data() + start, line.size() - start);
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  double written = 0.0;
  if (!ParseDouble(text, written)) return false;  // never for a finite text
  if (negative) written = -written;
  return std::fabs(written - value) <= share * std::fabs(value);
}

// Appends the candela multiplier: with three decimals where they are within
// 0.05 % of it (every published file), else with the fewest decimals that
// are within 0.005 %, so that a small flux is neither written as 0.000 nor
// misstated (0.4 lm gives 0.0004, 12.3 lm 0.0123, not 0.012). Enough
// decimals always come: five significant digits are within 0.005 %.
void AppendMultiplier(std::string& line, double multiplier) {
  const std::size_t start = line.size();
  AppendFixed(line, multiplier, 3);
  if (Within(line, start, multiplier, 5e-4)) return;
  for (int decimals = 4; decimals < kMaxFixedDecimals; ++decimals) {
    line.resize(start);
    AppendFixed(line, multiplier, decimals);
    if (Within(line, start, multiplier, 5e-5)) return;
  }
}

// The LM-63-1995 file of lamp set `lampSetIndex` of a consistent record.
void Format(const LuminaireData& r, TextOutput& file, std::string_view sourcePath,
            std::int32_t lampSetIndex) {
  const LampSet& lamps = r.lampSets[static_cast<std::size_t>(lampSetIndex)];
  // A lamp set without lamps is written as one lamp that gives the set's
  // whole flux: the counts line stays finite, and the multiplier still turns
  // the relative intensities into candela.
  const std::int32_t lampCount = lamps.lampCount == 0 ? 1 : lamps.lampCount;
  const double totalFlux = Stated(lamps.totalFlux);
  const double lumensPerLamp = totalFlux / static_cast<double>(lampCount);

  std::string line;
  const auto keyword = [&](std::string_view name, std::string_view value) {
    line.assign(name);
    line.append(value);
    WriteWrapped(file, line, kKeywordWidth);
  };
  file.WriteLine("IESNA:LM-63-1995");
  keyword("[TEST]\t\t", r.reportNumber);
  keyword("[MANUFAC]\t", r.companyId);
  keyword("[LUMCAT]\t", r.luminaireNumber);
  keyword("[LUMINAIRE]\t", r.luminaireName);
  keyword("[LAMP]\t\t", lamps.lampType);
  keyword("[DATE]\t\t", r.dateUser);
  std::string shownSource;
  keyword("[OTHER]\t\tEULUMDAT file: ", EscapeControls(sourcePath, shownSource));
  if (r.lampSetCount > 1) {
    std::string number;
    AppendInteger(number, lampSetIndex);
    keyword("[OTHER]\t\tLamp set #", number);
  }
  file.WriteLine("TILT=NONE");

  // A file without symmetry closes the circle with a copy of plane 0 at 360
  // degrees; symmetry 3 is written as the full circle too.
  const bool fullCircle = r.symmetry == 0 || r.symmetry == 3;
  const std::size_t planes =
      static_cast<std::size_t>(r.symmetry == 3 ? r.cPlaneCount : r.storedPlaneCount);
  const auto gammas = static_cast<std::size_t>(r.gammaCount);

  // Line 11, with the multiplier in exactly this grouping.
  const double multiplier =
      Stated(r.intensityFactor) * static_cast<double>(lampCount) * lumensPerLamp * 0.001;
  line.clear();
  AppendInteger(line, lampCount);
  line += ' ';
  AppendFixed(line, lumensPerLamp, 1);
  line += ' ';
  AppendMultiplier(line, multiplier);
  line += ' ';
  AppendInteger(line, r.gammaCount);
  line += ' ';
  AppendInteger(line, static_cast<std::int64_t>(planes) + (fullCircle ? 1 : 0));
  line += " 1 2 ";
  AppendFixed(line, static_cast<double>(r.areaLength) * 0.001, 2);
  line += ' ';
  AppendFixed(line, static_cast<double>(r.areaWidth) * 0.001, 2);
  line += " 0.00";
  // Cut like the lines of numbers, so that no line exceeds 130 characters;
  // only values near the float range make line 11 that long.
  WriteWrapped(file, line, kNumberWidth);

  // Line 12: ballast factor, ballast-lamp factor, input watts.
  line.assign("1.0 1 ");
  AppendFixed(line, lamps.wattage, 1);
  file.WriteLine(line);

  WriteNumberLine(file, r.gammaAngles.data(), gammas);
  WriteNumberLine(file, r.cAngles.data(), planes, fullCircle ? " 360.0" : "");
  const auto row = [&](std::size_t plane) {
    const std::size_t stored = r.symmetry == 3 ? SymmetryThreeRow(plane, planes) : plane;
    return r.intensities.data() + stored * gammas;
  };
  for (std::size_t plane = 0; plane < planes; ++plane) WriteNumberLine(file, row(plane), gammas);
  if (fullCircle) WriteNumberLine(file, row(0), gammas);
}

// About the size of the file, so that the text rarely needs to move.
std::size_t EstimatedSize(const LuminaireData& r) {
  constexpr std::size_t kHeader = 1024;
  constexpr std::size_t kPerValue = 8;
  const std::size_t rows = r.symmetry == 3 ? 2 : 1;  // symmetry 3 writes each row twice
  return kHeader +
         kPerValue * (r.cAngles.size() + 2 * r.gammaAngles.size() + rows * r.intensities.size());
}

// Whether any of `values` is NaN, in one pass without a branch per value: a
// NaN's magnitude bits exceed the infinity's, 0x7F800000, so adding 0x7FFFFF
// to them sets bit 31, and the sums are ORed (which vectorises).
bool AnyNaN(const std::vector<float>& values) {
  std::uint32_t over = 0;
  for (const float value : values) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    over |= (bits & 0x7FFFFFFFu) + 0x007FFFFFu;
  }
  return (over >> 31) != 0;
}

}  // namespace

bool ConsistentRecord(const LuminaireData& r) {
  if (r.symmetry < 0 || r.symmetry > 4 || r.cPlaneCount < 0 || r.gammaCount < 0 ||
      r.lampSetCount < 0) {
    return false;
  }
  const std::int32_t stored = StoredPlanes(r.symmetry, r.cPlaneCount);
  if (r.storedPlaneCount != stored || r.cPlaneCount < stored) return false;
  if (r.symmetry == 0 && r.cPlaneCount == 0) return false;
  if (r.symmetry == 3 && (r.cPlaneCount == 0 || r.cPlaneCount % 4 != 0)) return false;
  if (r.lampSets.size() != static_cast<std::size_t>(r.lampSetCount) ||
      r.cAngles.size() != static_cast<std::size_t>(r.cPlaneCount) ||
      r.gammaAngles.size() != static_cast<std::size_t>(r.gammaCount) ||
      r.intensities.size() !=
          static_cast<std::uint64_t>(stored) * static_cast<std::uint64_t>(r.gammaCount)) {
    return false;
  }
  // NaN, which no EULUMDAT text reads as, has no LM-63 form.
  for (const LampSet& lamps : r.lampSets) {
    if (std::isnan(lamps.totalFlux) || std::isnan(lamps.wattage)) return false;
  }
  return !std::isnan(r.intensityFactor) && !AnyNaN(r.cAngles) && !AnyNaN(r.gammaAngles) &&
         !AnyNaN(r.intensities);
}

bool LuminaireData::FormatIes(std::string& out, std::string_view sourcePath,
                              std::int32_t lampSetIndex) const noexcept {
  return FormatIes(out, sourcePath, lampSetIndex, OutputOptions{});
}

bool LuminaireData::FormatIes(const ByteSink& sink, std::string_view sourcePath,
                              std::int32_t lampSetIndex) const noexcept {
  return FormatIes(sink, sourcePath, lampSetIndex, OutputOptions{});
}

bool LuminaireData::FormatIes(std::string& out, std::string_view sourcePath,
                              std::int32_t lampSetIndex,
                              [[maybe_unused]] const OutputOptions& options) const noexcept {
  if (lampSetIndex < 0 || lampSetIndex >= lampSetCount || !ConsistentRecord(*this)) return false;
  const std::size_t start = out.size();
  try {
    if (out.capacity() - start < EstimatedSize(*this)) out.reserve(start + EstimatedSize(*this));
    TextOutput file(out);
    Format(*this, file, sourcePath, lampSetIndex);
    file.Finish();
    return true;
  } catch (const std::bad_alloc&) {
    out.resize(start);  // never grows, so never throws
    return false;
  } catch (const std::length_error&) {
    out.resize(start);
    return false;
  }
}

bool LuminaireData::FormatIes(const ByteSink& sink, std::string_view sourcePath,
                              std::int32_t lampSetIndex,
                              [[maybe_unused]] const OutputOptions& options) const noexcept {
  if (sink.write == nullptr || lampSetIndex < 0 || lampSetIndex >= lampSetCount ||
      !ConsistentRecord(*this)) {
    return false;
  }
  try {
    // A buffer of about the file's size, at most 64 KiB: it stays in the
    // cache, and a big file costs a few more writes rather than a page fault
    // for every 4 KiB of the buffer.
    TextOutput file(sink, std::min(EstimatedSize(*this), kSinkPiece));
    Format(*this, file, sourcePath, lampSetIndex);
    file.Finish();
    return !file.failed();
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

}  // namespace candorix

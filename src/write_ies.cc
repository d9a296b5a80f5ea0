// LuminaireData::FormatIes: one lamp set as an LM-63-1995 file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/luminaire_data.h"
#include "number_format.h"
#include "record_rules.h"
#include "text_output.h"
#include "wrapped_output.h"

namespace candorix {
namespace {

constexpr int kKeywordWidth = 82;
constexpr int kNumberWidth = 132;
constexpr std::size_t kNumberLineLimit = kNumberWidth - 2;  // longest physical line of numbers

// A number's text (a blank and the value) always fits on a physical line, so
// the last blank within reach is always the one in front of the first value
// that would overflow the line.
static_assert(1 + kMaxOneDecimalLength <= kNumberLineLimit);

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
  std::size_t lineLength = 0;  // of the physical line so far, with the latest piece
  // Moves the piece [start, end) to a new physical line when it overflows the
  // current one; returns the piece's new end.
  const auto wrap = [&lineLength](char* start, char* end) {
    const auto length = static_cast<std::size_t>(end - start);
    lineLength += length;
    if (lineLength > kNumberLineLimit && lineLength != length) {
      std::memmove(start + 2, start, length);
      start[0] = '\r';
      start[1] = '\n';
      end += 2;
      lineLength = length;
    }
    return end;
  };
  for (std::size_t i = 0; i < count;) {
    const std::size_t blockEnd = std::min(count, i + kBlock);
    char* out = file.Reserve((blockEnd - i) * kMaxPiece);
    for (; i < blockEnd; ++i) {
      char* const start = out;
      if (i != 0) *out++ = ' ';
      out = wrap(start, WriteOneDecimal(out, values[i]));
    }
    file.Commit(out);
  }
  char* out = file.Reserve(closing.size() + 4);
  if (!closing.empty()) out = wrap(out, std::copy(closing.begin(), closing.end(), out));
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

// The LM-63-1995 file of lamp set `lampSetIndex` of a consistent record.
void Format(const LuminaireData& r, TextOutput& file, std::string_view sourcePath,
            std::int32_t lampSetIndex) {
  const LampSet& lamps = r.lampSets[static_cast<std::size_t>(lampSetIndex)];
  const double lumensPerLamp =
      static_cast<double>(lamps.totalFlux) / static_cast<double>(lamps.lampCount);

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
  keyword("[OTHER]\t\tEULUMDAT file: ", sourcePath);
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
  const double multiplier = static_cast<double>(r.intensityFactor) *
                            static_cast<double>(lamps.lampCount) * lumensPerLamp * 0.001;
  line.clear();
  AppendInteger(line, lamps.lampCount);
  line += ' ';
  AppendFixed(line, lumensPerLamp, 1);
  line += ' ';
  AppendFixed(line, multiplier, 3);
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
  return kHeader + kPerValue * (r.cAngles.size() + 2 * r.gammaAngles.size() +
                                rows * r.intensities.size());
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
  return r.lampSets.size() == static_cast<std::size_t>(r.lampSetCount) &&
         r.cAngles.size() == static_cast<std::size_t>(r.cPlaneCount) &&
         r.gammaAngles.size() == static_cast<std::size_t>(r.gammaCount) &&
         r.intensities.size() ==
             static_cast<std::uint64_t>(stored) * static_cast<std::uint64_t>(r.gammaCount);
}

bool LuminaireData::FormatIes(std::string& out, std::string_view sourcePath,
                              std::int32_t lampSetIndex) const noexcept {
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
                              std::int32_t lampSetIndex) const noexcept {
  if (sink.write == nullptr || lampSetIndex < 0 || lampSetIndex >= lampSetCount ||
      !ConsistentRecord(*this)) {
    return false;
  }
  try {
    // A buffer of about the file's size, at most a megabyte.
    TextOutput file(sink, std::min(EstimatedSize(*this), std::size_t{1} << 20));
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

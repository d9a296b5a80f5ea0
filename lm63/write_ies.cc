// LuminaireData::WriteIes: one lamp set as an LM-63-1995 file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "luminaire_data.h"
#include "number_format.h"
#include "output_file.h"
#include "wrapped_output.h"

namespace candorix {
namespace {

constexpr int kKeywordWidth = 82;
constexpr int kNumberWidth = 132;

// Appends the values with one decimal, one blank between them.
void AppendValues(std::string& line, const std::vector<float>& values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (i != 0) line += ' ';
    AppendOneDecimal(line, values[i]);
  }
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

}  // namespace

bool LuminaireData::WriteIes(const std::string& outputPath, std::string_view sourcePath,
                             std::int32_t lampSetIndex) const {
  OutputFile file;
  if (!file.Open(outputPath)) return false;
  const LampSet& lamps = lampSets[static_cast<std::size_t>(lampSetIndex)];
  const double lumensPerLamp =
      static_cast<double>(lamps.totalFlux) / static_cast<double>(lamps.lampCount);

  std::string line;
  line.reserve(4096);
  const auto keyword = [&](std::string_view name, std::string_view value) {
    line.assign(name);
    line.append(value);
    return WriteWrapped(file, line, kKeywordWidth);
  };
  bool ok = file.WriteLine("IESNA:LM-63-1995") &&
            keyword("[TEST]\t\t", reportNumber) &&
            keyword("[MANUFAC]\t", companyId) &&
            keyword("[LUMCAT]\t", luminaireNumber) &&
            keyword("[LUMINAIRE]\t", luminaireName) &&
            keyword("[LAMP]\t\t", lamps.lampType) &&
            keyword("[DATE]\t\t", dateUser) &&
            keyword("[OTHER]\t\tEULUMDAT file: ", sourcePath);
  if (ok && lampSetCount > 1) {
    std::string number;
    AppendInteger(number, lampSetIndex);
    ok = keyword("[OTHER]\t\tLamp set #", number);
  }
  ok = ok && file.WriteLine("TILT=NONE");

  // A file without symmetry closes the circle with a copy of plane 0 at 360
  // degrees; symmetry 3 is written as the full circle too.
  const bool fullCircle = symmetry == 0 || symmetry == 3;
  const std::size_t planes =
      static_cast<std::size_t>(symmetry == 3 ? cPlaneCount : storedPlaneCount);
  const auto gammas = static_cast<std::size_t>(gammaCount);

  // Line 11, with the multiplier in exactly this grouping.
  const double multiplier = static_cast<double>(intensityFactor) *
                            static_cast<double>(lamps.lampCount) * lumensPerLamp * 0.001;
  line.clear();
  AppendInteger(line, lamps.lampCount);
  line += ' ';
  AppendFixed(line, lumensPerLamp, 1);
  line += ' ';
  AppendFixed(line, multiplier, 3);
  line += ' ';
  AppendInteger(line, gammaCount);
  line += ' ';
  AppendInteger(line, static_cast<std::int64_t>(planes) + (fullCircle ? 1 : 0));
  line += " 1 2 ";
  AppendFixed(line, static_cast<double>(areaLength) * 0.001, 2);
  line += ' ';
  AppendFixed(line, static_cast<double>(areaWidth) * 0.001, 2);
  line += " 0.00";
  // Cut like the lines of numbers, so that no line exceeds 130 characters;
  // only values near the float range make line 11 that long.
  ok = ok && WriteWrapped(file, line, kNumberWidth);

  // Line 12: ballast factor, ballast-lamp factor, input watts.
  line.assign("1.0 1 ");
  AppendFixed(line, lamps.wattage, 1);
  ok = ok && file.WriteLine(line);

  line.clear();
  AppendValues(line, gammaAngles, gammas);
  ok = ok && WriteWrapped(file, line, kNumberWidth);

  line.clear();
  AppendValues(line, cAngles, planes);
  if (fullCircle) line += " 360.0";
  ok = ok && WriteWrapped(file, line, kNumberWidth);

  for (std::size_t plane = 0; ok && plane < planes; ++plane) {
    const std::size_t row = symmetry == 3 ? SymmetryThreeRow(plane, planes) : plane;
    line.clear();
    AppendValues(line, intensities[row], gammas);
    ok = WriteWrapped(file, line, kNumberWidth);
  }
  if (ok && fullCircle) {
    line.clear();
    AppendValues(line, intensities[symmetry == 3 ? SymmetryThreeRow(0, planes) : 0], gammas);
    ok = WriteWrapped(file, line, kNumberWidth);
  }
  // Close even after a failure, so the file is never left open.
  const bool closed = file.Close();
  return ok && closed;
}

}  // namespace candorix

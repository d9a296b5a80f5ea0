// LuminaireData::ReadEulumdat: the EULUMDAT lines in their fixed order.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "file_input.h"
#include "line_reader.h"
#include "candorix/luminaire_data.h"
#include "number_conversion.h"

namespace candorix {
namespace {

// Reads the values of one file line by line; every getter returns false when
// the input has ended before the line it needs.
class ValueReader {
 public:
  explicit ValueReader(std::string_view input) : lines_(input) {}

  bool Text(std::string& field) {
    std::string_view text;
    if (!lines_.Next(text)) return false;
    field.assign(text);
    return true;
  }
  bool LampType(std::string& field) {
    std::string_view text;
    if (!lines_.Next(text)) return false;
    field.assign(SkipBlanks(text));
    return true;
  }
  bool Integer(std::int32_t& field) {
    std::string_view text;
    if (!lines_.Next(text)) return false;
    field = ParseInteger(text);
    return true;
  }
  bool Real(float& field) {
    if (const std::size_t length = ParsePlainRealLine(lines_.Rest(), field); length != 0) {
      lines_.Skip(length);
      return true;
    }
    std::string_view text;
    if (!lines_.Next(text)) return false;
    field = ParseReal(text);
    return true;
  }
  bool Reals(float* values, std::size_t count) {
    std::size_t i = 0;
    while (i < count) {
      // The plain lines in one go, then one line the general way.
      std::size_t used = 0;
      i += ParsePlainRealLines(lines_.Rest(), values + i, count - i, used);
      lines_.Skip(used);
      if (i < count && !Real(values[i++])) return false;
    }
    return true;
  }

  // Whether `values` further values (each `linesPerValue` lines) can still be
  // in the input: every line takes at least one byte. Negative counts can't.
  bool CanHold(std::int64_t values, std::int64_t linesPerValue = 1) const {
    if (values < 0) return false;
    return static_cast<std::uint64_t>(values) * static_cast<std::uint64_t>(linesPerValue) <=
           lines_.Remaining();
  }

 private:
  LineReader lines_;
};

// Stored C-planes for a valid symmetry, or -1 for an invalid one.
std::int32_t StoredPlanes(std::int32_t symmetry, std::int32_t cPlaneCount) {
  switch (symmetry) {
    case 0: return cPlaneCount;
    case 1: return 1;
    case 2:
    case 3: return cPlaneCount / 2 + 1;
    case 4: return cPlaneCount / 4 + 1;
    default: return -1;
  }
}

}  // namespace

bool LuminaireData::ReadEulumdat(const std::string& path) try {
  FileContent bytes;
  if (!ReadRegularFile(path, bytes)) return false;
  ValueReader in(TextStreamContent(bytes.view()));

  const bool header =
      in.Text(companyId) &&                // line 1
      in.Integer(typeIndicator) &&         // line 2
      in.Integer(symmetry) &&              // line 3
      in.Integer(cPlaneCount) &&           // line 4: Mc
      in.Real(cPlaneStep) &&               // line 5
      in.Integer(gammaCount) &&            // line 6: Ng
      in.Real(gammaStep) &&                // line 7
      in.Text(reportNumber) &&             // line 8
      in.Text(luminaireName) &&            // line 9
      in.Text(luminaireNumber) &&          // line 10
      in.Text(fileName) &&                 // line 11
      in.Text(dateUser) &&                 // line 12
      in.Integer(luminaireLength) &&       // lines 13 to 15
      in.Integer(luminaireWidth) &&
      in.Integer(luminaireHeight) &&
      in.Integer(areaLength) &&            // lines 16 and 17
      in.Integer(areaWidth) &&
      in.Integer(areaHeightC0) &&          // lines 18 to 21
      in.Integer(areaHeightC90) &&
      in.Integer(areaHeightC180) &&
      in.Integer(areaHeightC270) &&
      in.Real(downwardFluxFraction) &&     // line 22
      in.Real(lightOutputRatio) &&         // line 23
      in.Real(intensityFactor) &&          // line 24
      in.Real(tilt) &&                     // line 25
      in.Integer(lampSetCount);            // line 26: n
  if (!header) return false;

  // Six lines for each lamp set.
  if (!in.CanHold(lampSetCount, 6)) return false;
  lampSets.resize(static_cast<std::size_t>(lampSetCount));
  for (LampSet& lamps : lampSets) {
    if (!(in.Integer(lamps.lampCount) && in.LampType(lamps.lampType) &&
          in.Real(lamps.totalFlux) && in.Real(lamps.colourAppearance) &&
          in.Real(lamps.colourRendering) && in.Real(lamps.wattage))) {
      return false;
    }
  }

  if (!in.Reals(directRatios.data(), directRatios.size())) return false;

  if (!in.CanHold(cPlaneCount)) return false;
  cAngles.resize(static_cast<std::size_t>(cPlaneCount));
  if (!in.Reals(cAngles.data(), cAngles.size())) return false;

  if (!in.CanHold(gammaCount)) return false;
  gammaAngles.resize(static_cast<std::size_t>(gammaCount));
  if (!in.Reals(gammaAngles.data(), gammaAngles.size())) return false;

  // The symmetry is checked only now, after the gamma angles.
  storedPlaneCount = StoredPlanes(symmetry, cPlaneCount);
  if (storedPlaneCount < 0) return false;
  // Every stored row needs its C-plane angle, and a file without symmetry at
  // least one plane to close the circle with.
  if (cPlaneCount < storedPlaneCount || (symmetry == 0 && cPlaneCount == 0)) return false;
  // Symmetry 3 is written as the full circle, which needs the C90 and C270
  // planes among the file's C-angles.
  if (symmetry == 3 && (cPlaneCount <= 0 || cPlaneCount % 4 != 0)) return false;

  if (!in.CanHold(static_cast<std::int64_t>(storedPlaneCount) * gammaCount)) return false;
  intensities.assign(static_cast<std::size_t>(storedPlaneCount),
                     std::vector<float>(static_cast<std::size_t>(gammaCount)));
  for (std::vector<float>& row : intensities) {
    if (!in.Reals(row.data(), row.size())) return false;
  }
  return true;
} catch (const std::bad_alloc&) {
  // Memory that can't be had is an ordinary read failure.
  return false;
}

}  // namespace candorix

#include "record_difference.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "shortest_real.h"

namespace candorix::test {
namespace {

std::string Shown(float value) {
  std::string text;
  AppendShortestFloat(text, value);
  return text;
}

class Differences {
 public:
  void Same(std::string_view name, std::int32_t a, std::int32_t b) {
    Same(name, std::int64_t{a}, std::int64_t{b});
  }
  void Same(std::string_view name, std::int64_t a, std::int64_t b) {
    if (found_.empty() && a != b) {
      found_ = std::string(name) + ": " + std::to_string(a) + " / " + std::to_string(b);
    }
  }
  void Same(std::string_view name, float a, float b) {
    if (found_.empty() && std::bit_cast<std::uint32_t>(a) != std::bit_cast<std::uint32_t>(b)) {
      found_ = std::string(name) + ": " + Shown(a) + " / " + Shown(b);
    }
  }
  void Same(std::string_view name, const std::string& a, const std::string& b) {
    if (found_.empty() && a != b) found_ = std::string(name) + ": \"" + a + "\" / \"" + b + "\"";
  }
  template <typename Values>
  void SameFloats(std::string_view name, const Values& a, const Values& b) {
    Same(std::string(name) + ".size", static_cast<std::int64_t>(a.size()),
         static_cast<std::int64_t>(b.size()));
    for (std::size_t i = 0; i < a.size() && i < b.size() && found_.empty(); ++i) {
      Same(std::string(name) + "[" + std::to_string(i) + "]", a[i], b[i]);
    }
  }
  const std::string& found() const { return found_; }

 private:
  std::string found_;
};

}  // namespace

std::string RecordDifference(const LuminaireData& a, const LuminaireData& b) {
  Differences d;
  d.Same("companyId", a.companyId, b.companyId);
  d.Same("typeIndicator", a.typeIndicator, b.typeIndicator);
  d.Same("symmetry", a.symmetry, b.symmetry);
  d.Same("cPlaneCount", a.cPlaneCount, b.cPlaneCount);
  d.Same("cPlaneStep", a.cPlaneStep, b.cPlaneStep);
  d.Same("gammaCount", a.gammaCount, b.gammaCount);
  d.Same("gammaStep", a.gammaStep, b.gammaStep);
  d.Same("reportNumber", a.reportNumber, b.reportNumber);
  d.Same("luminaireName", a.luminaireName, b.luminaireName);
  d.Same("luminaireNumber", a.luminaireNumber, b.luminaireNumber);
  d.Same("fileName", a.fileName, b.fileName);
  d.Same("dateUser", a.dateUser, b.dateUser);
  d.Same("luminaireLength", a.luminaireLength, b.luminaireLength);
  d.Same("luminaireWidth", a.luminaireWidth, b.luminaireWidth);
  d.Same("luminaireHeight", a.luminaireHeight, b.luminaireHeight);
  d.Same("areaLength", a.areaLength, b.areaLength);
  d.Same("areaWidth", a.areaWidth, b.areaWidth);
  d.Same("areaHeightC0", a.areaHeightC0, b.areaHeightC0);
  d.Same("areaHeightC90", a.areaHeightC90, b.areaHeightC90);
  d.Same("areaHeightC180", a.areaHeightC180, b.areaHeightC180);
  d.Same("areaHeightC270", a.areaHeightC270, b.areaHeightC270);
  d.Same("downwardFluxFraction", a.downwardFluxFraction, b.downwardFluxFraction);
  d.Same("lightOutputRatio", a.lightOutputRatio, b.lightOutputRatio);
  d.Same("intensityFactor", a.intensityFactor, b.intensityFactor);
  d.Same("tilt", a.tilt, b.tilt);
  d.Same("lampSetCount", a.lampSetCount, b.lampSetCount);
  d.Same("lampSets.size", static_cast<std::int64_t>(a.lampSets.size()),
         static_cast<std::int64_t>(b.lampSets.size()));
  for (std::size_t i = 0; i < a.lampSets.size() && i < b.lampSets.size(); ++i) {
    const std::string set = "lampSets[" + std::to_string(i) + "].";
    const LampSet& x = a.lampSets[i];
    const LampSet& y = b.lampSets[i];
    d.Same(set + "lampCount", x.lampCount, y.lampCount);
    d.Same(set + "lampType", x.lampType, y.lampType);
    d.Same(set + "totalFlux", x.totalFlux, y.totalFlux);
    d.Same(set + "colourAppearance", x.colourAppearance, y.colourAppearance);
    d.Same(set + "colourRendering", x.colourRendering, y.colourRendering);
    d.Same(set + "colourAppearanceText", x.colourAppearanceText, y.colourAppearanceText);
    d.Same(set + "colourRenderingText", x.colourRenderingText, y.colourRenderingText);
    d.Same(set + "wattage", x.wattage, y.wattage);
  }
  d.SameFloats("directRatios", a.directRatios, b.directRatios);
  d.Same("storedPlaneCount", a.storedPlaneCount, b.storedPlaneCount);
  d.SameFloats("cAngles", a.cAngles, b.cAngles);
  d.SameFloats("gammaAngles", a.gammaAngles, b.gammaAngles);
  d.SameFloats("intensities", a.intensities, b.intensities);
  return d.found();
}

}  // namespace candorix::test

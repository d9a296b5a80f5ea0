// Prints the record that ParseEulumdat fills for each file named on the
// command line, one "name value..." line per field, for the Python tests to
// compare with candorix.read. Texts as hexadecimal bytes, reals as the
// shortest text that reads back as the same float.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "candorix/luminaire_data.h"

namespace {

void Real(std::string& out, float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  out += ' ';
  out.append(text, end);
}

void Reals(std::string& out, const char* name, std::span<const float> values) {
  out += name;
  for (const float v : values) Real(out, v);
  out += '\n';
}

void Integer(std::string& out, const char* name, long long value) {
  out += name;
  out += ' ';
  out += std::to_string(value);
  out += '\n';
}

void Text(std::string& out, const char* name, const std::string& value) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += name;
  out += ' ';
  for (const char c : value) {
    out += kHex[static_cast<unsigned char>(c) >> 4];
    out += kHex[static_cast<unsigned char>(c) & 15];
  }
  out += '\n';
}

std::string Dump(const candorix::LuminaireData& r) {
  std::string out;
  Text(out, "company_id", r.companyId);
  Integer(out, "type_indicator", r.typeIndicator);
  Integer(out, "symmetry", r.symmetry);
  Integer(out, "c_plane_count", r.cPlaneCount);
  Reals(out, "c_plane_step", {&r.cPlaneStep, 1});
  Integer(out, "gamma_count", r.gammaCount);
  Reals(out, "gamma_step", {&r.gammaStep, 1});
  Text(out, "report_number", r.reportNumber);
  Text(out, "luminaire_name", r.luminaireName);
  Text(out, "luminaire_number", r.luminaireNumber);
  Text(out, "file_name", r.fileName);
  Text(out, "date_user", r.dateUser);
  Integer(out, "luminaire_length", r.luminaireLength);
  Integer(out, "luminaire_width", r.luminaireWidth);
  Integer(out, "luminaire_height", r.luminaireHeight);
  Integer(out, "area_length", r.areaLength);
  Integer(out, "area_width", r.areaWidth);
  Integer(out, "area_height_c0", r.areaHeightC0);
  Integer(out, "area_height_c90", r.areaHeightC90);
  Integer(out, "area_height_c180", r.areaHeightC180);
  Integer(out, "area_height_c270", r.areaHeightC270);
  Reals(out, "downward_flux_fraction", {&r.downwardFluxFraction, 1});
  Reals(out, "light_output_ratio", {&r.lightOutputRatio, 1});
  Reals(out, "intensity_factor", {&r.intensityFactor, 1});
  Reals(out, "tilt", {&r.tilt, 1});
  Integer(out, "lamp_set_count", r.lampSetCount);
  for (const candorix::LampSet& s : r.lampSets) {
    Integer(out, "lamp_count", s.lampCount);
    Text(out, "lamp_type", s.lampType);
    Reals(out, "total_flux", {&s.totalFlux, 1});
    Reals(out, "colour_appearance", {&s.colourAppearance, 1});
    Text(out, "colour_appearance_text", s.colourAppearanceText);
    Reals(out, "colour_rendering", {&s.colourRendering, 1});
    Text(out, "colour_rendering_text", s.colourRenderingText);
    Reals(out, "wattage", {&s.wattage, 1});
  }
  Reals(out, "direct_ratios", r.directRatios);
  Integer(out, "stored_plane_count", r.storedPlaneCount);
  Reals(out, "c_angles", r.cAngles);
  Reals(out, "gamma_angles", r.gammaAngles);
  for (std::int32_t p = 0; p < r.storedPlaneCount; ++p)
    Reals(out, "intensities", r.IntensityRow(p));
  std::vector<float> planeAngles;
  for (std::int32_t p = 0; p < r.storedPlaneCount; ++p) planeAngles.push_back(r.RowAngle(p));
  Reals(out, "plane_angles", planeAngles);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream file(argv[i], std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    candorix::LuminaireData record;
    const candorix::ReadResult result = record.ParseEulumdat(bytes);
    std::string out = "file " + std::string(argv[i]) + "\n";
    out +=
        result ? Dump(record) : "refused " + std::to_string(static_cast<int>(result.error)) + "\n";
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  return 0;
}

// Writes the LM-63-2002 and -2019 files of every lamp set of every readable
// EULUMDAT file (.ldt in any case) in the directories given, plus small
// fixtures of every symmetry with relative and absolute photometry, and a
// manifest for the readers that check them (lm63_readers.py): one JSON
// object per line with the output's name and edition, and the EULUMDAT
// values it must hold.
//   lm63_outputs OUTDIR DIR...
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "candorix/luminaire_data.h"
#include "candorix/output_path.h"
#include "number_format.h"
#include "test_support.h"

namespace candorix::test {
namespace {

void AppendFloats(std::string& json, const float* values, std::size_t count) {
  json += '[';
  for (std::size_t i = 0; i < count; ++i) {
    if (i != 0) json += ',';
    AppendShortest(json, values[i]);
  }
  json += ']';
}

// A JSON string of the bytes, each byte outside printable ASCII as \u00XX.
void AppendString(std::string& json, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  json += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
      json += "\\u00";
      json += kHex[byte >> 4];
      json += kHex[byte & 15];
    } else {
      json += c;
    }
  }
  json += '"';
}

// Writes every lamp set of `record` in both editions under `out`, in a
// directory of its own (`number`), and adds their lines to `manifest`.
bool WriteOutputs(const LuminaireData& record, const std::string& name,
                  const std::filesystem::path& out, int number, std::ofstream& manifest) {
  bool ok = true;
  for (const Lm63Edition edition : {Lm63Edition::k2002, Lm63Edition::k2019}) {
    OutputOptions options;
    options.lm63 = edition;
    const std::filesystem::path dir =
        out / std::to_string(static_cast<int>(edition)) / std::to_string(number);
    std::filesystem::create_directories(dir);
    for (std::int32_t i = 0; i < record.lampSetCount; ++i) {
      const std::string file = (dir / OutputPath(name, i, record.lampSetCount, options)).string();
      std::string text;
      if (!record.FormatIes(text, name, i, options)) {
        std::cout << name << ": lamp set " << i << " not formatted\n";
        ok = false;
        continue;
      }
      WriteFile(file, text);
      const LampSet& lamps = record.lampSets[static_cast<std::size_t>(i)];
      std::string json = "{\"file\":";
      AppendString(json, file);
      json += ",\"edition\":" + std::to_string(static_cast<int>(edition));
      json += ",\"source\":";
      AppendString(json, name);
      json += ",\"symmetry\":" + std::to_string(record.symmetry);
      json += ",\"lampSets\":" + std::to_string(record.lampSetCount);
      json += ",\"lampCount\":" + std::to_string(lamps.lampCount);
      json += ",\"flux\":";
      AppendShortest(json, lamps.totalFlux);
      json += ",\"factor\":";
      AppendShortest(json, record.intensityFactor);
      json += ",\"cAngles\":";
      AppendFloats(json, record.cAngles.data(), record.cAngles.size());
      json += ",\"gammaAngles\":";
      AppendFloats(json, record.gammaAngles.data(), record.gammaAngles.size());
      json += ",\"rows\":[";
      for (std::int32_t plane = 0; plane < record.storedPlaneCount; ++plane) {
        if (plane != 0) json += ',';
        const FloatView row = record.IntensityRow(plane);
        AppendFloats(json, row.data(), row.size());
      }
      json += "]}\n";
      manifest << json;
    }
  }
  return ok;
}

// Four C-planes and three gamma angles in every symmetry, relative and
// absolute, with values of several decimals.
std::vector<LdtFixture> Fixtures() {
  const std::vector<std::vector<int>> stored = {
      {0, 90, 180, 270}, {0}, {0, 90, 180}, {270, 0, 90}, {0, 90}};
  std::vector<LdtFixture> fixtures;
  for (int symmetry = 0; symmetry <= 4; ++symmetry) {
    for (const char* lamps : {"2", "-2"}) {
      LdtFixture fixture;
      fixture.symmetry = symmetry;
      fixture.cAngles = {"0", "90", "180", "270"};
      fixture.intensities.clear();
      for (const int angle : stored[static_cast<std::size_t>(symmetry)]) {
        const std::string a = std::to_string(angle);
        fixture.intensities.push_back({a + ".125", "707.55001", "0." + a + "1"});
      }
      fixture.lampSets = {{lamps, "LED", "1500.25", "3000K", "80", "20.25"}};
      fixtures.push_back(fixture);
    }
  }
  return fixtures;
}

}  // namespace
}  // namespace candorix::test

int main(int argc, char** argv) {
  using namespace candorix::test;
  if (argc < 2) {
    std::cerr << "usage: lm63_outputs OUTDIR DIR...\n";
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  std::ofstream manifest(out / "manifest.jsonl", std::ios::binary);
  int number = 0;
  int inputs = 0;
  bool ok = true;
  for (const LdtFixture& fixture : Fixtures()) {
    candorix::LuminaireData record;
    if (!record.ParseEulumdat(JoinLines(LdtLines(fixture)))) return 1;
    ok = WriteOutputs(record, "fixture.ldt", out, ++number, manifest) && ok;
    ++inputs;
  }
  for (int i = 2; i < argc; ++i) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
      std::string extension = entry.path().extension().string();
      std::transform(extension.begin(), extension.end(), extension.begin(),
                     [](unsigned char c) { return static_cast<char>(c | 0x20); });
      if (entry.is_regular_file() && extension == ".ldt") paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
      candorix::LuminaireData record;
      if (!record.ParseEulumdat(ReadFile(path.string()))) continue;  // refused: no output
      ok = WriteOutputs(record, path.filename().string(), out, ++number, manifest) && ok;
      ++inputs;
    }
  }
  std::cout << inputs << " readable inputs written\n";
  return ok && manifest.good() ? 0 : 1;
}

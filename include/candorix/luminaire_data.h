// The in-memory form of one EULUMDAT file, and the operations that read it
// from an EULUMDAT file and write one of its lamp sets as an LM-63-1995 file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace candorix {

// One lamp-set entry of an EULUMDAT file.
struct LampSet {
  std::int32_t lampCount = 0;  // negative in files that give absolute photometry
  std::string lampType;        // leading blanks removed, at most 79 characters
  float totalFlux = 0.0f;      // lumen
  float colourAppearance = 0.0f;
  float colourRendering = 0.0f;
  float wattage = 0.0f;        // including ballast
};

// Every value of one EULUMDAT file in file order, plus the number of C-planes
// whose intensities the file stores. Text fields hold at most 79 characters.
class LuminaireData {
 public:
  // Fills the record from the EULUMDAT file at `path`. Returns false when the
  // file is not a readable regular file or does not hold every value the format
  // calls for; the record is then not to be used.
  bool ReadEulumdat(const std::string& path);

  // Writes lamp set `lampSetIndex` (below lampSetCount) as an LM-63-1995 file
  // at `outputPath`, quoting `sourcePath`. Returns true only when every byte
  // reached the file and it was closed without error.
  bool WriteIes(const std::string& outputPath, std::string_view sourcePath,
                std::int32_t lampSetIndex) const;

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
  // storedPlaneCount rows of Ng values, candela per 1000 lumen.
  std::vector<std::vector<float>> intensities;
};

}  // namespace candorix

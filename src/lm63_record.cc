// The EULUMDAT form of an LM-63 file's photometry: symmetry and C-planes
// from the horizontal angles, cd/klm from the candela values, the texts
// from the keywords.
#include "lm63_record.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "read_reasons.h"
#include "shortest_real.h"

namespace candorix {
namespace {

// The longest text the EULUMDAT reader gives a field.
constexpr std::size_t kFieldLength = 79;

std::string Shortest(float value) {
  std::string text;
  AppendShortestFloat(text, value);
  return text;
}

// The text of the first keyword `name`, or null.
const Lm63Keyword* Find(const Lm63Details& details, std::string_view name) {
  for (const Lm63Keyword& keyword : details.keywords) {
    if (keyword.name == name) return &keyword;
  }
  return nullptr;
}

// `field` from the first of the keywords `names` there is: its lines joined
// by blanks, cut to what the field holds, the cut noted.
void TextField(std::string& field, const Lm63Details& details,
               std::initializer_list<std::string_view> names, std::string_view fieldName,
               std::vector<std::string>& notes) {
  for (const std::string_view name : names) {
    const Lm63Keyword* const keyword = Find(details, name);
    if (keyword == nullptr) continue;
    // The keyword's line and its [MORE] lines, the ones with text joined
    // by a blank, so that an empty line adds no blank.
    field.clear();
    std::string_view rest = keyword->text;
    for (;;) {
      const std::size_t end = rest.find('\n');
      const std::string_view piece = rest.substr(0, end);
      if (!piece.empty()) {
        if (!field.empty()) field += ' ';
        field += piece;
      }
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    if (field.size() > kFieldLength) {
      std::string note(1, '[');
      note += name;
      note += "]: ";
      note += fieldName;
      note += " holds the first ";
      note += std::to_string(kFieldLength);
      note += " of its ";
      note += std::to_string(field.size());
      note += " bytes";
      notes.push_back(std::move(note));
      field.resize(kFieldLength);
    }
    return;
  }
}

// The distance between consecutive angles when they are all the same, else 0.
float Step(const std::vector<float>& angles) {
  if (angles.size() < 2) return 0.0f;
  const float step = angles[1] - angles[0];
  for (std::size_t i = 2; i < angles.size(); ++i) {
    if (angles[i] - angles[i - 1] != step) return 0.0f;
  }
  return step;
}

// The cosine of an angle from 0 to 180 degrees, from its Taylor series in
// plain double arithmetic: the same bits on every system, where the C
// library's cos may differ in the last place from one to the next.
double CosDegrees(double degrees) {
  constexpr double kRadian = std::numbers::pi / 180.0;
  if (degrees > 90.0) return -CosDegrees(180.0 - degrees);
  // cos x for x = 45 degrees or less, else sin of the rest of 90; both
  // series have shrunk below 1e-17 after the terms here.
  const bool sine = degrees > 45.0;
  const double x = (sine ? 90.0 - degrees : degrees) * kRadian;
  double sum = 0.0;
  // The terms from the smallest up, x^(2n) / (2n)! or x^(2n+1) / (2n+1)!.
  for (int n = 10; n >= 0; --n) {
    const double k = sine ? 2.0 * n + 1.0 : 2.0 * n;
    double term = 1.0;
    for (int i = 1; i <= static_cast<int>(k); ++i) term = term * x / i;
    sum += n % 2 == 0 ? term : -term;
  }
  return sum;
}

// A C-plane of the EULUMDAT form: its angle and the LM-63 row it takes.
struct Plane {
  float angle = 0.0f;
  std::size_t row = 0;
};

// The luminous flux of the candela values by the zonal method: each value
// stands for the zone halfway to its neighbours in both directions, the
// horizontal zones spread over the whole circle by the symmetry, and the
// part below the horizontal (gamma under 90 degrees) in `downward`.
double ZonalFlux(const Lm63Photometry& p, double scale, double& downward) {
  constexpr double kDegree = std::numbers::pi / 180.0;
  const std::vector<float>& v = p.vertical;
  const std::vector<float>& h = p.horizontal;
  const std::size_t columns = v.size();
  std::vector<double> zone(columns);      // solid angle per radian of azimuth
  std::vector<double> zoneDown(columns);  // of it below the horizontal
  for (std::size_t i = 0; i < columns; ++i) {
    const double low = i == 0 ? v[0] : (static_cast<double>(v[i - 1]) + v[i]) / 2.0;
    const double high = i + 1 == columns ? v[i] : (static_cast<double>(v[i]) + v[i + 1]) / 2.0;
    zone[i] = CosDegrees(low) - CosDegrees(high);
    zoneDown[i] = low < 90.0 ? CosDegrees(low) - CosDegrees(std::min(high, 90.0)) : 0.0;
  }
  const std::size_t rows = h.size();
  const double range = static_cast<double>(h.back()) - h.front();
  double total = 0.0;
  downward = 0.0;
  for (std::size_t j = 0; j < rows; ++j) {
    // Radians of azimuth the row stands for.
    double width = 2.0 * std::numbers::pi;
    if (rows > 1) {
      const double before = j == 0 ? h[0] : (static_cast<double>(h[j - 1]) + h[j]) / 2.0;
      const double after = j + 1 == rows ? h[j] : (static_cast<double>(h[j]) + h[j + 1]) / 2.0;
      width = (after - before) * kDegree * (360.0 / range);
    }
    for (std::size_t i = 0; i < columns; ++i) {
      const double candela = p.candela[j * columns + i] * scale;
      total += candela * width * zone[i];
      downward += candela * width * zoneDown[i];
    }
  }
  return total;
}

// Millimetres of a length given in the file's units.
bool Millimetres(float value, std::int32_t units, std::int32_t& mm) {
  const double scaled =
      std::round(std::fabs(static_cast<double>(value)) * (units == 1 ? 304.8 : 1000.0));
  if (!(scaled <= 2147483647.0)) return false;
  mm = static_cast<std::int32_t>(scaled);
  return true;
}

}  // namespace

ReadResult FillRecord(const Lm63Photometry& p, Lm63Details& details, LuminaireData& r) {
  const std::vector<float>& h = p.horizontal;
  const std::size_t rows = h.size();
  const std::size_t columns = p.vertical.size();
  const float first = h.front();
  const float last = h.back();

  // The symmetry and the C-planes of the full circle, in order, with the
  // LM-63 row each takes; then the rows EULUMDAT stores.
  std::vector<Plane> planes;
  std::vector<std::size_t> stored;
  planes.reserve(4 * rows);
  stored.reserve(rows);
  if (rows == 1 && first == 0.0f) {
    r.symmetry = 1;
    planes.push_back({0.0f, 0});
    stored.push_back(0);
  } else if (first == 0.0f && (last == 90.0f || last == 180.0f)) {
    // Quadrants: 0 to 90, mirrored to 90 to 180, and that half mirrored to
    // 180 to 360. Halves: 0 to 180, mirrored to 180 to 360.
    r.symmetry = last == 90.0f ? 4 : 2;
    for (std::size_t j = 0; j < rows; ++j) planes.push_back({h[j], j});
    if (r.symmetry == 4) {
      for (std::size_t j = rows - 1; j-- > 0;) planes.push_back({180.0f - h[j], j});
    }
    const std::size_t half = planes.size();
    for (std::size_t k = half - 1; k-- > 1;)
      planes.push_back({360.0f - planes[k].angle, planes[k].row});
    for (std::size_t j = 0; j < rows; ++j) stored.push_back(j);
  } else if (first == 90.0f && last == 270.0f) {
    // Mirrored in the 90-270 plane: angle a takes the row of 180 - a.
    const auto middle = std::find(h.begin(), h.end(), 180.0f);
    if (middle == h.end()) {
      return Failure(ReadError::kInconsistent, p.anglesLine,
                     "the horizontal angles from 90 to 270 have no 180, so the EULUMDAT form "
                     "would have no C0 plane");
    }
    for (std::size_t j = 0; j < rows; ++j) {
      planes.push_back({h[j], j});
      if (h[j] < 180.0f && h[j] > 90.0f) planes.push_back({180.0f - h[j], j});
      if (h[j] == 180.0f) planes.push_back({0.0f, j});
      if (h[j] > 180.0f && h[j] < 270.0f) planes.push_back({540.0f - h[j], j});
    }
    std::sort(planes.begin(), planes.end(),  // the angles are distinct
              [](const Plane& a, const Plane& b) { return a.angle < b.angle; });
    // EULUMDAT's symmetry 3 stores the rows from C270 through C0 to C90,
    // its C90 and C270 planes a quarter of the circle from C0: the LM-63
    // rows backwards when 180 is the middle one. Otherwise the full circle.
    if (rows % 2 == 1 && middle == h.begin() + static_cast<std::ptrdiff_t>(rows / 2)) {
      r.symmetry = 3;
      for (std::size_t j = rows; j-- > 0;) stored.push_back(j);
    } else {
      r.symmetry = 0;
      for (const Plane& plane : planes) stored.push_back(plane.row);
    }
  } else if (first == 0.0f && last == 360.0f && rows > 1) {
    // The full circle, whose 360-degree plane repeats the 0-degree one.
    // EULUMDAT holds that plane once: where a measured file's two differ,
    // the values at 0 stay, and the note says by how much the others did.
    const std::size_t closing = (rows - 1) * columns;
    double largest = 0.0;
    for (std::size_t i = 0; i < columns; ++i) {
      largest = std::max(largest, std::fabs(p.candela[closing + i] - p.candela[i]));
    }
    if (largest != 0.0) {
      details.notes.push_back("the candela values at 360 degrees differ from those at 0 by up to " +
                              Shortest(static_cast<float>(largest * p.multiplier * p.factor)) +
                              " cd; EULUMDAT holds that plane once, with the values at 0");
    }
    r.symmetry = 0;
    for (std::size_t j = 0; j + 1 < rows; ++j) {
      planes.push_back({h[j], j});
      stored.push_back(j);
    }
  } else {
    return Failure(ReadError::kInconsistent, p.anglesLine,
                   "the horizontal angles from " + Shortest(first) + " to " + Shortest(last) +
                       " are none of 0, 0 to 90, 0 to 180, 90 to 270 and 0 to 360");
  }

  // The light: relative photometry is per the lamps' flux; absolute
  // photometry's flux is the distribution's own.
  const double scale = p.multiplier * p.factor;
  double downward = 0.0;
  const double flux = ZonalFlux(p, scale, downward);
  LampSet lamps;
  lamps.lampCount = details.lampCount;
  if (p.absolute) {
    const auto total = static_cast<float>(flux);
    if (!(total > 0.0f) || std::isinf(total)) {
      return Failure(ReadError::kInconsistent, p.rowLines.front(),
                     "absolute photometry whose candela values give a flux of " + Shortest(total) +
                         " lm, which cd/klm cannot be relative to");
    }
    lamps.lampCount = -details.lampCount;
    lamps.totalFlux = total;
    r.lightOutputRatio = 100.0f;
    details.notes.push_back("absolute photometry: the flux, " + Shortest(total) +
                            " lm, is the zonal sum of the candela values, and the number of lamps "
                            "is written negative");
  } else {
    lamps.totalFlux =
        static_cast<float>(static_cast<double>(details.lampCount) * details.lumensPerLamp);
    if (std::isinf(lamps.totalFlux)) {
      return Failure(ReadError::kNotFinite, p.headerLine,
                     "the lamps' flux, " + std::to_string(details.lampCount) + " times " +
                         Shortest(details.lumensPerLamp) + " lm, is beyond the range of a float");
    }
    r.lightOutputRatio = static_cast<float>(100.0 * flux / lamps.totalFlux);
  }
  r.downwardFluxFraction = flux > 0.0 ? static_cast<float>(100.0 * downward / flux) : 0.0f;
  lamps.wattage = details.inputWatts;
  TextField(lamps.lampType, details, {"LAMP"}, "the lamp type", details.notes);

  r.typeIndicator = r.symmetry == 1 ? 1 : 3;
  r.cPlaneCount = static_cast<std::int32_t>(planes.size());
  r.cAngles.reserve(planes.size());
  for (const Plane& plane : planes) r.cAngles.push_back(plane.angle);
  r.cPlaneStep = Step(r.cAngles);
  r.gammaCount = static_cast<std::int32_t>(columns);
  r.gammaAngles = p.vertical;
  r.gammaStep = Step(r.gammaAngles);
  r.storedPlaneCount = static_cast<std::int32_t>(stored.size());

  // cd/klm of the lamp set's flux, the multiplier and the ballast factor
  // applied once.
  const double perKilolumen = scale * 1000.0 / static_cast<double>(lamps.totalFlux);
  r.intensities.reserve(stored.size() * columns);
  for (const std::size_t row : stored) {
    for (std::size_t i = 0; i < columns; ++i) {
      const auto value = static_cast<float>(p.candela[row * columns + i] * perKilolumen);
      if (std::isinf(value)) {
        return Failure(ReadError::kNotFinite, p.rowLines[row],
                       "candela value " + std::to_string(i + 1) + " of horizontal angle " +
                           std::to_string(row + 1) + " is beyond the range of a float in cd/klm");
      }
      r.intensities.push_back(value);
    }
  }
  r.lampSetCount = 1;
  r.lampSets.push_back(std::move(lamps));
  r.intensityFactor = 1.0f;

  // The luminous opening: LM-63's length is the EULUMDAT length (line 16),
  // its width the width (line 17), as the 2002 and 2019 writers have them;
  // a negative width is a circle of that diameter, which EULUMDAT writes as
  // a width of 0.
  std::int32_t width = 0;
  std::int32_t length = 0;
  std::int32_t height = 0;
  if (!Millimetres(details.width, details.unitsType, width) ||
      !Millimetres(details.length, details.unitsType, length) ||
      !Millimetres(details.height, details.unitsType, height)) {
    return Failure(ReadError::kInconsistent, p.headerLine,
                   "the luminous opening is beyond the millimetres EULUMDAT holds");
  }
  const bool circle = details.width < 0.0f;
  r.areaLength = circle ? width : length;
  r.areaWidth = circle ? 0 : width;
  r.areaHeightC0 = r.areaHeightC90 = r.areaHeightC180 = r.areaHeightC270 = height;
  if (circle && !(details.length == details.width || details.length == 0.0f)) {
    details.notes.push_back(
        "the luminous opening's negative width is taken as a circle of that "
        "diameter, and its length is not kept");
  } else if (!circle && (details.length < 0.0f || details.height < 0.0f)) {
    details.notes.push_back("the luminous opening's shape, which its signs give, is not kept");
  }

  TextField(r.companyId, details, {"MANUFAC"}, "the company identification", details.notes);
  TextField(r.reportNumber, details, {"TEST"}, "the measurement report number", details.notes);
  TextField(r.luminaireName, details, {"LUMINAIRE"}, "the luminaire name", details.notes);
  TextField(r.luminaireNumber, details, {"LUMCAT"}, "the luminaire number", details.notes);
  TextField(r.dateUser, details, {"ISSUEDATE", "DATE"}, "the date and user", details.notes);
  return {};
}

inline namespace v1 {

ReadResult CheckEulumdatForm(const Lm63Details& details) {
  for (std::size_t i = 0; i < details.tiltFactors.size(); ++i) {
    if (details.tiltFactors[i] == 1.0f) continue;
    std::string reason = "tilt factor " + std::to_string(i + 1) + ", " +
                         Shortest(details.tiltFactors[i]) + " at " +
                         Shortest(i < details.tiltAngles.size() ? details.tiltAngles[i] : 0.0f) +
                         " degrees, has no EULUMDAT form: only tilt factors of 1 convert";
    return Failure(ReadError::kNoEulumdatForm, details.tiltLine, std::move(reason));
  }
  return {};
}

}  // namespace v1
}  // namespace candorix

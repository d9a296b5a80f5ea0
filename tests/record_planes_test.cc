// Where each stored row of a record lies and which row each C-plane of the
// full circle takes, checked against the planes the LM-63 output describes
// for every symmetry; and the lamp sets' colour lines kept as the file has
// them.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/luminaire_data.h"
#include "test_support.h"

namespace candorix::test {
namespace {

std::string Number(double value) {
  char text[32];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return {text, end};
}

// A file of `symmetry` with 24 C-planes 15 degrees apart and three gamma
// angles, each stored value distinct: row r, gamma g holds r * 10 + g + 0.5.
LuminaireData Record(int symmetry) {
  LdtFixture fixture;
  fixture.symmetry = symmetry;
  fixture.cAngles.clear();
  for (int c = 0; c < 24; ++c) fixture.cAngles.push_back(Number(15 * c));
  const int stored[] = {24, 1, 13, 13, 7};
  fixture.intensities.clear();
  for (int r = 0; r < stored[symmetry]; ++r) {
    fixture.intensities.push_back({});
    for (int g = 0; g < 3; ++g) fixture.intensities.back().push_back(Number(r * 10 + g + 0.5));
  }
  LuminaireData record;
  EXPECT_TRUE(record.ParseEulumdat(JoinLines(LdtLines(fixture))));
  return record;
}

// The numbers of an LM-63 file after its TILT line.
std::vector<double> NumbersAfterTilt(const std::string& text) {
  std::vector<double> numbers;
  std::size_t at = text.find("TILT=NONE\r\n");
  EXPECT_NE(at, std::string::npos);
  at += 11;
  while (at < text.size()) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\r' || text[at] == '\n')) ++at;
    if (at == text.size()) break;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
    EXPECT_EQ(error, std::errc());
    numbers.push_back(value);
    at = static_cast<std::size_t>(end - text.data());
  }
  return numbers;
}

// The intensities the LM-63 file `text` gives C-plane `angle`, by the
// format's rule for the horizontal angles: a last angle of 0 is the same in
// every plane, 90 mirrored in each quadrant, 180 about the 0-180 plane, 360
// the full circle.
std::vector<double> Lm63Plane(const std::string& text, double angle) {
  const std::vector<double> n = NumbersAfterTilt(text);
  const auto verticals = static_cast<std::size_t>(n[3]);
  const auto horizontals = static_cast<std::size_t>(n[4]);
  const std::size_t start = 10 + 3;  // line 11's ten numbers, line 12's three
  const double* vertical = n.data() + start;
  const double* horizontal = vertical + verticals;
  const double* values = horizontal + horizontals;
  const double last = horizontal[horizontals - 1];
  double a = angle;
  if (last == 0) a = 0;
  if (last == 90 || last == 180) a = a > 180 ? 360 - a : a;
  if (last == 90) a = a > 90 ? 180 - a : a;
  for (std::size_t h = 0; h < horizontals; ++h) {
    if (horizontal[h] == a) return {values + h * verticals, values + (h + 1) * verticals};
  }
  ADD_FAILURE() << "no plane " << a << " in the LM-63 file";
  return {};
}

TEST(RecordPlanes, RowAnglesFollowTheSymmetry) {
  const struct {
    int symmetry;
    std::vector<float> angles;
  } cases[] = {
      {0, {0,   15,  30,  45,  60,  75,  90,  105, 120, 135, 150, 165,
           180, 195, 210, 225, 240, 255, 270, 285, 300, 315, 330, 345}},
      {1, {0}},
      {2, {0, 15, 30, 45, 60, 75, 90, 105, 120, 135, 150, 165, 180}},
      {3, {270, 285, 300, 315, 330, 345, 0, 15, 30, 45, 60, 75, 90}},
      {4, {0, 15, 30, 45, 60, 75, 90}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("symmetry " + std::to_string(c.symmetry));
    const LuminaireData record = Record(c.symmetry);
    ASSERT_EQ(record.storedPlaneCount, static_cast<std::int32_t>(c.angles.size()));
    for (std::int32_t row = 0; row < record.storedPlaneCount; ++row) {
      EXPECT_EQ(record.RowAngle(row), c.angles[static_cast<std::size_t>(row)]) << row;
      EXPECT_EQ(record.PlaneRow(record.RowPlane(row)), row) << row;
    }
    EXPECT_EQ(record.RowPlane(-1), -1);
    EXPECT_EQ(record.RowPlane(record.storedPlaneCount), -1);
    EXPECT_TRUE(std::isnan(record.RowAngle(record.storedPlaneCount)));
  }
}

TEST(RecordPlanes, FullCircleIsWhatTheLm63OutputDescribes) {
  for (int symmetry = 0; symmetry <= 4; ++symmetry) {
    SCOPED_TRACE("symmetry " + std::to_string(symmetry));
    const LuminaireData record = Record(symmetry);
    std::string ies;
    ASSERT_TRUE(record.FormatIes(ies, "lamp.ldt", 0));
    for (std::int32_t plane = 0; plane < record.cPlaneCount; ++plane) {
      const float angle = record.cAngles[static_cast<std::size_t>(plane)];
      const FloatView full = record.FullRow(plane);
      const std::vector<double> expected = Lm63Plane(ies, angle);
      ASSERT_EQ(full.size(), expected.size()) << "C" << angle;
      for (std::size_t g = 0; g < full.size(); ++g) {
        EXPECT_EQ(static_cast<double>(full[g]), expected[g]) << "C" << angle << " gamma " << g;
      }
    }
    EXPECT_EQ(record.PlaneRow(-1), -1);
    EXPECT_EQ(record.PlaneRow(record.cPlaneCount), -1);
    EXPECT_TRUE(record.FullRow(record.cPlaneCount).empty());
  }
}

// Symmetry 3 of the largest count the reader could hold: the row arithmetic
// does not overflow.
TEST(RecordPlanes, LargestCountsStayInRange) {
  LuminaireData record;
  record.symmetry = 3;
  record.cPlaneCount = 2147483644;  // a multiple of 4
  record.storedPlaneCount = record.cPlaneCount / 2 + 1;
  for (const std::int32_t plane : {0, 1, record.cPlaneCount / 2, record.cPlaneCount - 1}) {
    const std::int32_t row = record.PlaneRow(plane);
    EXPECT_GE(row, 0) << plane;
    EXPECT_LT(row, record.storedPlaneCount) << plane;
  }
  for (const std::int32_t row : {0, 1, record.storedPlaneCount - 1}) {
    EXPECT_EQ(record.PlaneRow(record.RowPlane(row)), row) << row;
  }
  EXPECT_EQ(record.RowPlane(0), record.cPlaneCount / 4 * 3);
}

TEST(RecordPlanes, ColourLinesAreKeptAsTheFileHasThem) {
  const struct {
    std::string appearance;
    std::string rendering;
    float appearanceNumber;
    float renderingNumber;
  } cases[] = {
      {"3000", "80", 3000, 80},
      {"nw/4000K", "1B/85", 0, 1},
      {"4000K", "Ra 90", 4000, 0},
      {"  830 ", "", 830, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.appearance + " / " + c.rendering);
    LdtFixture fixture;
    fixture.lampSets = {{"1", "LED", "1000", c.appearance, c.rendering, "10"}};
    LuminaireData record;
    ASSERT_TRUE(record.ParseEulumdat(JoinLines(LdtLines(fixture), "\r\n")));
    const LampSet& lamps = record.lampSets[0];
    EXPECT_EQ(lamps.colourAppearanceText, c.appearance);
    EXPECT_EQ(lamps.colourRenderingText, c.rendering);
    EXPECT_EQ(lamps.colourAppearance, c.appearanceNumber);
    EXPECT_EQ(lamps.colourRendering, c.renderingNumber);
  }
}

}  // namespace
}  // namespace candorix::test

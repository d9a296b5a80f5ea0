// What the C++ headers promise beyond the conversion itself: IntensityRow
// never reads outside the record, the functions that never throw say so to
// the compiler, and the library's version is the project's.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "candorix/candorix.h"
#include "candorix/luminaire_data.h"
#include "candorix/version.h"
#include "test_support.h"

namespace candorix::test {
namespace {

const LuminaireData kRecord{};
static_assert(noexcept(LuminaireData{}.ParseEulumdat("")));
static_assert(noexcept(LuminaireData{}.ReadEulumdat(ByteSource{})));
static_assert(noexcept(LuminaireData{}.ReadEulumdat(std::string())));
static_assert(noexcept(LuminaireData{}.ReadLm63(std::string())));
static_assert(noexcept(kRecord.FormatIes(std::declval<std::string&>(), "", 0)));
static_assert(noexcept(kRecord.FormatIes(ByteSink{}, "", 0)));
static_assert(noexcept(kRecord.IntensityRow(0)));
static_assert(noexcept(static_cast<bool>(ReadResult{})));
static_assert(noexcept(Version()));
static_assert(noexcept(candorix_free(nullptr)));

// Rows of a record read from a file, and of records changed afterwards so
// that their counts promise more than their intensities hold.
TEST(IntensityRow, StaysInsideTheRecord) {
  LdtFixture fixture;
  fixture.symmetry = 2;
  fixture.cAngles = {"0", "90", "180", "270"};
  fixture.intensities = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}};
  LuminaireData record;
  ASSERT_TRUE(record.ParseEulumdat(JoinLines(LdtLines(fixture))));
  ASSERT_EQ(record.storedPlaneCount, 3);
  const auto row = [&](std::int32_t plane) {
    const FloatView view = record.IntensityRow(plane);
    return std::vector<float>(view.begin(), view.end());
  };
  EXPECT_EQ(row(0), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(row(2), (std::vector<float>{7, 8, 9}));
  EXPECT_EQ(record.IntensityRow(1)[1], 5.0f);
  for (const std::int32_t outside : {-1, 3, INT32_MAX, INT32_MIN}) {
    EXPECT_TRUE(record.IntensityRow(outside).empty()) << outside;
    EXPECT_EQ(record.IntensityRow(outside).data(), nullptr) << outside;
  }
  record.intensities.resize(8);  // the last row cut short
  EXPECT_EQ(row(1), (std::vector<float>{4, 5, 6}));
  EXPECT_TRUE(record.IntensityRow(2).empty());
  record.gammaCount = -3;
  EXPECT_TRUE(record.IntensityRow(0).empty());
  record.gammaCount = INT32_MAX;
  EXPECT_TRUE(record.IntensityRow(1).empty());
}

TEST(Version, IsTheProjects) {
  EXPECT_EQ(Version(), CANDORIX_PROJECT_VERSION);
  EXPECT_STREQ(CANDORIX_VERSION_STRING, CANDORIX_PROJECT_VERSION);
  EXPECT_STREQ(candorix_version_string(), CANDORIX_PROJECT_VERSION);
  const std::string parts = std::to_string(CANDORIX_VERSION_MAJOR) + "." +
                            std::to_string(CANDORIX_VERSION_MINOR) + "." +
                            std::to_string(CANDORIX_VERSION_PATCH);
  EXPECT_EQ(parts, CANDORIX_PROJECT_VERSION);
  EXPECT_EQ(CANDORIX_VERSION_NUMBER,
            CANDORIX_VERSION_MAJOR * 10000 + CANDORIX_VERSION_MINOR * 100 + CANDORIX_VERSION_PATCH);
  EXPECT_EQ(candorix_version_number(), CANDORIX_VERSION_NUMBER);
}

}  // namespace
}  // namespace candorix::test

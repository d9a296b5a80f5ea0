// The record's list of values (record_fields.def) against what comes from
// it: the C interface's field numbers, which never change, and the reader,
// which must read each value at the line the list gives and name it in its
// reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/candorix.h"
#include "candorix/luminaire_data.h"
#include "test_support.h"

namespace candorix::test {
namespace {

// The numbers of the C interface's fields, as released: a value added to
// the list takes a new number, and none of these may change.
TEST(RecordFields, CInterfaceNumbersStay) {
  const std::vector<std::pair<int, int>> numbers = {
      {CANDORIX_COMPANY_ID, 0},
      {CANDORIX_REPORT_NUMBER, 1},
      {CANDORIX_LUMINAIRE_NAME, 2},
      {CANDORIX_LUMINAIRE_NUMBER, 3},
      {CANDORIX_FILE_NAME, 4},
      {CANDORIX_DATE_USER, 5},
      {CANDORIX_TYPE_INDICATOR, 0},
      {CANDORIX_SYMMETRY, 1},
      {CANDORIX_C_PLANE_COUNT, 2},
      {CANDORIX_GAMMA_COUNT, 3},
      {CANDORIX_LUMINAIRE_LENGTH, 4},
      {CANDORIX_LUMINAIRE_WIDTH, 5},
      {CANDORIX_LUMINAIRE_HEIGHT, 6},
      {CANDORIX_AREA_LENGTH, 7},
      {CANDORIX_AREA_WIDTH, 8},
      {CANDORIX_AREA_HEIGHT_C0, 9},
      {CANDORIX_AREA_HEIGHT_C90, 10},
      {CANDORIX_AREA_HEIGHT_C180, 11},
      {CANDORIX_AREA_HEIGHT_C270, 12},
      {CANDORIX_LAMP_SET_COUNT, 13},
      {CANDORIX_STORED_PLANE_COUNT, 14},
      {CANDORIX_C_PLANE_STEP, 0},
      {CANDORIX_GAMMA_STEP, 1},
      {CANDORIX_DOWNWARD_FLUX_FRACTION, 2},
      {CANDORIX_LIGHT_OUTPUT_RATIO, 3},
      {CANDORIX_INTENSITY_FACTOR, 4},
      {CANDORIX_TILT, 5},
      {CANDORIX_LAMP_TOTAL_FLUX, 0},
      {CANDORIX_LAMP_COLOUR_APPEARANCE, 1},
      {CANDORIX_LAMP_COLOUR_RENDERING, 2},
      {CANDORIX_LAMP_WATTAGE, 3},
      {CANDORIX_LAMP_TYPE_TEXT, 0},
      {CANDORIX_LAMP_COLOUR_APPEARANCE_TEXT, 1},
      {CANDORIX_LAMP_COLOUR_RENDERING_TEXT, 2},
  };
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    EXPECT_EQ(numbers[i].first, numbers[i].second) << "entry " << i;
  }
}

struct Listed {
  int line;
  std::string_view reason;
};

// A valid file of two lamp sets cut before `line`: the reader must stop
// there for the value the list puts on that line, and name it.
TEST(RecordFields, TheReaderReadsEachValueAtItsLine) {
  const std::vector<Listed> header = {
#define CANDORIX_FIELD(kind, member, Name, python, C, line, unit, reason) {line, reason},
#include "candorix/record_fields.def"
#undef CANDORIX_FIELD
  };
  const std::vector<Listed> lampSet = {
#define CANDORIX_LAMP_FIELD(kind, member, Name, python, C, line, unit, reason) {line, reason},
#include "candorix/record_fields.def"
#undef CANDORIX_LAMP_FIELD
  };
  LdtFixture fixture;
  fixture.lampSets = {{"1", "LED 10W", "1000", "3000K", "80", "10"},
                      {"2", "LED 20W", "2000", "4000K", "90", "20"}};
  const std::vector<std::string> lines = LdtLines(fixture);
  const auto check = [&lines](int line, const std::string& reason) {
    const std::vector<std::string> cut(lines.begin(), lines.begin() + (line - 1));
    // From a stream of unknown size, so that no count is refused for the
    // lines it asks for before the values are read.
    struct Stream {
      std::string bytes;
      std::size_t at = 0;
    } stream{JoinLines(cut, "\r\n")};
    ByteSource source;
    source.context = &stream;
    source.read = [](void* context, char* buffer, std::size_t capacity) -> std::int64_t {
      auto& s = *static_cast<Stream*>(context);
      const std::size_t n = std::min(capacity, s.bytes.size() - s.at);
      std::copy_n(s.bytes.data() + s.at, n, buffer);
      s.at += n;
      return static_cast<std::int64_t>(n);
    };
    LuminaireData record;
    const ReadResult result = record.ReadEulumdat(source);
    EXPECT_EQ(result.error, ReadError::kEndsBefore) << reason;
    EXPECT_EQ(result.line, line) << reason;
    EXPECT_EQ(result.reason, "the file ends before " + reason);
  };
  int previous = 0;
  for (const Listed& value : header) {
    if (value.line == 0) continue;  // a value the reader works out
    EXPECT_EQ(value.line, previous + 1) << value.reason << ": the list is in file order";
    previous = value.line;
    check(value.line, std::string(value.reason));
  }
  EXPECT_EQ(previous, 26);
  for (int set = 1; set <= 2; ++set) {
    for (const Listed& value : lampSet) {
      check(26 + 6 * (set - 1) + value.line, std::string(value.reason) + " " + std::to_string(set));
    }
  }
}

}  // namespace
}  // namespace candorix::test

// The fast paths against the general code they stand in for: a plain numeric
// line against LineReader + ParseReal, numbers streamed into the output
// buffer against WriteWrapped, and the recycled file buffers.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "candorix/luminaire_data.h"
#include "line_reader.h"
#include "number_conversion.h"
#include "number_format.h"
#include "test_support.h"
#include "text_output.h"
#include "wrapped_output.h"

namespace candorix {
namespace {

// Enough following lines to take the path for lines away from the end.
const std::string kMoreLines = "1.0\r\n2.0\r\n3.0\r\n4.0\r\n5.0\r\n6.0\r\n7.0\r\n8.0\r\n9.0\r\n";

TEST(PlainRealLine, TakesOnlyWhatTheGeneralPathReadsTheSame) {
  struct Case {
    std::string line;
    bool nearEnd;   // taken as the last line of the input
    bool withTail;  // taken with further lines after it
  };
  const std::vector<Case> cases = {
      {"123.4\r\n", true, true},
      {"123.4\n", true, true},
      {"0\n", true, true},
      {"-0\n", true, true},  // keeps its sign
      {"-0.0\r\n", true, true},
      {"+7.25\n", true, true},
      {"5.\n", true, true},
      {".5\n", true, true},
      {"  \t12\n", true, true},
      {std::string(14, ' ') + "12\n", true, true},
      {std::string(15, ' ') + "12\n", true, true},
      {"0000123.4500\n", true, true},
      {"1234567.123456\n", true, true},
      {"12345678.5\n", true, true},
      {"9007199254740992\n", true, true},    // 2^53
      {"9007199254740993\n", false, false},  // beyond an exact significand
      {"12345678901234567890\n", false, false},
      {".\n", false, true},    // no number: +0
      {"-.\n", false, false},  // no number: +0, not -0
      {"-\n", false, false},
      {"\n", false, true},
      {"1e5\n", false, false},
      {"1.5d2\r\n", false, false},
      {"3000K\n", false, false},
      {"3000 K\n", false, false},
      {"\r12\n", false, false},  // white space other than blanks
      {"\v12\n", false, false},
      {"12\r\r\n", false, false},  // the CR that stays in the text
      {std::string("12\0 3\n", 6), false, false},
      {"1,5\n", true, true},                           // a decimal comma, as ParseReal reads it
      {std::string(28, ' ') + "12.5\n", true, false},  // past 31 characters
      {std::string(78, ' ') + "12\n", false, false},   // cut to "...1"
      {"12\r", false, false},
      {"12", false, false},  // the last line, without a line end
  };
  for (const Case& c : cases) {
    for (const bool tail : {false, true}) {
      if (tail && c.line.back() != '\n') continue;  // the tail would join the line
      const std::string input = tail ? c.line + kMoreLines : c.line;
      LineReader lines(input);
      std::string_view text;
      ASSERT_TRUE(lines.Next(text));
      const float expected = ParseReal(text);
      float value = 12345.0f;
      const std::size_t length = ParsePlainRealLine(input, value);
      EXPECT_EQ(length != 0, tail ? c.withTail : c.nearEnd) << '"' << c.line << "\" tail " << tail;
      if (length != 0) {
        EXPECT_EQ(length, input.size() - lines.Remaining()) << '"' << c.line << '"';
        EXPECT_EQ(std::bit_cast<std::uint32_t>(value), std::bit_cast<std::uint32_t>(expected))
            << '"' << c.line << '"';
      } else {
        EXPECT_EQ(value, 12345.0f) << '"' << c.line << '"';
      }
    }
  }
}

// ParsePlainRealLines on up to `count` lines of `input` against LineReader
// and ParseReal line by line: each line it takes has the general path's
// value, bit for bit, and length. Returns how many it took.
std::size_t ExpectTakenAsGeneral(const std::string& input, std::size_t count) {
  std::vector<float> values(count, -1.0f);
  std::size_t used = 0;
  const std::size_t taken = ParsePlainRealLines(input, values.data(), count, used);
  LineReader lines(input);
  for (std::size_t i = 0; i < taken; ++i) {
    std::string_view text;
    EXPECT_TRUE(lines.Next(text));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(values[i]),
              std::bit_cast<std::uint32_t>(ParseReal(text)))
        << "line " << i + 1 << " of " << testing::PrintToString(input.substr(0, 40));
  }
  EXPECT_EQ(used, input.size() - lines.Remaining()) << testing::PrintToString(input.substr(0, 40));
  return taken;
}

// Every byte value at each of the first ten positions of lines of every
// common shape, alone (read by its stops) and after a line of the same shape
// (checked against that line's shape all at once): whatever the fast path
// takes, it reads as the general path does.
TEST(PlainRealLine, EveryByteInTheCommonShapes) {
  for (const std::string line :
       {"7\n", "42\r\n", "0.5\n", "12.25\r\n", "123.456\n", "1.2345\r\n", "409.7000\n",
        "123.4567\r\n", "1234567.\r\n", "1234567\n", ".5\r\n", "7.5\r\n", "42.0\r\n", "123.4\r\n",
        "1234.5\r\n", "1234.5\n", "1234\r\n", "1.234\n"}) {
    float value = 0.0f;
    EXPECT_EQ(ParsePlainRealLine(line + kMoreLines, value), line.size()) << line;
    std::string sameShape = line;
    for (char& c : sameShape) {
      if (c >= '0' && c <= '9') c = static_cast<char>('0' + (c - '0' + 3) % 10);
    }
    for (const std::string& before : {std::string(), sameShape}) {
      EXPECT_EQ(ExpectTakenAsGeneral(before + line + kMoreLines, 3), 3u) << line;
      for (std::size_t position = 0; position < 10; ++position) {
        for (int byte = 0; byte < 256; ++byte) {
          // The reader's text ends before a 0x1A byte: the fast path never sees one.
          if (byte == 0x1A) continue;
          std::string input = before + line + kMoreLines;
          input[before.size() + position] = static_cast<char>(byte);
          ExpectTakenAsGeneral(input, 3);
        }
      }
    }
  }
}

// Every value of 0 to 99999 units with 0 to 4 decimals ("0" to "99999",
// "0.0000" to "9.9999"), with either line end, as consecutive lines whose
// shape changes where the number of digits does: all taken, as ParseReal
// reads them.
TEST(PlainRealLine, EveryValueOfTheCommonShapes) {
  for (const std::string_view end : {"\r\n", "\n"}) {
    for (int decimals = 0; decimals <= 4; ++decimals) {
      std::string input;
      for (int units = 0; units < 100000; ++units) {
        std::string number = std::to_string(units);
        if (decimals != 0) {
          const auto places = static_cast<std::size_t>(decimals);
          if (number.size() <= places) number.insert(0, places + 1 - number.size(), '0');
          number.insert(number.size() - places, 1, '.');
        }
        input += number;
        input += end;
      }
      input += kMoreLines;
      ASSERT_EQ(ExpectTakenAsGeneral(input, 100000), 100000u) << decimals << " decimals";
    }
  }
}

// The table parser scales a line's digits, read as one number below 10^8, by
// kPlaceScales instead of dividing them by a power of ten: the same float
// for every such number and power.
TEST(PlainRealLine, ScalingGivesTheQuotientsFloat) {
  double power = 1e8;
  for (const double scale : kPlaceScales) {
    std::uint32_t differ = 0;
    for (std::uint32_t digits = 0; digits < 100'000'000; ++digits) {
      const auto number = static_cast<double>(digits);
      if (static_cast<float>(number * scale) != static_cast<float>(number / power)) ++differ;
    }
    EXPECT_EQ(differ, 0u) << "divisor " << power;
    power /= 10;
  }
}

TEST(PlainRealLine, ManyLinesStopAtTheFirstOneNotTaken) {
  const std::string input = "1.5\n2\r\n3e2\n4\n" + kMoreLines;
  float values[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
  std::size_t used = 0;
  EXPECT_EQ(ParsePlainRealLines(input, values, 4, used), 2u);
  EXPECT_EQ(used, 7u);
  EXPECT_EQ(values[0], 1.5f);
  EXPECT_EQ(values[1], 2.0f);
  EXPECT_EQ(values[2], -1.0f);
  // At most `count` lines.
  EXPECT_EQ(ParsePlainRealLines(kMoreLines, values, 3, used), 3u);
  EXPECT_EQ(used, 15u);
  EXPECT_EQ(values[2], 3.0f);
}

TEST(OneDecimal, LongestTextFitsTheBound) {
  std::string text;
  AppendOneDecimal(text, -FLT_MAX);
  EXPECT_EQ(text.size(), kMaxOneDecimalLength);
}

// The numeric lines of a record formatted by FormatIes against the same values
// joined and cut by WriteWrapped: values of every width, from 0.0 to -FLT_MAX
// and inf, so that lines end at every distance from the limit.
TEST(NumberLines, WrapLikeWriteWrapped) {
  std::mt19937 random(6);
  std::vector<float> values;
  for (int i = 0; i < 3000; ++i) {
    const int digits = static_cast<int>(random() % 9);
    const float scale = std::pow(10.0f, static_cast<float>(digits - 3));
    float value = static_cast<float>(random() % 100000) / 10.0f * scale;
    if (random() % 4 == 0) value = -value;
    if (random() % 200 == 0) {
      value = random() % 2 ? -FLT_MAX : std::numeric_limits<float>::infinity();
    }
    values.push_back(value);
  }
  for (const std::size_t count : {0u, 1u, 25u, 26u, 27u, 32u, 33u, 100u, 3000u}) {
    LuminaireData record;
    record.symmetry = 1;
    record.cPlaneCount = 1;
    record.storedPlaneCount = 1;
    record.gammaCount = static_cast<std::int32_t>(count);
    record.lampSetCount = 1;
    record.lampSets.resize(1);
    record.lampSets[0].lampCount = 1;
    record.cAngles = {0.0f};
    const auto n = static_cast<std::ptrdiff_t>(count);
    record.gammaAngles.assign(values.begin(), values.begin() + n);
    record.intensities.assign(values.rbegin(), values.rbegin() + n);

    std::string got;
    ASSERT_TRUE(record.FormatIes(got, "x.ldt", 0));
    std::string expected;
    TextOutput reference(expected);
    for (const auto* line : {&record.gammaAngles, &record.cAngles, &record.intensities}) {
      std::string text;
      for (std::size_t i = 0; i < line->size(); ++i) {
        if (i != 0) text += ' ';
        AppendOneDecimal(text, (*line)[i]);
      }
      WriteWrapped(reference, text, 132);
    }
    reference.Finish();
    ASSERT_GE(got.size(), expected.size());
    EXPECT_EQ(got.substr(got.size() - expected.size()), expected) << count << " values";
  }
}

}  // namespace
}  // namespace candorix

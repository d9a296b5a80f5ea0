// ParseInteger, ParseReal and SkipBlanks on the text of one line.
#include "number_conversion.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace candorix {
namespace {

std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(SkipBlanks, SkipsSpacesAndTabsOnly) {
  struct Case {
    std::string_view text;
    std::string_view rest;
  };
  const Case cases[] = {
      {"", ""},          {"   ", ""},       {" \t \tLED 10W ", "LED 10W "},
      {"x  ", "x  "},    {"\v x", "\v x"},  {"\r x", "\r x"},
      {" \f x", "\f x"}, {" \n x", "\n x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SkipBlanks(c.text), c.rest) << '"' << c.text << '"';
  }
}

TEST(ParseInteger, Table) {
  struct Case {
    std::string_view text;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"0", 0},
      {"42", 42},
      {"+42", 42},
      {"-42", -42},
      {"0042", 42},
      {"-0", 0},
      // White space: blanks first, then the C library's full set.
      {" \t 7", 7},
      {"\t\t-7", -7},
      {" \v\f\r\n 7", 7},
      {"\v-7", -7},
      // No digits gives 0: empty, blank, lone or double signs, words.
      {"", 0},
      {"   ", 0},
      {"+", 0},
      {"-", 0},
      {"+-5", 0},
      {"-+5", 0},
      {"--5", 0},
      {"- 5", 0},
      {"abc", 0},
      {"x12", 0},
      // The first non-digit ends the number.
      {"12.9", 12},
      {"-12.9", -12},
      {"1e3", 1},
      {"1,5", 1},
      {"3000 K", 3000},
      {"4000K", 4000},
      {"12 34", 12},
      {"7-3", 7},
      {"0x1A", 0},
      // Accumulation wraps modulo 2^32; the sign is applied afterwards.
      {"2147483647", 2147483647},
      {"2147483648", std::numeric_limits<std::int32_t>::min()},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"-2147483649", 2147483647},
      {"4294967295", -1},
      {"4294967296", 0},
      {"4294967297", 1},
      {"-4294967297", -1},
      {"99999999999999999999", 1661992959},
      {"1000000000000000000000000000000", 1073741824},
      {"000000000000000000000000000000000000000000000000000000000000000000000000000123", 123},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseInteger(c.text), c.expected) << '"' << c.text << '"';
  }
}

// Every value written in decimal, with any multiple of 2^32 added, reads back
// as the value itself.
TEST(ParseInteger, WrapsEveryMultipleOfTwoToThe32) {
  const std::int64_t values[] = {0,          1,         -1,    9,     10,         99,
                                 12345,      -12345,    65535, 65536, 2147483647, -2147483647 - 1,
                                 1000000000, -999999999};
  for (const std::int64_t value : values) {
    for (std::int64_t k = -2; k <= 2; ++k) {
      const std::int64_t written = value + k * (std::int64_t{1} << 32);
      const std::string text = std::to_string(written);
      EXPECT_EQ(ParseInteger(text), static_cast<std::int32_t>(value)) << text;
    }
  }
}

struct RealCase {
  std::string_view text;
  float expected;
};

void ExpectReals(const std::vector<RealCase>& cases) {
  for (const RealCase& c : cases) {
    const float got = ParseReal(c.text);
    EXPECT_EQ(Bits(got), Bits(c.expected))
        << '"' << c.text << "\" gave " << got << ", expected " << c.expected;
  }
}

TEST(ParseReal, Grammar) {
  ExpectReals({
      {"0", 0.0f},
      {"1", 1.0f},
      {"+1", 1.0f},
      {"-1", -1.0f},
      {"1.5", 1.5f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"-.5", -0.5f},
      {"+.5", 0.5f},
      {"0.015", 0x1.eb851ep-7f},
      {"0.1", 0x1.99999ap-4f},
      // Exponents: e, E, d and D, with an optional sign.
      {"1.5d2", 150.0f},
      {"1.5D2", 150.0f},
      {"1.5D-2", 0x1.eb851ep-7f},
      {"2E+3", 2000.0f},
      {"2e3", 2000.0f},
      {"-2.5e-1", -0.25f},
      {".5e1", 5.0f},
      {"5.e1", 50.0f},
      {"1e0", 1.0f},
      {"1e-0", 1.0f},
      {"1e007", 1e7f},
      // A letter without digits is not part of the number.
      {"1.5e", 1.5f},
      {"1.5e+", 1.5f},
      {"1.5e-", 1.5f},
      {"1.5d", 1.5f},
      {"1.5ex", 1.5f},
      {"1.5e+-3", 1.5f},
      {"1.5e 3", 1.5f},
      // The first character that doesn't fit ends the number.
      {"1.0+3", 1.0f},
      {"1.0-3", 1.0f},
      {"1.5.3", 1.5f},
      {"1e5.5", 100000.0f},
      {"3000 K", 3000.0f},
      {"4000K", 4000.0f},
      {"80 Ra", 80.0f},
      {"12 34", 12.0f},
      // No number gives +0, whatever sign comes before it.
      {"", 0.0f},
      {"   ", 0.0f},
      {".", 0.0f},
      {"-", 0.0f},
      {"+", 0.0f},
      {"-.", 0.0f},
      {".e5", 0.0f},
      {"e5", 0.0f},
      {"+-1", 0.0f},
      {"-+1", 0.0f},
      {"--1", 0.0f},
      {"- 1", 0.0f},
      {"inf", 0.0f},
      {"-inf", 0.0f},
      {"INF", 0.0f},
      {"infinity", 0.0f},
      {"nan", 0.0f},
      {"-nan", 0.0f},
      {"NaN", 0.0f},
      {"abc", 0.0f},
      // Hexadecimal forms stop after the leading 0.
      {"0x1A", 0.0f},
      {"0x1p3", 0.0f},
      {"-0x1A", -0.0f},
      // A written negative zero keeps its sign.
      {"-0", -0.0f},
      {"-0.0", -0.0f},
      {"-.0", -0.0f},
      {"-0.", -0.0f},
      {"-0e10", -0.0f},
      {"+0", 0.0f},
      {"0.000", 0.0f},
      // White space: blanks, then the C library's full set.
      {" 2.5", 2.5f},
      {"\t2.5", 2.5f},
      {" \t \t2.5", 2.5f},
      {" \v\f\r\n-2.5", -2.5f},
      {"\v2.5", 2.5f},
  });
}

// A comma between two digits is the decimal mark of European files; any
// other comma ends the number, as any other character does.
TEST(ParseReal, DecimalComma) {
  ExpectReals({
      {"1,5", 1.5f},
      {"2600,5", 2600.5f},
      {"-0,25", -0.25f},
      {" \t0,1", 0x1.99999ap-4f},
      {"007,50", 7.5f},
      {"1,5e2", 150.0f},
      {"1,5D-2", 0x1.eb851ep-7f},
      {"1,5 K", 1.5f},
      {"1,2345678901234567890123", 1.23456789f},  // beyond an exact significand
      {"1,5,3", 1.5f},
      {"1,5.3", 1.5f},
      {"1.5,3", 1.5f},
      {"1.,5", 1.0f},
      {"1,", 1.0f},
      {"1, 5", 1.0f},
      {"1,,5", 1.0f},
      {",5", 0.0f},
      {"-,5", 0.0f},
      {"1e2,5", 100.0f},
      {"1,e2", 1.0f},
  });
}

TEST(ParseReal, RangeAndRounding) {
  ExpectReals({
      // Nearest double first, then nearest float: a single rounding would give
      // 0x1.fffffep-3 and 0x1.fffffep+127.
      {"0.2499999925494194030761718749", 0x1p-2f},
      {"2.499999925494194030761718749D-1", 0x1p-2f},
      {"340282356779733661637539395458142568447", kInf},
      {"340282356779733661637539395458142568448", kInf},
      {"-340282356779733661637539395458142568447", -kInf},
      {"1.000000059604644776", 1.0f},
      {"1.000000059604644776d0", 1.0f},
      // The same effect with short significands that convert exactly.
      {"1.90711909532547", 0x1.e838f4p+0f},
      {"9.600070476531982", 0x1.3333c8p+3f},
      // The top of the float range.
      {"3.4028235e38", 0x1.fffffep+127f},
      {"3.40282357e38", kInf},
      {"1e39", kInf},
      {"-1e39", -kInf},
      {"1e308", kInf},
      {"1e309", kInf},
      {"-1e309", -kInf},
      {"1e99999999999", kInf},
      {"-1e99999999999", -kInf},
      {"0.0000001e99999999999", kInf},
      // The bottom: subnormals, then zero with its sign.
      {"1.17549435e-38", 0x1p-126f},
      {"1.17549421e-38", 0x1.fffffcp-127f},
      {"1e-44", 0x1.cp-147f},
      {"0.00000000000000000000000000000000000000000001", 0x1.cp-147f},
      {"1e-45", 0x1p-149f},
      {"7.1e-46", 0x1p-149f},
      {"7e-46", 0.0f},
      {"1e-50", 0.0f},
      {"-1e-50", -0.0f},
      {"1e-400", 0.0f},
      {"-1e-400", -0.0f},
      {"1e-99999999999", 0.0f},
      {"-1e-99999999999", -0.0f},
      {"0e99999999999", 0.0f},
      {"-0e99999999999", -0.0f},
      // Significands of 16, 19 and more digits, and powers of ten around
      // the largest one a double holds exactly (1e22).
      {"9007199254740992", 0x1p+53f},
      {"9007199254740993", 0x1p+53f},
      {"1e22", 0x1.0f0cfp+73f},
      {"1e23", 0x1.52d02cp+76f},
      {"4.7e-22", 0x1.1c18fap-71f},
      {"123456789012345678e-5", 0x1.1f71fcp+40f},
      {"12345678901234567890123", 0x1.4ea15cp+73f},
      {"3.14159265358979323846264338327950288", 0x1.921fb6p+1f},
      // Leading zeros before and after the full stop.
      {"0000000000000000000000000000000000001.5", 1.5f},
      {"-000000000000000000000000000000000000.25", -0.25f},
      {"0.000000000000000000000000000000000000000000000000000000000001e60", 1.0f},
      {"000000000000000000000000000012345678901234567890123", 0x1.4ea15cp+73f},
      // Beyond the double range with a d exponent, and doubles that no float
      // holds: the largest, the smallest normal and subnormals.
      {"1d309", kInf},
      {"-1D309", -kInf},
      {"1d-400", 0.0f},
      {"-1D-400", -0.0f},
      {"1.7976931348623157e308", kInf},
      {"1.7976931348623159e308", kInf},
      {"2.2250738585072011e-308", 0.0f},
      {"1e-310", 0.0f},
      {"-4.9e-324", -0.0f},
      {"2.4703282292062328e-324", 0.0f},
      // Long significands that end in the full stop.
      {"10000000000000000000000000.", 0x1.08b2a2p+83f},
      {"1000000000000000000000000000.e-2", 0x1.08b2a2p+83f},
      {"5.e400", kInf},
  });
}

// Decimal values exactly halfway between two doubles, one of which is itself
// halfway between two floats: the double rounds to even, then the float does.
// A digit beyond the halfway point, even after 800 zeros, rounds the double up.
TEST(ParseReal, HalfwayBetweenDoubles) {
  // 1 + 2^-24 + 2^-53: from 1 + 2^-24 (even) or the double above it.
  const std::string low = "1.00000005960464488641292746251565404236316680908203125";
  // 1 + 3 * 2^-24 - 2^-53: from 1 + 3 * 2^-24 (even) or the double below it.
  const std::string high = "1.00000017881393421514957253748434595763683319091796875";
  const std::string zeros(800, '0');
  const std::string lowUp = low + zeros + "1";
  const std::string lowZeros = low + zeros + "e0";
  const std::string lowD = "0.1" + low.substr(2) + "D1";  // the same value times ten, d exponent
  ExpectReals({
      {low, 1.0f},
      {lowZeros, 1.0f},
      {lowUp, 0x1.000002p+0f},
      {lowD, 1.0f},
      {low + "1", 0x1.000002p+0f},
      {high, 0x1.000004p+0f},
      {high + zeros, 0x1.000004p+0f},
      {"-" + high, -0x1.000004p+0f},
  });
}

// The conversion agrees bit for bit with the nearest double narrowed to float,
// the double taken from std::from_chars, for generated tokens of every shape:
// short and long significands, all exponent letters, and decimal forms of the
// midpoints between adjacent floats, where rounding twice matters.
TEST(ParseReal, AgreesWithDoubleThenFloat) {
  std::mt19937_64 random(20261222);
  const auto pick = [&](std::uint64_t bound) { return random() % bound; };
  const auto digits = [&](std::uint64_t count) {
    std::string text;
    for (std::uint64_t i = 0; i < count; ++i) text += static_cast<char>('0' + pick(10));
    return text;
  };
  const std::array<std::string_view, 4> letters = {"e", "E", "d", "D"};
  const std::array<std::string_view, 4> exponentSigns = {"", "+", "-", ""};
  const std::array<std::string_view, 3> signs = {"", "+", "-"};
  const std::array<std::string_view, 4> prefixes = {"", " ", "\t", " \t "};
  const std::array<std::string_view, 7> suffixes = {"", " K", "x", ", 5", "+3", "e", "d+"};

  std::vector<std::string> numbers;  // unsigned tokens, any exponent letter
  for (int i = 0; i < 3000; ++i) {
    std::string number = digits(pick(24));
    if (pick(2) == 0 || number.empty()) {
      const std::uint64_t fractionDigits = pick(24) + (number.empty() ? 1 : 0);
      number += '.';
      number += digits(fractionDigits);
    }
    if (pick(3) != 0) {
      const auto exponent = static_cast<int>(pick(100)) - 50;
      number += letters[pick(4)];
      number += exponent < 0 ? "-" : exponentSigns[pick(4)];
      number += std::to_string(exponent < 0 ? -exponent : exponent);
    }
    numbers.push_back(number);
  }
  for (int i = 0; i < 3000; ++i) {
    // A float, the next one up, and decimal forms of the double between them
    // cut to between 9 and 17 significant digits.
    const auto bits = static_cast<std::uint32_t>(pick(0x7f7fffffu));
    const double low = std::bit_cast<float>(bits);
    const double high = std::bit_cast<float>(bits + 1);
    const double midpoint = low + (high - low) / 2;
    std::array<char, 64> buffer{};
    const int precision = 8 + static_cast<int>(pick(9));
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), midpoint,
                                   std::chars_format::scientific, precision)
                         .ptr;
    std::string number(buffer.data(), end);
    if (pick(4) == 0) number[number.find('e')] = 'd';
    numbers.push_back(number);
  }

  for (const std::string& number : numbers) {
    std::string spelt = number;
    for (char& c : spelt) {
      if (c == 'd' || c == 'D') c = 'e';
    }
    double nearest = 0.0;
    const auto parsed = std::from_chars(spelt.data(), spelt.data() + spelt.size(), nearest);
    ASSERT_EQ(parsed.ec, std::errc()) << spelt;
    ASSERT_EQ(parsed.ptr, spelt.data() + spelt.size()) << spelt;

    const std::string_view sign = signs[pick(3)];
    const std::string text = std::string(prefixes[pick(4)]) + std::string(sign) + number +
                             std::string(suffixes[pick(7)]);
    const float expected = static_cast<float>(sign == "-" ? -nearest : nearest);
    EXPECT_EQ(Bits(ParseReal(text)), Bits(expected)) << '"' << text << '"';
  }
}

// ParsePlainDecimal takes exactly the plain words it can read in one
// division, each as the double std::from_chars gives it, and leaves every
// other word alone: a table of edge shapes, then generated words of 1 to
// 21 digits with and without a full stop, leading zeros and significands
// around 2^53, where it either gives from_chars' double bit for bit or
// declines.
TEST(ParsePlainDecimal, TakesExactPlainWordsAsTheNearestDouble) {
  struct Case {
    std::string_view word;
    bool taken;
  };
  const std::vector<Case> cases = {
      {"0", true},
      {"250", true},
      {"0.05", true},
      {"1.", true},
      {".5", true},
      {"0000000000000000001", true},     // 19 digits, leading zeros
      {"00000000000000000001", false},   // 20 digits
      {"9007199254740992", true},        // 2^53
      {"9007199254740993", false},       // 2^53 + 1
      {"9007199254.740992", true},       // 2^53 with decimals
      {"0.000000000000000001", true},    // 19 digits, 18 of them decimals
      {".0000000000000000001", true},    // 19 decimals
      {"0.0000000000000000001", false},  // 20 digits
      {"1234567.123456789012", false},   // 20 digits
      {"0.1000000000000000055511151231257827", false},
      {"", false},
      {".", false},
      {"1.2.3", false},
      {"1e5", false},
      {"1E5", false},
      {"-1", false},
      {"+1", false},
      {"1,5", false},
      {"12a", false},
      {"inf", false},
  };
  for (const Case& c : cases) {
    double value = -7.0;
    EXPECT_EQ(ParsePlainDecimal(c.word, value), c.taken) << '"' << c.word << '"';
    if (!c.taken) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(-7.0)) << c.word;
      continue;
    }
    double expected = 0.0;
    std::from_chars(c.word.data(), c.word.data() + c.word.size(), expected);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected))
        << c.word;
  }

  std::mt19937_64 random(20270103);
  const auto pick = [&](std::uint64_t bound) { return random() % bound; };
  std::uint64_t taken = 0;
  for (int i = 0; i < 300000; ++i) {
    std::string word;
    if (pick(4) == 0) {
      // Around 2^53, the largest significand taken.
      word = std::to_string((std::uint64_t{1} << 53) - 8 + pick(16));
    } else {
      const std::uint64_t count = 1 + pick(21);
      for (std::uint64_t k = 0; k < count; ++k) {
        word += static_cast<char>('0' + (pick(3) == 0 ? 0 : pick(10)));
      }
    }
    if (pick(3) != 0) word.insert(pick(word.size() + 1), 1, '.');
    double value = 0.0;
    if (!ParsePlainDecimal(word, value)) continue;
    ++taken;
    double expected = 0.0;
    const auto parsed = std::from_chars(word.data(), word.data() + word.size(), expected);
    ASSERT_EQ(parsed.ptr, word.data() + word.size()) << word;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(expected)) << word;
  }
  EXPECT_GT(taken, 100000u);  // the generated words reach the division
}

}  // namespace
}  // namespace candorix

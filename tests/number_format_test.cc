// Fixed-point number text: the two roundings (17 significant digits, then
// halves away from zero at the last decimal), signs, huge and tiny values and
// the non-finite spellings. Every expectation was worked out from that rule.
#include "number_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <system_error>

namespace candorix {
namespace {

struct FixedCase {
  double value;
  int decimals;
  std::string text;
};

// "1" followed by `zeros` zeros.
std::string PowerOfTen(int zeros) {
  std::string text = "1";
  text.append(static_cast<std::size_t>(zeros), '0');
  return text;
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

TEST(AppendFixed, Table) {
  std::string dblMax = "17976931348623157";  // and 292 zeros: 309 digits
  dblMax.append(292, '0');
  const std::string minusDblMax = "-" + dblMax;
  const FixedCase cases[] = {
      // Halves: a 5 in the first dropped digit raises the magnitude.
      {0.25, 1, "0.3"},
      {1.25, 1, "1.3"},
      {-0.25, 1, "-0.3"},
      {2.5, 1, "2.5"},
      {0.125, 2, "0.13"},
      {0.0625, 3, "0.063"},
      {0.75, 1, "0.8"},
      {1450.0 / 8, 1, "181.3"},
      // Just below a half, but a half at 17 digits: 1.4499999999999999556.
      {1.45, 1, "1.5"},
      {-1.45, 1, "-1.5"},
      {105 * 0.001, 2, "0.11"},  // 0.10499999999999999611
      {995 * 0.001, 2, "1.00"},  // 0.99499999999999999556
      {0.0015, 3, "0.002"},
      // Below a half even at 17 digits: 0.14999999999999999445 and
      // 1.0049999999999998934.
      {0.15, 1, "0.1"},
      {1.005, 2, "1.00"},
      {9.95, 1, "9.9"},
      // Above a half.
      {0.05, 1, "0.1"},
      {0.45, 1, "0.5"},
      {0.0005, 3, "0.001"},
      {0x1.9999999999999p-5, 1, "0.0"},  // the double just below 0.05
      // Carries through nines into a new digit.
      {9.96, 1, "10.0"},
      {99.95, 1, "100.0"},
      {999.95, 1, "1000.0"},
      {99999.96, 1, "100000.0"},
      {0.9995, 3, "1.000"},
      {-9.96, 1, "-10.0"},
      // Zero and the sign: only a negative value keeps its minus sign.
      {0.0, 1, "0.0"},
      {-0.0, 1, "0.0"},
      {-0.0, 3, "0.000"},
      {-0.04, 1, "-0.0"},
      {-0.004, 2, "-0.00"},
      {-0.05, 1, "-0.1"},
      {0.04, 1, "0.0"},
      // Digits beyond the 17th print as 0: 2^60 = 1152921504606846976.
      {0x1p60, 1, "1152921504606847000.0"},
      {1e30, 1, PowerOfTen(30) + ".0"},
      // 1e300 is 1.0000000000000000525e300 as a double.
      {1e300, 3, "10000000000000001" + std::string(284, '0') + ".000"},
      {DBL_MAX, 1, dblMax + ".0"},
      {-DBL_MAX, 3, minusDblMax + ".000"},
      {static_cast<double>(FLT_MAX), 1, "340282346638528860000000000000000000000.0"},
      {-static_cast<double>(FLT_MAX), 3, "-340282346638528860000000000000000000000.000"},
      // The last of the 17 digits decides: 1.2345678901234525e14 rounds up.
      {123456789012345.25, 1, "123456789012345.3"},
      {1234567890123456.5, 1, "1234567890123456.5"},
      {12345678901234568.0, 1, "12345678901234568.0"},
      // An exact tie at the 17th digit rounds to even: ...062|5 and ...187|5.
      {12345678901234.0625, 3, "12345678901234.062"},
      {12345678901234.1875, 3, "12345678901234.188"},
      // Subnormal and smallest normal doubles.
      {0x1p-1074, 1, "0.0"},
      {-0x1p-1074, 1, "-0.0"},
      {DBL_MIN, 3, "0.000"},
      {-DBL_MIN, 2, "-0.00"},
      // No decimals: no point either.
      {2.5, 0, "3"},
      {0.4, 0, "0"},
      {-0.4, 0, "-0"},
      {1e30, 0, PowerOfTen(30)},
      // More than three decimals, as small multipliers need.
      {0.0123, 4, "0.0123"},
      {0.00004, 5, "0.00004"},
      {1e-30, 34, "0.0000000000000000000000000000010000"},
      {-0x1p-1074, kMaxFixedDecimals, "-0." + std::string(323, '0') + "49406564584124654"},
      // An infinity is written as the largest float of its sign; NaN is
      // spelt out.
      {kInf, 1, "340282346638528860000000000000000000000.0"},
      {-kInf, 3, "-340282346638528860000000000000000000000.000"},
      {kNan, 2, "nan"},
      {-kNan, 1, "nan"},
      {0.0 * kInf, 3, "nan"},
  };
  for (const FixedCase& c : cases) {
    std::string out;
    AppendFixed(out, c.value, c.decimals);
    EXPECT_EQ(out, c.text) << "value " << std::hexfloat << c.value << ", " << c.decimals
                           << " decimals";
  }
}

TEST(AppendFixed, AppendsToWhatIsThere) {
  std::string out = "12 ";
  AppendFixed(out, 0.25, 1);
  AppendFixed(out, -0.25, 2);
  EXPECT_EQ(out, "12 0.3-0.25");
}

struct FloatCase {
  float value;
  std::string text;
};

// The fast one-decimal path for floats gives the same text as the general one.
TEST(AppendOneDecimal, AgreesWithAppendFixed) {
  constexpr float kInfF = std::numeric_limits<float>::infinity();
  const FloatCase cases[] = {
      {0.25f, "0.3"},
      {-0.25f, "-0.3"},
      {2.5f, "2.5"},
      {0.75f, "0.8"},
      {0.05f, "0.1"},  // 0.050000000745
      {0.15f, "0.2"},  // 0.15000000596
      {0.35f, "0.3"},  // 0.34999999404
      {0.45f, "0.4"},  // 0.44999998808
      {0.95f, "0.9"},  // 0.94999998808
      {1.05f, "1.0"},  // 1.0499999523
      {1.15f, "1.1"},  // 1.1499999762
      {9.95f, "9.9"},
      {9.96f, "10.0"},
      {-9.96f, "-10.0"},
      {123456.75f, "123456.8"},
      {8388607.5f, "8388607.5"},
      {16777215.0f, "16777215.0"},
      {0.0f, "0.0"},
      {-0.0f, "0.0"},
      {-0.04f, "-0.0"},
      {-0.05f, "-0.1"},
      {0x1p-149f, "0.0"},
      {-0x1p-149f, "-0.0"},
      {FLT_MIN, "0.0"},
      // Either side of 10^15, where the fast path hands over.
      {999999986991104.0f, "999999986991104.0"},
      {1000000054099968.0f, "1000000054099968.0"},
      {0x1p60f, "1152921504606847000.0"},
      {FLT_MAX, "340282346638528860000000000000000000000.0"},
      {-FLT_MAX, "-340282346638528860000000000000000000000.0"},
      {kInfF, "340282346638528860000000000000000000000.0"},
      {-kInfF, "-340282346638528860000000000000000000000.0"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
  };
  for (const FloatCase& c : cases) {
    std::string fast;
    AppendOneDecimal(fast, c.value);
    std::string general;
    AppendFixed(general, static_cast<double>(c.value), 1);
    EXPECT_EQ(fast, c.text) << std::hexfloat << c.value;
    EXPECT_EQ(general, c.text) << std::hexfloat << c.value;
  }
}

// The shortest plain decimal that reads back as the same float: the
// fewest significant digits, zeros filling a whole number's places, no
// exponent, no trailing zero, no full stop after a whole number.
TEST(AppendShortest, Table) {
  constexpr float kInfF = std::numeric_limits<float>::infinity();
  const FloatCase cases[] = {
      {0.0f, "0"},
      {-0.0f, "0"},
      {1.0f, "1"},
      {1000.0f, "1000"},
      {-2.0f, "-2"},
      {0.1f, "0.1"},
      {0.25f, "0.25"},
      {707.55001f, "707.55"},
      {16.928572f, "16.928572"},
      {0.000001f, "0.000001"},
      {123456789.0f, "123456790"},  // the float is 123456792
      {3e10f, "30000000000"},       // 30000001024
      {16777217.0f, "16777216"},
      {0x1p-149f, "0.000000000000000000000000000000000000000000001"},
      {-FLT_MIN, "-0.000000000000000000000000000000000000011754944"},
      {FLT_MAX, "340282350000000000000000000000000000000"},
      {kInfF, "340282350000000000000000000000000000000"},
      {-kInfF, "-340282350000000000000000000000000000000"},
      {std::numeric_limits<float>::quiet_NaN(), "nan"},
  };
  for (const FloatCase& c : cases) {
    std::string out = "#";
    AppendShortest(out, c.value);
    EXPECT_EQ(out, "#" + c.text) << std::hexfloat << c.value;
  }
  const struct {
    double value;
    std::string text;
  } doubles[] = {
      {0.105, "0.105"},
      {-2147483.648, "-2147483.648"},
      {1e-63, "0." + std::string(62, '0') + "1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.157920754338239e77, "115792075433823900" + std::string(60, '0')},
  };
  for (const auto& c : doubles) {
    std::string out;
    AppendShortestDouble(out, c.value);
    EXPECT_EQ(out, c.text) << c.value;
  }
}

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
// Random floats of every magnitude read back as themselves, with no more
// significant digits than the standard library's shortest form.
TEST(AppendShortest, ReadsBackAsTheSameFloat) {
  std::mt19937 random(20270102);
  int failures = 0;
  for (int i = 0; i < 1000000; ++i) {
    const std::uint32_t bits = static_cast<std::uint32_t>(random());
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    std::string text;
    AppendShortest(text, value);
    float back = 0.0f;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), back);
    char shortest[64];
    const char* const shortestEnd =
        std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific)
            .ptr;
    const auto digits = [](const char* begin, const char* end) {
      std::string d;
      for (const char* p = begin; p != end && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') d += *p;
      }
      d.erase(0, d.find_first_not_of('0'));
      d.erase(d.find_last_not_of('0') + 1);
      return d;
    };
    const bool same =
        read.ec == std::errc() && read.ptr == text.data() + text.size() && (back == value) &&
        digits(text.data(), text.data() + text.size()) == digits(shortest, shortestEnd);
    if (!same && ++failures <= 10) ADD_FAILURE() << std::hexfloat << value << ": " << text;
  }
  EXPECT_EQ(failures, 0);
}
#endif

TEST(AppendInteger, Table) {
  const struct {
    std::int64_t value;
    std::string text;
  } cases[] = {
      {0, "0"},
      {7, "7"},
      {-1, "-1"},
      {181, "181"},
      {INT32_MAX, "2147483647"},
      {INT32_MIN, "-2147483648"},
      {INT64_MIN, "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    std::string out = "#";
    AppendInteger(out, c.value);
    EXPECT_EQ(out, "#" + c.text);
  }
}

}  // namespace
}  // namespace candorix

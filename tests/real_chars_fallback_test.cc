// The 17 significant digits of the fast_float and {fmt} conversions against
// the standard library's, on a build that has both: random bit patterns,
// random significands at every exponent around the 128-bit range, the
// floats the reader gives and their thousandths (the writer's metres), and
// the neighbours of every power of ten. The shortest digits of floats and
// doubles likewise.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "real_chars.h"

namespace candorix {
namespace {

std::string Written(double value) {
  char text[kMaxScientific17Length];
  return {text, WriteScientific17(text, value)};
}

std::string Expected(double value) {
  char text[64];
  return {text,
          std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 16).ptr};
}

double FromBits(std::uint64_t bits) {
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

TEST(WriteScientific17, AgreesWithTheStandardLibrary) {
  std::mt19937_64 random(20261224);
  int differences = 0;
  auto check = [&](double value) {
    if (!std::isfinite(value) || value < 0) return;
    const std::string written = Written(value);
    const std::string expected = Expected(value);
    if (written != expected && ++differences <= 10) {
      ADD_FAILURE() << std::hexfloat << value << ": " << written << ", expected " << expected;
    }
  };
  for (int i = 0; i < 200000; ++i) check(FromBits(random() >> 1));
  for (int i = 0; i < 200000; ++i) {
    check(std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 200) - 140));
  }
  for (int i = 0; i < 200000; ++i) {
    const auto reading = static_cast<double>(static_cast<float>(random() % 100000000) / 1000.0f);
    check(reading);
    check(reading * 0.001);
  }
  for (int power = -320; power <= 308; ++power) {
    const double value = std::pow(10.0, power);
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (std::uint64_t step = 0; step < 5; ++step) check(FromBits(bits - 2 + step));
  }
  for (double value :
       {0.0, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 0.5, 1.0, 9.5}) {
    check(value);
  }
  EXPECT_EQ(differences, 0);
}

// The significant digits of a text and the power of ten of the first, in
// whichever form it is: "1.5e+03" and "1500" both give "15e3".
std::string Significant(const char* begin, const char* end) {
  std::string digits;
  int integerDigits = 0;
  bool point = false;
  int leadingZeros = 0;
  const char* p = begin;
  for (; p != end && *p != 'e'; ++p) {
    if (*p == '.') {
      point = true;
      continue;
    }
    if (!point) ++integerDigits;
    if (digits.empty() && *p == '0') {
      ++leadingZeros;
      continue;
    }
    digits += *p;
  }
  int exponent = 0;
  if (p != end) {
    ++p;
    if (*p == '+') ++p;
    std::from_chars(p, end, exponent);
  }
  digits.erase(digits.find_last_not_of('0') + 1);
  return digits + "e" + std::to_string(integerDigits - 1 - leadingZeros + exponent);
}

template <typename Real>
std::string ShortestWritten(Real value) {
  char text[kMaxShortestTextLength];
  return Significant(text, WriteShortestText(text, value));
}

template <typename Real>
std::string ShortestExpected(Real value) {
  char text[64];
  return Significant(
      text, std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr);
}

TEST(WriteShortestText, AgreesWithTheStandardLibrary) {
  std::mt19937_64 random(20270102);
  int differences = 0;
  auto check = [&](auto value) {
    if (!std::isfinite(value) || !(value > 0)) return;
    const std::string written = ShortestWritten(value);
    const std::string expected = ShortestExpected(value);
    if (written != expected && ++differences <= 10) {
      ADD_FAILURE() << std::hexfloat << value << ": " << written << ", expected " << expected;
    }
  };
  for (int i = 0; i < 200000; ++i) {
    const auto bits = static_cast<std::uint32_t>(random() >> 33);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    check(value);
    check(FromBits(random() >> 1));
    check(static_cast<float>(random() % 100000000) / 1000.0f);
  }
  for (float value : {0x1p-149f, 1e-45f, 1.17549435e-38f, 3.4028235e38f, 123456789.0f, 3e10f}) {
    check(value);
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace candorix

#include "number_conversion.h"

#include <array>
#include <charconv>
#include <string>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <system_error>

namespace candorix {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The white space that the C library's number conversions skip.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Position after the white space and sign at `i`; sets `negative`.
std::size_t SkipSpaceAndSign(std::string_view text, std::size_t i, bool& negative) {
  while (i < text.size() && IsSpace(text[i])) ++i;
  negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  return i;
}

// Powers of ten that a double holds exactly.
constexpr std::array<double, 23> kExactPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

std::string_view SkipBlanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return text.substr(i);
}

std::int32_t ParseInteger(std::string_view text) {
  text = SkipBlanks(text);
  bool negative = false;
  std::size_t i = SkipSpaceAndSign(text, 0, negative);
  std::uint32_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

float ParseReal(std::string_view text) {
  text = SkipBlanks(text);
  bool negative = false;
  std::size_t i = SkipSpaceAndSign(text, 0, negative);
  const std::size_t start = i;

  // Significand: digits with at most one full stop, at least one digit.
  std::uint64_t significand = 0;
  int significantDigits = 0;  // digits from the first non-zero one
  int integerDigits = 0;      // of those, the ones before the full stop
  int leadingFractionZeros = 0;
  bool seenPoint = false;
  int digitCount = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      ++digitCount;
      if (significantDigits == 0 && c == '0') {
        if (seenPoint) ++leadingFractionZeros;
        continue;
      }
      if (significantDigits < 19) significand = significand * 10u + static_cast<std::uint64_t>(c - '0');
      ++significantDigits;
      if (!seenPoint) ++integerDigits;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  if (digitCount == 0) return 0.0f;
  const std::size_t significandEnd = i;

  // Exponent: a letter, an optional sign and at least one digit.
  std::int64_t exponent = 0;
  std::size_t end = significandEnd;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    bool exponentNegative = false;
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      exponentNegative = text[j] == '-';
      ++j;
    }
    if (j < text.size() && IsDigit(text[j])) {
      for (; j < text.size() && IsDigit(text[j]); ++j) {
        if (exponent < 1000000) exponent = exponent * 10 + (text[j] - '0');
      }
      if (exponentNegative) exponent = -exponent;
      end = j;
    }
  }

  double value = 0.0;
  if (significantDigits != 0 && significantDigits <= 19 && significand <= (std::uint64_t{1} << 53)) {
    // Exact significand: one correctly rounded operation with an exact power
    // of ten gives the nearest double, when that power is exact.
    const std::int64_t scale =
        exponent + integerDigits - significantDigits - leadingFractionZeros;
    if (scale >= -22 && scale <= 22) {
      const auto m = static_cast<double>(significand);
      value = scale < 0 ? m / kExactPowersOfTen[static_cast<std::size_t>(-scale)]
                        : m * kExactPowersOfTen[static_cast<std::size_t>(scale)];
      return static_cast<float>(negative ? -value : value);
    }
  }
  if (significantDigits != 0) {
    // General case: std::from_chars on the token, with a d exponent spelt e.
    std::string_view token = text.substr(start, end - start);
    std::string respelt;
    if (end != significandEnd && (text[significandEnd] == 'd' || text[significandEnd] == 'D')) {
      respelt = token;
      respelt[significandEnd - start] = 'e';
      token = respelt;
    }
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value,
                                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
      // Beyond the double range: decide by the decimal magnitude.
      const std::int64_t magnitude =
          exponent + (integerDigits > 0 ? integerDigits : -leadingFractionZeros);
      value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
  }
  return static_cast<float>(negative ? -value : value);
}

}  // namespace candorix

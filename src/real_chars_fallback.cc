// The floating-point conversions on fast_float and {fmt}, for standard
// libraries without floating-point std::from_chars and std::to_chars. Both
// libraries round exactly and ignore the locale.
#include "real_chars.h"

#include <fast_float/fast_float.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace candorix {
namespace {

#ifdef __SIZEOF_INT128__
// {fmt} gives 17 digits through Dragon4's big integers. Most values the
// writer meets, from about 10^-6 to 10^38, take 128 bits instead: the value
// is m * 2^e with m below 2^53, so value * 10^k is m * 10^k / 2^-e or
// m * 2^e / 10^-k, computed exactly with its remainder.
__extension__ typedef unsigned __int128 Uint128;

constexpr std::array<Uint128, 39> kPowersOfTen = [] {
  std::array<Uint128, 39> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

// The 17 significant digits of the positive normal `value` as the integer
// `digits` (10^16 to 10^17 - 1) and the decimal exponent of the first one,
// rounded exactly, a tie to even. False when 128 bits don't hold the
// arithmetic (and for zero, subnormals and the non-finite values).
bool Digits17(double value, std::uint64_t& digits, int& exponent) {
  constexpr std::uint64_t kLowest = 10000000000000000u;  // 10^16
  constexpr std::uint64_t kLimit = 10 * kLowest;
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const auto biased = static_cast<int>(bits >> 52);
  if (biased == 0 || biased >= 0x7ff) return false;
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int e = biased - 1075;
  // floor(log10(value)) or one less; corrected below.
  int decimal = static_cast<int>(std::floor((e + 52) * 0.30102999566398119521));
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = 16 - decimal;  // digits = value * 10^k, rounded
    Uint128 quotient;
    Uint128 remainder;
    Uint128 divisor;
    if (k >= 0) {
      if (k > 22) return false;  // m * 10^k below 2^128
      const Uint128 n = Uint128{m} * kPowersOfTen[static_cast<std::size_t>(k)];
      if (e >= 0) {
        if (e >= 128 || (n >> (127 - e)) != 0) return false;
        quotient = n << e;
        remainder = 0;
        divisor = 1;
      } else {
        if (e <= -128) return false;
        divisor = Uint128{1} << -e;
        quotient = n >> -e;
        remainder = n & (divisor - 1);
      }
    } else {
      if (k < -38 || e < 0 || e > 74) return false;  // m * 2^e below 2^128
      const Uint128 n = Uint128{m} << e;
      divisor = kPowersOfTen[static_cast<std::size_t>(-k)];
      quotient = n / divisor;
      remainder = n % divisor;
    }
    if (quotient < kLowest) {
      --decimal;
      continue;
    }
    if (quotient >= kLimit) {
      ++decimal;
      continue;
    }
    auto rounded = static_cast<std::uint64_t>(quotient);
    if (2 * remainder > divisor || (2 * remainder == divisor && (rounded & 1) != 0)) ++rounded;
    if (rounded == kLimit) {
      rounded = kLowest;
      ++decimal;
    }
    digits = rounded;
    exponent = decimal;
    return true;
  }
  return false;
}
#endif

}  // namespace

bool ParseDouble(std::string_view token, double& value) {
  const char* const end = token.data() + token.size();
  const auto result = fast_float::from_chars(token.data(), end, value);
  if (result.ec == std::errc::result_out_of_range) return false;  // newer fast_float
  // Older releases report success with infinity for an overflow and zero for
  // an underflow; out of range, as std::from_chars has it.
  if (std::isinf(value)) return false;
  if (value == 0.0) {
    const char* const significandEnd =
        std::find_if(token.data(), end, [](char c) { return c == 'e' || c == 'E'; });
    return std::all_of(token.data(), significandEnd, [](char c) { return c == '0' || c == '.'; });
  }
  return true;
}

bool ParseFloat(std::string_view token, float& value) {
  const auto result = fast_float::from_chars(token.data(), token.data() + token.size(), value);
  return result.ec != std::errc::result_out_of_range && !std::isinf(value);
}

char* WriteScientific17(char* out, double value) {
#ifdef __SIZEOF_INT128__
  std::uint64_t digits = 0;
  int exponent = 0;
  if (Digits17(value, digits, exponent)) {
    // As {fmt} spells it: d.dddddddddddddddde+dd, three exponent digits from 100.
    char text[17];
    for (std::size_t i = 17; i-- > 0; digits /= 10) text[i] = static_cast<char>('0' + digits % 10);
    *out++ = text[0];
    *out++ = '.';
    out = std::copy_n(text + 1, 16, out);
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude >= 100) {
      *out++ = static_cast<char>('0' + magnitude / 100);
      magnitude %= 100;
    }
    *out++ = static_cast<char>('0' + magnitude / 10);
    *out++ = static_cast<char>('0' + magnitude % 10);
    return out;
  }
#endif
  return fmt::format_to_n(out, kMaxScientific17Length, FMT_STRING("{:.16e}"), value).out;
}

char* WriteShortestText(char* out, float value) {
  return fmt::format_to_n(out, kMaxShortestTextLength, FMT_STRING("{}"), value).out;
}

char* WriteShortestText(char* out, double value) {
  return fmt::format_to_n(out, kMaxShortestTextLength, FMT_STRING("{}"), value).out;
}

}  // namespace candorix

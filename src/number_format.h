// Fixed-point number text for LM-63 files, the same on every platform and in
// every locale.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace candorix {

// The longest text WriteOneDecimal writes: a float's magnitude has at most 39
// integer digits, with a minus sign, the full stop and one decimal.
inline constexpr std::size_t kMaxOneDecimalLength = 42;

// The most decimals AppendFixed writes: enough to show five significant
// digits of the smallest double.
inline constexpr int kMaxFixedDecimals = 340;

// Appends `value` with `decimals` decimals (0 to kMaxFixedDecimals): the
// value is rounded to 17 significant digits, then that digit string is
// rounded at the last decimal, a 5 in the first dropped digit raising the
// magnitude. A negative value keeps its minus sign even when it rounds to
// zero; negative zero has none. An infinity, which a float holds for a
// magnitude beyond its range, is written as the largest float of its sign,
// since LM-63 files have no infinities; NaN is spelt nan (the writer refuses
// records that hold one).
void AppendFixed(std::string& out, double value, int decimals);

// "00" to "99": two digits at a time.
inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// WriteOneDecimal for the values it doesn't take inline: magnitudes from
// 9999.95 on, and the non-finite values (spelt as AppendFixed spells them).
char* WriteLargeOneDecimal(char* out, float value);

// Writes AppendFixed's text for (value, 1) at `out`, which has room for
// kMaxOneDecimalLength characters, and returns the end of the text. Computed
// faster: ten times a float is exact in a double, so one rounding gives the
// same text below 10^15. Inline for the common values, up to four integer
// digits.
inline char* WriteOneDecimal(char* out, float value) {
  const double x = value;
  const double tenfold = std::fabs(x) * 10.0;  // exact
  if (!(tenfold < 99999.5)) return WriteLargeOneDecimal(out, value);
  if (x < 0) *out++ = '-';
  auto tenths = static_cast<std::size_t>(tenfold);  // the whole part
  if (tenfold - static_cast<double>(tenths) >= 0.5) ++tenths;
  const std::size_t whole = tenths / 10;
  if (whole < 10) {
    *out++ = static_cast<char>('0' + whole);
  } else if (whole < 100) {
    std::memcpy(out, &kDigitPairs[whole * 2], 2);
    out += 2;
  } else if (whole < 1000) {
    *out = static_cast<char>('0' + whole / 100);
    std::memcpy(out + 1, &kDigitPairs[(whole % 100) * 2], 2);
    out += 3;
  } else {
    std::memcpy(out, &kDigitPairs[(whole / 100) * 2], 2);
    std::memcpy(out + 2, &kDigitPairs[(whole % 100) * 2], 2);
    out += 4;
  }
  out[0] = '.';
  out[1] = static_cast<char>('0' + (tenths - whole * 10));
  return out + 2;
}

// AppendFixed(out, value, 1) for a float, through WriteOneDecimal.
void AppendOneDecimal(std::string& out, float value);

// Appends a decimal integer with a minus sign when negative.
void AppendInteger(std::string& out, std::int64_t value);

}  // namespace candorix

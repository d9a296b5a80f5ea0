// Fixed-point number text for LM-63 files, the same on every platform and in
// every locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace candorix {

// The longest text WriteOneDecimal writes: a float's magnitude has at most 39
// integer digits, with a minus sign, the full stop and one decimal.
inline constexpr std::size_t kMaxOneDecimalLength = 42;

// Appends `value` with `decimals` decimals (0 to 3): the value is rounded to
// 17 significant digits, then that digit string is rounded at the last
// decimal, a 5 in the first dropped digit raising the magnitude. A negative
// value keeps its minus sign even when it rounds to zero; negative zero has
// none. Non-finite values are spelt inf, -inf and nan.
void AppendFixed(std::string& out, double value, int decimals);

// Writes AppendFixed's text for (value, 1) at `out`, which has room for
// kMaxOneDecimalLength characters, and returns the end of the text. Computed
// faster: ten times a float is exact in a double, so one rounding gives the
// same text below 10^15.
char* WriteOneDecimal(char* out, float value);

// AppendFixed(out, value, 1) for a float, through WriteOneDecimal.
void AppendOneDecimal(std::string& out, float value);

// Appends a decimal integer with a minus sign when negative.
void AppendInteger(std::string& out, std::int64_t value);

}  // namespace candorix

// The floating-point conversions the number code needs from a library:
// decimal text to the nearest double, a double's 17 significant digits, and
// the shortest text that reads back as a float or a double.
// real_chars_std.cc takes them from the standard library's <charconv>;
// real_chars_fallback.cc from fast_float and {fmt}, for standard libraries
// without the floating-point overloads. CMake builds one of the two, and both
// give the same results bit for bit, in every locale.
#pragma once

#include <cstddef>
#include <string_view>

namespace candorix {

// Sets `value` to the double nearest to `token` (ties to even) and returns
// true. `token` is digits with at most one full stop and at least one digit,
// then optionally e or E, an optional sign and digits: no blanks, no sign, no
// other exponent letter. Returns false, with `value` unspecified, when the
// value lies beyond the range of double: it would round to infinity, or a
// token with a non-zero digit would round to zero.
bool ParseDouble(std::string_view token, double& value);

// Sets `value` to the float nearest to `token` (a decimal as ParseDouble
// takes it), rounded once, and returns true; false for a value beyond the
// float range.
bool ParseFloat(std::string_view token, float& value);

// The longest text WriteScientific17 writes: d.dddddddddddddddde-308.
inline constexpr std::size_t kMaxScientific17Length = 23;

// Writes the finite, non-negative `value` rounded to 17 significant digits
// (an exact tie to even) as d.dddddddddddddddde+xx: one digit, the full stop,
// 16 digits, e, the exponent's sign and two or three digits. `out` has room
// for kMaxScientific17Length characters; returns the end of the text.
char* WriteScientific17(char* out, double value);

// The longest text WriteShortestText writes: -d.dddddddddddddddde-308.
inline constexpr std::size_t kMaxShortestTextLength = 32;

// Writes the shortest digits that read back as the finite `value` (of
// those, the ones nearest to it), either as plain digits with an optional
// full stop (trailing zeros filling a whole number's places) or as a
// significand and e, a sign and exponent digits; a minus sign in front of a
// negative value. Which of the two forms differs between the libraries; the
// digits do not. `out` has room for
// kMaxShortestTextLength characters; returns the end of the text.
char* WriteShortestText(char* out, float value);
char* WriteShortestText(char* out, double value);

}  // namespace candorix

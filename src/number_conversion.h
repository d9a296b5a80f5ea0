// Turns the text of one EULUMDAT line into a number. Both conversions take
// the number at the start of the line and ignore whatever follows it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace candorix {

// The text from its first character that is neither a space nor a tab.
std::string_view SkipBlanks(std::string_view text);

// A decimal integer with an optional sign after white space; no digits give 0.
// Digits accumulate modulo 2^32, so 2147483648 reads as -2147483648.
std::int32_t ParseInteger(std::string_view text);

// A decimal real (digits with an optional decimal mark, an optional exponent
// introduced by e, E, d or D) after white space; no number gives +0. The mark
// is a full stop, or a comma between two digits ("1,5" is 1.5; "1," is 1).
// The value is rounded to the nearest double, then to the nearest float.
float ParseReal(std::string_view text);

// The common case of a line of numbers, taken faster: when `input` begins with
// a line that holds only blanks, an optional sign and digits with an optional
// full stop, ended by LF or CR LF, sets `value` to ParseReal of that line's
// text and returns the line's length with its line end. It takes every such
// line whose number has at most 19 digits and ends within 31 characters, or
// near the end of the input (its last 40 bytes) within 79, a comma between
// two digits being its decimal mark as for ParseReal. Returns 0, leaving
// `value` alone, for every other input.
std::size_t ParsePlainRealLine(std::string_view input, float& value);

// ParsePlainRealLine on up to `count` consecutive lines into `values`, up to
// the first line it doesn't take. Returns how many lines it took and sets
// `used` to their length. Each line is first matched against the shape of the
// one before it (where its digits, full stop and line end lie), which a
// table's lines mostly share.
std::size_t ParsePlainRealLines(std::string_view input, float* values, std::size_t count,
                                std::size_t& used);

// Powers of ten that a double holds exactly. A significand of at most 2^53
// times or divided by one of them, a single correctly rounded operation on
// exact operands, is the double nearest to the decimal they make.
inline constexpr std::array<double, 23> kExactPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Sets `value` to the double nearest to `word` and returns true when `word`
// is only digits with at most one full stop, at least one digit and at most
// 19, whose digits as one integer are at most 2^53 with at most 22 of them
// after the full stop ("250", "0.05", "1.", ".5"): one correctly rounded
// division then gives that double. Returns false, leaving `value` alone,
// for every other word, which ParseDouble reads.
bool ParsePlainDecimal(std::string_view word, double& value);

// Ten to the power i - 8 at i, the doubles nearest to them. A number below
// 10^8 times the one at i, rounded to a float, is the float of the double
// nearest to its quotient by ten to the power 8 - i (a test checks every
// such number at every i): the table parser turns a line's digits into its
// value so, at a fraction of a division's cost.
inline constexpr std::array<double, 9> kPlaceScales = {1e-8, 1e-7, 1e-6, 1e-5, 1e-4,
                                                       1e-3, 1e-2, 1e-1, 1e0};

}  // namespace candorix

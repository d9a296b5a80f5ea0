// Turns the text of one EULUMDAT line into a number. Both conversions take
// the number at the start of the line and ignore whatever follows it.
#pragma once

#include <cstdint>
#include <string_view>

namespace candorix {

// The text from its first character that is neither a space nor a tab.
std::string_view SkipBlanks(std::string_view text);

// A decimal integer with an optional sign after white space; no digits give 0.
// Digits accumulate modulo 2^32, so 2147483648 reads as -2147483648.
std::int32_t ParseInteger(std::string_view text);

// A decimal real (digits with an optional full stop, an optional exponent
// introduced by e, E, d or D) after white space; no number gives +0. The value
// is rounded to the nearest double, then to the nearest float.
float ParseReal(std::string_view text);

}  // namespace candorix

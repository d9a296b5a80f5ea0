// Lines of numbers in an LM-63 file: angles or intensities, one blank
// between values, wrapped before a value that would end beyond 130
// characters; the next physical line then begins with that value's blank.
#pragma once

#include <cstddef>
#include <string_view>

#include "text_output.h"

namespace candorix {

// The longest physical line of numbers, without its line end.
inline constexpr std::size_t kNumberLineLimit = 130;

// The values with one decimal, as AppendFixed(value, 1) spells them.
// `closing` (a blank and a number, or empty) follows the last value.
void WriteOneDecimalLine(TextOutput& file, const float* values, std::size_t count,
                         std::string_view closing);

// The values as the shortest decimals that read back as the same floats
// (WriteShortest).
void WriteShortestLine(TextOutput& file, const float* values, std::size_t count,
                       std::string_view closing);

}  // namespace candorix

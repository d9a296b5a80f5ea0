// The shortest decimal text of a float that the EULUMDAT reader reads back
// as the same float. Not WriteShortest's digits: the reader rounds a text
// to the nearest double and that to the nearest float, which takes a few of
// the shortest texts of a direct conversion for the next float, and it
// keeps negative zero and reads an overflow as an infinity, which the
// EULUMDAT file must give back.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace candorix {

// The bits of a float, to compare two bit for bit (negative zero apart from
// zero). memcpy, as not every standard library has std::bit_cast.
inline std::uint32_t FloatBits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Appends the text with the fewest significant digits that ParseReal reads
// as `value`, bit for bit, and so does a reader that rounds once to a float
// (the closest such text when there are several),
// in plain decimals from 0.000001 to below 1e21 (0.001, 1000, 0.0000015),
// else with an exponent (1e-7, 3.4028235e38). A negative value and negative zero get a minus sign.
// An infinity is written as 1e39 or -1e39, which reads back as it; NaN,
// which no text reads as, as nan.
void AppendShortestFloat(std::string& out, float value);

}  // namespace candorix

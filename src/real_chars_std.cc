// The floating-point conversions on the standard library's <charconv>.
#include "real_chars.h"

#include <charconv>
#include <system_error>

namespace candorix {

bool ParseDouble(std::string_view token, double& value) {
  const auto result =
      std::from_chars(token.data(), token.data() + token.size(), value, std::chars_format::general);
  // The header requires a well-formed token, so range is the one failure reported.
  return result.ec != std::errc::result_out_of_range;
}

bool ParseFloat(std::string_view token, float& value) {
  const auto result =
      std::from_chars(token.data(), token.data() + token.size(), value, std::chars_format::general);
  return result.ec != std::errc::result_out_of_range;
}

char* WriteScientific17(char* out, double value) {
  // Precision 16 counts digits after the full stop, 17 with the first; no terminating null is
  // written.
  return std::to_chars(out, out + kMaxScientific17Length, value, std::chars_format::scientific, 16)
      .ptr;
}

// Scientific: the plain form of std::to_chars prints a whole number's exact
// digits rather than the shortest.
char* WriteShortestText(char* out, float value) {
  return std::to_chars(out, out + kMaxShortestTextLength, value, std::chars_format::scientific).ptr;
}

char* WriteShortestText(char* out, double value) {
  return std::to_chars(out, out + kMaxShortestTextLength, value, std::chars_format::scientific).ptr;
}

}  // namespace candorix

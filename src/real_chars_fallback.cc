// The floating-point conversions on fast_float and {fmt}, for standard
// libraries without floating-point std::from_chars and std::to_chars. Both
// libraries round exactly and ignore the locale.
#include "real_chars.h"

#include <fast_float/fast_float.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace candorix {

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

char* WriteScientific17(char* out, double value) {
  return fmt::format_to_n(out, kMaxScientific17Length, FMT_STRING("{:.16e}"), value).out;
}

}  // namespace candorix

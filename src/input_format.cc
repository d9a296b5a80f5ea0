// DetectInputFormat: EULUMDAT or LM-63, by what the file's first lines hold.
#include <string_view>

#include "candorix/lm63.h"

namespace candorix {
namespace {

// Whether `line` holds a number and blanks only, as an EULUMDAT line of
// numbers does.
bool NumberOnly(std::string_view line) {
  bool digit = false;
  for (const char c : line) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c != ' ' && c != '\t' && c != '\r' && c != '.' && c != '-' && c != '+') {
      return false;
    }
  }
  return digit;
}

}  // namespace

inline namespace v1 {

InputFormat DetectInputFormat(std::string_view head) noexcept {
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  if (head.starts_with("IESNA") || head.starts_with("IES:LM-63")) return InputFormat::kLm63;
  while (!head.empty()) {
    const std::size_t end = head.find('\n');
    const std::string_view line = head.substr(0, end);
    if (line.starts_with("TILT=")) return InputFormat::kLm63;
    if (NumberOnly(line) || end == std::string_view::npos) break;
    head.remove_prefix(end + 1);
  }
  return InputFormat::kEulumdat;
}

}  // namespace v1
}  // namespace candorix

// DetectInputFormat: EULUMDAT or LM-63, by the rule the EULUMDAT reader
// uses to tell an LM-63 file it is given.
#include <string_view>

#include "candorix/lm63.h"
#include "input_kind.h"

namespace candorix {
inline namespace v1 {

InputFormat DetectInputFormat(std::string_view head) noexcept {
  return DetectInputKind(head.substr(0, kInputHeadSize)) == InputKind::kLm63
             ? InputFormat::kLm63
             : InputFormat::kEulumdat;
}

}  // namespace v1
}  // namespace candorix

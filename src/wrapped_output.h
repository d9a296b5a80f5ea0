// Writes one logical line as physical lines no longer than width - 2.
#pragma once

#include <string_view>

#include "text_output.h"

namespace candorix {

// Cuts `text` before the last space within its first width - 1 characters,
// so each continuation line begins with the space it was cut at; only the
// space is a cut point. Where no such space makes progress the cut is hard,
// after width - 2 characters. A text's own control bytes (CR, LF and the
// others but TAB) are written as spaces, so that no text ends a line or
// starts one.
void WriteWrapped(TextOutput& out, std::string_view text, int width);

}  // namespace candorix

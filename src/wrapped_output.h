// Writes one logical line as physical lines of limited length: wrapped at
// spaces (the 1995 layout), or continued on [MORE] lines (the later ones).
#pragma once

#include <cstddef>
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

// The longest keyword line of LM-63-2002 and -2019, without its line end.
inline constexpr std::size_t kLongKeywordLine = 256;

// Writes the keyword line `keyword` (with the blank that ends it) and
// `text` in lines of at most `limit` characters: what does not fit goes on
// lines that begin "[MORE] ", cut at the last space within reach (the space
// itself dropped, since readers join the pieces with one), or hard after
// `limit` characters where there is none. Control bytes are written as
// WriteWrapped writes them. An empty text leaves the keyword alone on its
// line, without its blank.
void WriteContinued(TextOutput& out, std::string_view keyword, std::string_view text,
                    std::size_t limit);

}  // namespace candorix

// Paths as they may be shown: control characters written as C escapes, so
// that no name can start a line, move the cursor or erase a message.
#pragma once

#include <string>
#include <string_view>

namespace candorix {

// `text` with every control character (bytes below 0x20 and 0x7F) written
// as its C escape: \a \b \t \n \v \f \r, or \x followed by two lowercase hex
// digits. Every other byte, a backslash too, stays as it is. Returns `text`
// itself when it holds none, else the escaped copy made in `storage`. Throws
// std::bad_alloc when memory runs out.
std::string_view EscapeControls(std::string_view text, std::string& storage);

}  // namespace candorix

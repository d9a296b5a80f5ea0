// Text fields as UTF-8: EULUMDAT files carry no encoding, and those written
// by Windows tools hold Windows-1252.
#pragma once

#include <string>
#include <string_view>

namespace candorix {

// Whether `bytes` are well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no sequence cut short.
bool IsUtf8(std::string_view bytes) noexcept;

// `bytes` read as Windows-1252, written as UTF-8. The five bytes that code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1
// control characters of the same number, so that no byte is lost.
// Throws std::bad_alloc when memory runs out.
std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace candorix

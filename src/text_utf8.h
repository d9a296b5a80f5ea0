// Text fields as UTF-8: EULUMDAT files carry no encoding, and those written
// by Windows tools hold Windows-1252.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace candorix {

// The UTF-8 sequence that begins at `bytes[at]` (`at` within `bytes`): its
// length and whether it is well formed (no overlong form, no surrogate,
// nothing above U+10FFFF, not cut short). A sequence that is not well
// formed has the length of its maximal part, the lead and the continuation
// bytes that fit it, at least 1: the bytes a decoder replaces by one U+FFFD.
struct Utf8Sequence {
  std::size_t length = 1;
  bool valid = false;
};
Utf8Sequence Utf8SequenceAt(std::string_view bytes, std::size_t at) noexcept;

// Appends the code point `code`, at most U+FFFF, as UTF-8.
void AppendUtf8(std::string& out, char32_t code);

// Whether `bytes` are well-formed UTF-8: no overlong forms, no surrogates,
// nothing above U+10FFFF, no sequence cut short.
bool IsUtf8(std::string_view bytes) noexcept;

// `bytes` read as Windows-1252, written as UTF-8. The five bytes that code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the C1
// control characters of the same number, so that no byte is lost.
// Throws std::bad_alloc when memory runs out.
std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace candorix

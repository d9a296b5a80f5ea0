/*
 * Looks first for a byte that needs an escape: text without one is returned as it came, and only
 * other text is copied into the storage, byte by byte.
 */
#include "escaped_text.h"

#include <algorithm>

namespace candorix {
namespace {

bool IsControl(char c) {
  // As a signed char, a UTF-8 byte from 0x80 up would be negative and so pass for a control
  // character.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7f;
}

}  // namespace

std::string_view EscapeControls(std::string_view text, std::string& storage) {
  if (std::none_of(text.begin(), text.end(), IsControl)) return text;
  static constexpr char kHex[] = "0123456789abcdef";
  // The letters of \a (7) to \r (13).
  static constexpr char kNamed[] = "abtnvfr";
  storage.clear();
  storage.reserve(text.size() + 16);
  for (const char c : text) {
    if (!IsControl(c)) {
      storage += c;
      continue;
    }
    const auto byte = static_cast<unsigned char>(c);
    storage += '\\';
    if (byte >= 7 && byte <= 13) {
      storage += kNamed[byte - 7];
    } else {
      storage += 'x';
      storage += kHex[byte >> 4];
      storage += kHex[byte & 0xf];
    }
  }
  return storage;
}

}  // namespace candorix

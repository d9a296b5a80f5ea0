#include "line_reader.h"

#include <algorithm>
#include <cstring>

namespace candorix {

std::string_view TextStreamContent(std::string_view input) {
  if (input.empty()) return input;
  const void* eof = std::memchr(input.data(), 0x1A, input.size());
  if (eof == nullptr) return input;
  return input.substr(0, static_cast<std::size_t>(static_cast<const char*>(eof) - input.data()));
}

bool LineReader::Next(std::string_view& text) {
  if (rest_.empty()) return false;
  std::string_view line = rest_;
  const void* lf = std::memchr(rest_.data(), '\n', rest_.size());
  if (lf != nullptr) {
    const auto length = static_cast<std::size_t>(static_cast<const char*>(lf) - rest_.data());
    line = rest_.substr(0, length);
    rest_.remove_prefix(length + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  } else {
    rest_ = {};
  }
  line = line.substr(0, std::min(line.size(), kMaxLineText));
  const void* nul = std::memchr(line.data(), '\0', line.size());
  if (nul != nullptr) {
    line = line.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - line.data()));
  }
  text = line;
  return true;
}

}  // namespace candorix

#include "text_output.h"

#include <algorithm>
#include <cstring>

namespace candorix {

void TextOutput::WriteLine(std::string_view text) {
  // Text fields never hold an LF; only a quoted path can.
  for (;;) {
    const void* lf = std::memchr(text.data(), '\n', text.size());
    const std::size_t length =
        lf == nullptr ? text.size()
                      : static_cast<std::size_t>(static_cast<const char*>(lf) - text.data());
    char* out = Reserve(length + 2);
    if (length != 0) std::memcpy(out, text.data(), length);
    out[length] = '\r';
    out[length + 1] = '\n';
    Commit(out + length + 2);
    if (lf == nullptr) break;
    text.remove_prefix(length + 1);
  }
}

void TextOutput::Flush() {
  if (!failed_ && size_ != 0 && !sink_->write(sink_->context, out_.data(), size_)) failed_ = true;
  size_ = 0;
}

void TextOutput::Finish() {
  if (sink_ != nullptr) Flush();
  out_.resize(size_);
}

void TextOutput::Grow(std::size_t bytes) {
  if (sink_ != nullptr && size_ >= kFlushSize) {
    Flush();
    if (out_.size() >= bytes) return;
  }
  // The string's size runs ahead of the text by a block, so that bytes are
  // cleared only once, shortly before they are written.
  constexpr std::size_t kBlock = std::size_t{16} << 10;
  const std::size_t needed = size_ + bytes + kBlock;
  if (needed > out_.capacity()) out_.reserve(std::max(needed, 2 * out_.capacity()));
  out_.resize(needed);
}

}  // namespace candorix

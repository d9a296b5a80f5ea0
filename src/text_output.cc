#include "text_output.h"

#include <algorithm>
#include <cstring>

namespace candorix {

TextOutput::TextOutput(std::string& out)
    : data_(out.data()), capacity_(out.size()), size_(out.size()), out_(&out) {}

TextOutput::TextOutput(const ByteSink& sink, std::size_t bufferSize)
    : capacity_(bufferSize), sink_(&sink), buffer_(new char[bufferSize]) {
  data_ = buffer_.get();
}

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
  if (!failed_ && size_ != 0 && !sink_->write(sink_->context, data_, size_)) failed_ = true;
  size_ = 0;
}

void TextOutput::Finish() {
  if (sink_ != nullptr) {
    Flush();
  } else {
    out_->resize(size_);
  }
}

void TextOutput::Grow(std::size_t bytes) {
  if (sink_ != nullptr) {
    Flush();
    if (capacity_ >= bytes) return;
    buffer_.reset(new char[bytes]);
    data_ = buffer_.get();
    capacity_ = bytes;
    return;
  }
  // The string's size runs ahead of the text by a block, so that bytes are
  // cleared only once, shortly before they are written; but never beyond the
  // room it has while the text fits (a small file would otherwise clear twice
  // the bytes it writes, and a text near its end would move for nothing).
  constexpr std::size_t kBlock = std::size_t{16} << 10;
  const std::size_t wanted = size_ + bytes;
  if (wanted > out_->capacity()) out_->reserve(std::max(wanted + kBlock, 2 * out_->capacity()));
  out_->resize(std::min(wanted + kBlock, out_->capacity()));
  data_ = out_->data();
  capacity_ = out_->size();
}

}  // namespace candorix

// Text appended to a string as the lines of an LM-63 file, whose line ends
// are CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "candorix/luminaire_data.h"

namespace candorix {

// Appends to `out`, or, with a sink, passes the text on to it whenever a
// megabyte has gathered in `out`, which then serves as the buffer. The
// string is grown ahead of the text in blocks, so Finish must be called to
// cut it to what was written (or to pass on the rest). Growing throws
// std::bad_alloc when memory runs out.
class TextOutput {
 public:
  explicit TextOutput(std::string& out, const ByteSink* sink = nullptr)
      : out_(out), size_(out.size()), sink_(sink) {}

  // Appends `text` and a line end, every LF written as CR LF.
  void WriteLine(std::string_view text);

  // Room for `bytes` more bytes at the end of the text: the caller writes
  // them at the returned position and hands the end of what it wrote to
  // Commit. The text written so is taken as it is (no LF widening).
  char* Reserve(std::size_t bytes) {
    if (out_.size() - size_ < bytes) Grow(bytes);
    return out_.data() + size_;
  }
  void Commit(const char* end) { size_ = static_cast<std::size_t>(end - out_.data()); }

  // Cuts the string to the text written, or passes the rest to the sink.
  void Finish();

  // Whether the sink refused a piece.
  bool failed() const { return failed_; }

  // Text gathers up to this size before it goes to a sink.
  static constexpr std::size_t kFlushSize = std::size_t{1} << 20;

 private:
  void Grow(std::size_t bytes);
  void Flush();

  std::string& out_;
  std::size_t size_;  // of the text written
  const ByteSink* sink_;
  bool failed_ = false;
};

}  // namespace candorix

// Text appended to a string as the lines of an LM-63 file, whose line ends
// are CR LF, or handed on to a sink a buffer at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "candorix/luminaire_data.h"

namespace candorix {

// Growing throws std::bad_alloc when memory runs out.
class TextOutput {
 public:
  // Appends to `out`. The string is grown ahead of the text in blocks, so
  // Finish must be called to cut it to what was written.
  explicit TextOutput(std::string& out);
  // Hands the text to `sink` whenever a buffer of `bufferSize` bytes is full,
  // and the rest at Finish.
  TextOutput(const ByteSink& sink, std::size_t bufferSize);

  // Appends `text` and a line end, every LF written as CR LF.
  void WriteLine(std::string_view text);

  // Room for `bytes` more bytes at the end of the text: the caller writes
  // them at the returned position and hands the end of what it wrote to
  // Commit. The text written so is taken as it is (no LF widening).
  char* Reserve(std::size_t bytes) {
    if (capacity_ - size_ < bytes) Grow(bytes);
    return data_ + size_;
  }
  void Commit(const char* end) { size_ = static_cast<std::size_t>(end - data_); }

  // Cuts the string to the text written, or hands the rest to the sink.
  void Finish();

  // Whether the sink refused a piece.
  bool failed() const { return failed_; }

 private:
  void Grow(std::size_t bytes);
  void Flush();

  char* data_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;            // of the text in data_
  std::string* out_ = nullptr;      // the string appended to, or null
  const ByteSink* sink_ = nullptr;  // the sink handed to, or null
  std::unique_ptr<char[]> buffer_;  // the sink's buffer, never cleared
  bool failed_ = false;
};

}  // namespace candorix

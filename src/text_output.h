// Text appended to a string as the lines of an LM-63 file, whose line ends
// are CR LF, or handed on to a sink a buffer at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <stdexcept>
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

// A buffer for a sink holds about the file's size, at most 64 KiB: it stays
// in the cache, and a big file costs a few more writes rather than a page
// fault for every 4 KiB of the buffer.
inline constexpr std::size_t kSinkPiece = std::size_t{64} << 10;

// What `format(TextOutput&)` writes, appended to `out`, reserved first for
// `estimate` bytes. False, with `out` as it was, when memory ran out.
template <typename Format>
bool FormatGuarded(std::string& out, std::size_t estimate, const Format& format) noexcept {
  const std::size_t start = out.size();
  try {
    if (out.capacity() - start < estimate) out.reserve(start + estimate);
    TextOutput file(out);
    format(file);
    file.Finish();
    return true;
  } catch (const std::bad_alloc&) {
    out.resize(start);  // never grows, so never throws
    return false;
  } catch (const std::length_error&) {
    out.resize(start);
    return false;
  }
}

// What `format(TextOutput&)` writes, given to `sink` through a buffer of
// `estimate` bytes, at most kSinkPiece. False when memory ran out or the
// sink failed.
template <typename Format>
bool FormatGuarded(const ByteSink& sink, std::size_t estimate, const Format& format) noexcept {
  try {
    TextOutput file(sink, estimate < kSinkPiece ? estimate : kSinkPiece);
    format(file);
    file.Finish();
    return !file.failed();
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
}

}  // namespace candorix

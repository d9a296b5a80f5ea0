// Splits an input into the lines of a text file, from memory or from a
// stream read a window at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "candorix/luminaire_data.h"

namespace candorix {

// The longest text a line yields; the rest of a longer line is skipped.
inline constexpr std::size_t kMaxLineText = 79;

// The end of the text in [begin, end): its first 0x1A byte, or `end`.
const char* TextEnd(const char* begin, const char* end);

// One read of `source` into `window`, of `windowSize` bytes (at least 1):
// the number of bytes read, or 0 at the end of the input or when the read
// failed, then with the system's error number in `readError` (left as it is
// at the end).
std::size_t ReadWindow(const ByteSource& source, char* window, std::size_t windowSize,
                       int& readError);

// Reads windows of `source`'s text into `window` until one holds text, and
// sets [pos, end) to that text: false, with pos == end, once the text has
// ended or a read failed (then `readError` says why). `atEnd` becomes true
// once nothing of the text lies beyond the window; while it is true, no
// more is read.
bool RefillWindow(const ByteSource& source, char* window, std::size_t windowSize, int& readError,
                  const char*& pos, const char*& end, bool& atEnd);

// Hands out physical lines one at a time. A line ends at LF, where a CR right
// before the LF belongs to the line end; any other CR is text. The text of a
// line is what precedes its first NUL, cut to kMaxLineText characters; a
// UTF-8 byte-order mark at the start of the input is no text. The input ends
// at its first 0x1A byte, as a text file does.
class LineReader {
 public:
  // The lines of `input`, held in memory by the caller.
  explicit LineReader(std::string_view input);
  // The lines of what `source` supplies, read into the caller's `window` of
  // `windowSize` bytes as they are needed. Lines of any length pass through
  // a window of any size (at least 1 byte).
  LineReader(const ByteSource& source, char* window, std::size_t windowSize);

  // Returns false when the input is exhausted or a read failed; a last line
  // without a line end is returned like any other. The text stays valid
  // until the next call.
  bool Next(std::string_view& text);

  // Bytes of the input not yet consumed, as far as its size is known: every
  // further line needs at least one of them. ByteSource::kUnknownSize when
  // the size is unknown.
  std::uint64_t Remaining() const;
  bool SizeKnown() const { return size_ != ByteSource::kUnknownSize; }

  // The buffered bytes not yet consumed, and consuming the first `bytes` of
  // them, which must end at a line end and hold `lines` lines, for callers
  // that take lines themselves. Lines that cross the end of the window are
  // left to Next.
  std::string_view Rest() const { return {pos_, static_cast<std::size_t>(end_ - pos_)}; }
  void Skip(std::size_t bytes, std::size_t lines) {
    pos_ += bytes;
    consumed_ += bytes;
    lines_ += static_cast<std::int64_t>(lines);
  }

  // Before the first line is taken: the input's first `bytes` bytes, or all
  // of it when it is shorter, as they are (a 0x1A among them too). A stream
  // is read for them into the window, which must hold `bytes`.
  std::string_view Peek(std::size_t bytes);

  // The physical lines handed out or skipped so far.
  std::int64_t LinesRead() const { return lines_; }
  // The system's error number after a failed read, else 0.
  int ReadError() const { return readError_; }

 private:
  // Next for a line that does not end within the window.
  bool NextAcrossWindows(std::string_view& text);
  // Reads the next window; false at the end of the input or on an error.
  bool Refill();

  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  const char* rawEnd_ = nullptr;  // the end of the bytes at hand, past a 0x1A
  bool atEnd_ = true;             // nothing beyond the window
  ByteSource source_;
  char* window_ = nullptr;
  std::size_t windowSize_ = 0;
  std::uint64_t size_ = 0;
  std::uint64_t consumed_ = 0;
  std::int64_t lines_ = 0;
  int readError_ = 0;
  // The first bytes of a line that crosses windows: one more than the text
  // keeps, so that a CR before its LF can still be told apart, and room for
  // a byte-order mark in front of the first line.
  char head_[kMaxLineText + 1 + 3] = {};
};

}  // namespace candorix

// Splits an LM-63 file into its label lines and the numbers that follow
// them, from memory or from a stream read a window at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "candorix/luminaire_data.h"

namespace candorix {

// The longest number text kept: room for any double in plain decimals (309
// integer digits, or 323 zeros after the point before 17 digits), which a
// writer may give a value beyond the float range. A longer word is no
// number the reader takes.
inline constexpr std::size_t kMaxTokenText = 400;

// Hands out physical lines, then words: a line ends at LF, where a CR right
// before the LF belongs to the line end, and its text is what precedes its
// first NUL. Words are separated by blanks, tabs, commas and line ends. The
// input ends at its first 0x1A byte, as a text file does.
class Lm63Scanner {
 public:
  // The bytes of `input`, held in memory by the caller.
  explicit Lm63Scanner(std::string_view input);
  // What `source` supplies, read into the caller's `window` of `windowSize`
  // bytes (at least 1) as it is needed.
  Lm63Scanner(const ByteSource& source, char* window, std::size_t windowSize);

  // The next physical line's text into `text`; false at the end of the input.
  bool Line(std::string& text);

  // The next word into `word` (its first kMaxTokenText + 1 bytes, so that a
  // longer one shows as longer), and the line it begins on into `line`;
  // false at the end of the input.
  bool Word(std::string& word, std::int64_t& line) { return NextWord<false>(word, line); }

  // The next word as Word gives it, but with a NUL ending its line's text
  // as Line has it: a NUL and the rest of its line are skipped, and a word
  // ends at a NUL. For what follows the values, which is only looked at.
  bool TextWord(std::string& word, std::int64_t& line) { return NextWord<true>(word, line); }

  // The line the input ended on, after a call that returned false.
  std::int64_t EndLine() const { return lastWasLineEnd_ ? line_ + 1 : line_; }
  // The line of the last line handed out.
  std::int64_t LastLine() const { return line_; }

  // Bytes not yet consumed when the size is known, else
  // ByteSource::kUnknownSize.
  std::uint64_t Remaining() const;

  // The system's error number after a failed read, else 0.
  int ReadError() const { return readError_; }

 private:
  // The next byte, or -1 at the end of the input; counts the lines begun.
  int Get() {
    if (pos_ == end_ && !Refill()) return -1;
    ++consumed_;
    const char c = *pos_++;
    if (lastWasLineEnd_) ++line_;
    lastWasLineEnd_ = c == '\n';
    return static_cast<unsigned char>(c);
  }
  // The next byte without consuming it, or -1.
  int Peek() {
    if (pos_ == end_ && !Refill()) return -1;
    return static_cast<unsigned char>(*pos_);
  }
  // Word and TextWord; kNulEndsLine makes a NUL end the line's text. A
  // template, so that the numbers' loop tests no flag for every byte.
  template <bool kNulEndsLine>
  bool NextWord(std::string& word, std::int64_t& line);
  // Reads the next window; false at the end of the input or on an error.
  bool Refill();

  const char* pos_ = nullptr;
  const char* end_ = nullptr;
  bool atEnd_ = true;  // nothing beyond the window
  ByteSource source_;
  char* window_ = nullptr;
  std::size_t windowSize_ = 0;
  std::uint64_t size_ = 0;
  std::uint64_t consumed_ = 0;
  std::int64_t line_ = 0;       // lines begun so far
  bool lastWasLineEnd_ = true;  // nothing of line line_ + 1 read yet
  int readError_ = 0;
};

}  // namespace candorix

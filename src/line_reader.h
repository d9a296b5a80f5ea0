// Splits an input held in memory into the lines of a text file.
#pragma once

#include <cstddef>
#include <string_view>

namespace candorix {

// The longest text a line yields; the rest of a longer line is skipped.
inline constexpr std::size_t kMaxLineText = 79;

// Cuts `input` at its first 0x1A byte, which ends a text file.
std::string_view TextStreamContent(std::string_view input);

// Hands out physical lines one at a time. A line ends at LF, where a CR right
// before the LF belongs to the line end; any other CR is text. The text of a
// line is what precedes its first NUL, cut to kMaxLineText characters.
class LineReader {
 public:
  explicit LineReader(std::string_view input) : rest_(input) {}

  // Returns false when the input is exhausted; a last line without a line end
  // is returned like any other.
  bool Next(std::string_view& text);

  // Bytes not yet consumed: every further line needs at least one of them.
  std::size_t Remaining() const { return rest_.size(); }

  // The bytes not yet consumed, and consuming the first `bytes` of them
  // (which must end at a line end), for callers that take a line themselves.
  std::string_view Rest() const { return rest_; }
  void Skip(std::size_t bytes) { rest_.remove_prefix(bytes); }

 private:
  std::string_view rest_;
};

}  // namespace candorix

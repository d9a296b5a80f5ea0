// The lines of numbers of an LM-63 file.
#include "number_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "number_format.h"

namespace candorix {
namespace {

// A number's text (a blank and the value) always fits on a physical line, so
// the last blank within reach is always the one in front of the first value
// that would overflow the line.
static_assert(1 + kMaxOneDecimalLength <= kNumberLineLimit);
static_assert(1 + kMaxShortestFloatLength <= kNumberLineLimit);

// Where a piece (a blank and a number) of `length` bytes goes in a line of
// numbers: at `out`, or on a new line, which then starts with its blank,
// when it would end beyond `limit` (kNumberLineLimit characters after the
// start of its physical line). A piece is shorter than a line, so the first
// on a line never moves.
inline char* PlacePiece(char* out, std::size_t length, char*& limit) {
  if (out + length > limit) [[unlikely]] {
    out[0] = '\r';
    out[1] = '\n';
    out += 2;
    limit = out + kNumberLineLimit;
  }
  return out;
}

// Places `text` as PlacePiece does and returns its end.
char* PlaceText(char* out, std::string_view text, char*& limit) {
  return std::copy(text.begin(), text.end(), PlacePiece(out, text.size(), limit));
}

// Writes the piece of the value at `value`, whose text isn't in the table,
// at `piece`, which has room for 1 + kMaxOneDecimalLength bytes, and returns
// its length. Out of line, and reading the value itself, so that the loop
// over the common values keeps its registers.
[[gnu::noinline]] std::size_t OtherValuePiece(char* piece, const float* value) {
  piece[0] = ' ';
  return static_cast<std::size_t>(WriteOneDecimal(piece + 1, *value) - piece);
}

// Ends the line: `closing` placed as a value's piece, then the line end.
void EndNumberLine(TextOutput& file, std::size_t lineLength, std::string_view closing) {
  char* out = file.Reserve(closing.size() + 4 + kNumberLineLimit);
  if (!closing.empty()) {
    char* limit = out + (kNumberLineLimit - lineLength);
    out = PlaceText(out, closing, limit);
  }
  out[0] = '\r';
  out[1] = '\n';
  file.Commit(out + 2);
}

}  // namespace

// As one logical line wrapped as WriteWrapped does at width 132. The text
// goes straight into the output, reserved for a block of values at a time.
void WriteOneDecimalLine(TextOutput& file, const float* values, std::size_t count,
                         std::string_view closing) {
  constexpr std::size_t kBlock = 256;
  constexpr std::size_t kMaxPiece = 2 + 1 + kMaxOneDecimalLength;  // line end, blank, number
  // Each block is reserved with room up to `limit` too, so that the pointer
  // lies within the text.
  std::size_t lineLength = 0;  // of the physical line so far
  for (std::size_t i = 0; i < count;) {
    const std::size_t blockEnd = std::min(count, i + kBlock);
    char* out = file.Reserve((blockEnd - i) * kMaxPiece + kNumberLineLimit);
    char* limit = out + (kNumberLineLimit - lineLength);
    if (i == 0) out = WriteOneDecimal(out, values[i++]);
    const float* const end = values + blockEnd;
    for (const float* value = values + i; value != end; ++value) {
      // Most values take their text, after its blank, from the table, whose
      // word gives the length first.
      if (std::uint64_t word; OneDecimalWord(*value, word)) [[likely]] {
        const std::size_t length = word >> 56;
        out = PlacePiece(out, length, limit);
        std::memcpy(out, &word, sizeof word);
        out += length;
        continue;
      }
      char piece[1 + kMaxOneDecimalLength];
      out = PlaceText(out, std::string_view(piece, OtherValuePiece(piece, value)), limit);
    }
    i = blockEnd;
    lineLength = kNumberLineLimit - static_cast<std::size_t>(limit - out);
    file.Commit(out);
  }
  EndNumberLine(file, lineLength, closing);
}

void WriteShortestLine(TextOutput& file, const float* values, std::size_t count,
                       std::string_view closing) {
  constexpr std::size_t kBlock = 256;
  constexpr std::size_t kMaxPiece = 2 + 1 + kMaxShortestFloatLength;  // line end, blank, number
  std::size_t lineLength = 0;                                         // of the physical line so far
  for (std::size_t i = 0; i < count;) {
    const std::size_t blockEnd = std::min(count, i + kBlock);
    char* out = file.Reserve((blockEnd - i) * kMaxPiece + kNumberLineLimit);
    char* limit = out + (kNumberLineLimit - lineLength);
    if (i == 0) out = WriteShortest(out, values[i++]);
    for (; i < blockEnd; ++i) {
      char piece[1 + kMaxShortestFloatLength];
      piece[0] = ' ';
      const char* const end = WriteShortest(piece + 1, values[i]);
      out = PlaceText(out, std::string_view(piece, static_cast<std::size_t>(end - piece)), limit);
    }
    lineLength = kNumberLineLimit - static_cast<std::size_t>(limit - out);
    file.Commit(out);
  }
  EndNumberLine(file, lineLength, closing);
}

}  // namespace candorix

#include "lm63_scanner.h"

#include <algorithm>

#include "find_byte.h"
#include "line_reader.h"

namespace candorix {
namespace {

constexpr char kTextEnd = 0x1A;

bool IsSeparator(int c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == '\f' || c == '\v';
}

}  // namespace

Lm63Scanner::Lm63Scanner(std::string_view input) : pos_(input.data()), size_(input.size()) {
  const char* const found = FindByte(input.data(), input.data() + input.size(), kTextEnd);
  end_ = found == nullptr ? input.data() + input.size() : found;
}

Lm63Scanner::Lm63Scanner(const ByteSource& source, char* window, std::size_t windowSize)
    : pos_(window),
      end_(window),
      atEnd_(false),
      source_(source),
      window_(window),
      windowSize_(windowSize),
      size_(source.size) {}

std::uint64_t Lm63Scanner::Remaining() const {
  if (size_ == ByteSource::kUnknownSize) return ByteSource::kUnknownSize;
  return size_ > consumed_ ? size_ - consumed_ : 0;
}

bool Lm63Scanner::Line(std::string& text) {
  text.clear();
  int c = Get();
  if (c < 0) return false;
  bool nul = false;
  while (c >= 0 && c != '\n') {
    if (c == '\0') nul = true;
    if (!nul) text += static_cast<char>(c);
    c = Get();
  }
  if (c == '\n') {
    // A CR right before the LF belongs to the line end; a NUL cut it off.
    if (!nul && !text.empty() && text.back() == '\r') text.pop_back();
  }
  return true;
}

template <bool kNulEndsLine>
bool Lm63Scanner::NextWord(std::string& word, std::int64_t& line) {
  if constexpr (!kNulEndsLine) {
    // A word that ends within the window, taken at once with the separators
    // before it; the lines are counted as Get counts them, one for each LF
    // among the separators and one when the byte before them ended a line.
    const char* p = pos_;
    std::int64_t lineEnds = 0;
    while (p != end_ && IsSeparator(static_cast<unsigned char>(*p))) {
      if (*p == '\n') ++lineEnds;
      ++p;
    }
    const char* const start = p;
    while (p != end_ && !IsSeparator(static_cast<unsigned char>(*p))) ++p;
    if (p != end_ && p != start) {
      const auto size = static_cast<std::size_t>(p - start);
      word.assign(start, std::min(size, kMaxTokenText + 1));
      line_ += lineEnds + (lastWasLineEnd_ ? 1 : 0);
      lastWasLineEnd_ = false;
      consumed_ += static_cast<std::uint64_t>(p - pos_);
      pos_ = p;
      line = line_;
      return true;
    }
  }
  word.clear();
  int c = Peek();
  for (;;) {
    while (c >= 0 && IsSeparator(c)) {
      Get();
      c = Peek();
    }
    if (c != '\0' || !kNulEndsLine) break;
    // The NUL and what follows it up to the line end are no text.
    while (c >= 0 && c != '\n') {
      Get();
      c = Peek();
    }
  }
  if (c < 0) return false;
  Get();
  line = line_;
  for (;;) {
    if (word.size() <= kMaxTokenText) word += static_cast<char>(c);
    c = Peek();
    if (c < 0 || IsSeparator(c)) break;
    if constexpr (kNulEndsLine) {
      if (c == '\0') break;
    }
    Get();
  }
  return true;
}

template bool Lm63Scanner::NextWord<false>(std::string& word, std::int64_t& line);
template bool Lm63Scanner::NextWord<true>(std::string& word, std::int64_t& line);

bool Lm63Scanner::Refill() {
  return RefillWindow(source_, window_, windowSize_, readError_, pos_, end_, atEnd_);
}

}  // namespace candorix

/*
 * Splits text into lines, from memory or from a source read piece by piece into the caller's
 * window. Next returns a view of the bytes up to an LF; when the window runs out first,
 * NextAcrossWindows gathers the line's start in head_ while Refill overwrites the window. A view
 * from a windowed reader therefore holds only until the next call. The text stops at the first
 * 0x1A, at the input's end or at a failed read, whose number stays in readError_. Peek reads more
 * into the window only before any line is taken.
 */
#include "line_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "find_byte.h"

namespace candorix {
namespace {

constexpr char kTextEnd = 0x1A;

// A UTF-8 byte-order mark, which some editors put at the start of a file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A line's text from its bytes without the line end: the first line without
// a byte-order mark, up to the first NUL, at most kMaxLineText characters.
std::string_view LineText(std::string_view line, bool first) {
  // The mark goes before the cut, so its three bytes don't count towards kMaxLineText.
  if (first && line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  line = line.substr(0, std::min(line.size(), kMaxLineText));
  const char* const nul = FindByte(line.data(), line.data() + line.size(), '\0');
  if (nul != nullptr) line = line.substr(0, static_cast<std::size_t>(nul - line.data()));
  return line;
}

}  // namespace

const char* TextEnd(const char* begin, const char* end) {
  const char* const found = FindByte(begin, end, kTextEnd);
  return found == nullptr ? end : found;
}

// Returns 0 both at the end and on a failure; only `readError` tells them apart. A source's -5
// sets it to 5, and values too large for an int become the largest int.
std::size_t ReadWindow(const ByteSource& source, char* window, std::size_t windowSize,
                       int& readError) {
  const std::int64_t got = source.read(source.context, window, windowSize);
  if (got <= 0) {
    if (got < 0) {
      readError = got < -std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                         : static_cast<int>(-got);
    }
    return 0;
  }
  // At most windowSize, so it fits a size_t also where that has 32 bits.
  return static_cast<std::size_t>(
      std::min(static_cast<std::uint64_t>(got), std::uint64_t{windowSize}));
}

LineReader::LineReader(std::string_view input)
    : pos_(input.data()),
      end_(TextEnd(input.data(), input.data() + input.size())),
      rawEnd_(input.data() + input.size()),
      size_(input.size()) {}

LineReader::LineReader(const ByteSource& source, char* window, std::size_t windowSize)
    : pos_(window),
      end_(window),
      rawEnd_(window),
      atEnd_(false),
      source_(source),
      window_(window),
      windowSize_(windowSize),
      size_(source.size) {}

std::uint64_t LineReader::Remaining() const {
  if (!SizeKnown()) return ByteSource::kUnknownSize;
  // More bytes than the source announced can be consumed; the unsigned difference would then wrap
  // to a huge number.
  return size_ > consumed_ ? size_ - consumed_ : 0;
}

std::string_view LineReader::Peek(std::size_t bytes) {
  if (window_ != nullptr && consumed_ == 0 && pos_ == window_) {
    // Reads on after the window's bytes until it holds `bytes` or the input
    // ends; the text still ends at the first 0x1A.
    bytes = std::min(bytes, windowSize_);
    auto filled = static_cast<std::size_t>(rawEnd_ - window_);
    bool sourceEnded = atEnd_;
    while (!sourceEnded && filled < bytes) {
      const std::int64_t got =
          source_.read(source_.context, window_ + filled, windowSize_ - filled);
      if (got <= 0) {
        sourceEnded = true;
        if (got < 0) {
          readError_ = got < -std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                              : static_cast<int>(-got);
        }
        break;
      }
      const auto size = static_cast<std::size_t>(
          std::min(static_cast<std::uint64_t>(got), std::uint64_t{windowSize_ - filled}));
      // Equal ends mean no 0x1A so far, so only the new bytes are searched. This must come before
      // rawEnd_ moves, or the test would fail.
      if (end_ == rawEnd_) end_ = TextEnd(end_, end_ + size);
      filled += size;
      rawEnd_ = window_ + filled;
    }
    if (sourceEnded || end_ != rawEnd_) atEnd_ = true;
  }
  return {pos_, std::min(bytes, static_cast<std::size_t>(rawEnd_ - pos_))};
}

bool LineReader::Next(std::string_view& text) {
  const auto available = static_cast<std::size_t>(end_ - pos_);
  const char* const lf = FindByte(pos_, end_, '\n');
  if (lf != nullptr) {
    const auto length = static_cast<std::size_t>(lf - pos_);
    std::string_view line(pos_, length);
    pos_ += length + 1;
    consumed_ += length + 1;
    ++lines_;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    text = LineText(line, lines_ == 1);
    return true;
  }
  // No LF in the window doesn't mean the last line while the source may hold more.
  if (!atEnd_) return NextAcrossWindows(text);
  // A last line that a failed read cut short is no line.
  if (available == 0 || readError_ != 0) return false;
  // Here lines_ is counted up afterwards, so the first line is told by 0, not by 1 as above.
  text = LineText(std::string_view(pos_, available), lines_ == 0);
  pos_ = end_;
  consumed_ += available;
  ++lines_;
  return true;
}

// With "ab" ending one window and "c\r\n" starting the next, `kept` and `length` go from 2 to 4,
// consumed_ rises by 5 and the text is "abc". Bytes beyond head_ count in `length` but aren't
// stored.
bool LineReader::NextAcrossWindows(std::string_view& text) {
  // Keep the line's first bytes and read on to its end; the rest is skipped.
  std::size_t kept = 0;
  std::uint64_t length = 0;
  bool ended = false;
  for (;;) {
    const auto available = static_cast<std::size_t>(end_ - pos_);
    const char* const lf = FindByte(pos_, end_, '\n');
    const std::size_t part = lf == nullptr ? available : static_cast<std::size_t>(lf - pos_);
    const std::size_t copied = std::min(part, sizeof head_ - kept);
    if (copied != 0) std::memcpy(head_ + kept, pos_, copied);
    kept += copied;
    length += part;
    if (lf != nullptr) {
      pos_ += part + 1;
      consumed_ += part + 1;
      ended = true;
      break;
    }
    pos_ = end_;
    consumed_ += part;
    if (!Refill()) break;
  }
  // An LF with nothing before it is an empty line; no LF and no bytes is the end of the input.
  if (readError_ != 0 || (!ended && length == 0)) return false;
  ++lines_;
  std::string_view line(head_, kept);
  // When `length` exceeds `kept`, the last stored byte lies inside the line, so a CR there is no
  // line end.
  if (ended && length == kept && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  text = LineText(line, lines_ == 1);
  return true;
}

bool RefillWindow(const ByteSource& source, char* window, std::size_t windowSize, int& readError,
                  const char*& pos, const char*& end, bool& atEnd) {
  while (!atEnd) {
    const std::size_t size = ReadWindow(source, window, windowSize, readError);
    if (size == 0) {
      atEnd = true;
      break;
    }
    pos = window;
    end = TextEnd(window, window + size);
    if (end != window + size) atEnd = true;
    // A window that begins with 0x1A holds no text; atEnd is set by then, so the loop ends without
    // another read.
    if (pos != end) return true;
  }
  pos = end = window;
  return false;
}

bool LineReader::Refill() {
  return RefillWindow(source_, window_, windowSize_, readError_, pos_, end_, atEnd_);
}

}  // namespace candorix

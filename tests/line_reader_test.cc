// The lines of a text stream: line ends, 0x1A, NUL, the 79-character cut
// and a byte-order mark at the start.
#include "line_reader.h"
#include "find_byte.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace candorix {
namespace {

using namespace std::string_literals;

// Hands out a string in pieces of at most `piece` bytes.
struct Pieces {
  std::string_view rest;
  std::size_t piece;
  static std::int64_t Read(void* context, char* buffer, std::size_t capacity) {
    auto& self = *static_cast<Pieces*>(context);
    const std::size_t n = std::min({capacity, self.piece, self.rest.size()});
    self.rest.copy(buffer, n);
    self.rest.remove_prefix(n);
    return static_cast<std::int64_t>(n);
  }
};

// Every line's text, in order, as the reader hands them out, with the bytes
// after the end of the text left over.
std::vector<std::string> Drain(LineReader& reader, std::string_view input) {
  std::vector<std::string> lines;
  std::string_view text;
  while (reader.Next(text)) lines.emplace_back(text);
  EXPECT_FALSE(reader.Next(text)) << "the reader must stay at its end";
  EXPECT_EQ(reader.LinesRead(), static_cast<std::int64_t>(lines.size()));
  EXPECT_EQ(reader.Remaining(), input.size() - std::min(input.find('\x1a'), input.size()));
  return lines;
}

// The lines of `input` from memory; read as a stream through windows and
// pieces of every small size, and through a large window, they must be the same.
std::vector<std::string> Lines(std::string_view input) {
  LineReader inMemory(input);
  const std::vector<std::string> lines = Drain(inMemory, input);
  for (const std::size_t window : {1u, 2u, 3u, 5u, 79u, 80u, 81u, 4096u}) {
    for (const std::size_t piece : {1u, 3u, 4096u}) {
      Pieces pieces{input, piece};
      std::string buffer(window, '\0');
      LineReader streamed(ByteSource{Pieces::Read, &pieces, input.size()}, buffer.data(), window);
      EXPECT_EQ(Drain(streamed, input), lines) << "window " << window << ", pieces " << piece;
    }
  }
  return lines;
}

std::string Printable(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\0') {
      out += "\\0";
    } else if (c == '\x1a') {
      out += "\\x1a";
    } else {
      out += c;
    }
  }
  return out.size() > 120 ? out.substr(0, 120) + "..." : out;
}

TEST(LineReader, TextStreamRules) {
  const std::string eof = "\x1a";
  const std::string x78(78, 'x');
  const std::string x79(79, 'x');
  const std::string x100(100, 'x');
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    std::string input;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // Empty input has no lines; an empty line is a line.
      {"", {}},
      {"\n", {""}},
      {"\n\n", {"", ""}},
      {"a\nb\n", {"a", "b"}},
      // A last line without a line end is returned like any other.
      {"a\nb", {"a", "b"}},
      {"a", {"a"}},
      // CR LF is one line end; any other CR is text.
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"\r\n", {""}},
      {"a\r\r\nb", {"a\r", "b"}},
      {"a\rb\n", {"a\rb"}},
      {"a\r", {"a\r"}},
      {"\r", {"\r"}},
      {"a\n\rb\n", {"a", "\rb"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      // 0x1A ends the input, also in the middle of a line.
      {"\x1a", {}},
      {eof + "a\n", {}},
      {"a\n" + eof + "b\n", {"a"}},
      {"ab" + eof + "cd\nef\n", {"ab"}},
      {"a\r\x1a\n", {"a\r"}},
      {"a\n\x1a\x1a", {"a"}},
      // A NUL ends its line's text; the rest of that line is skipped.
      {"a\0b\nc\n"s, {"a", "c"}},
      {"\0\0\0"s, {""}},
      {"\0\n\0\n"s, {"", ""}},
      {"ab\0\r\ncd"s, {"ab", "cd"}},
      {"a\0b"s + eof + "c\nd\n", {"a"}},
      {"ab\0"s + x100 + "\nc", {"ab", "c"}},
      {x100 + "\0y\nc"s, {x79, "c"}},
      // Lines are cut to 79 characters and the rest of the line is skipped.
      {x78 + "\nnext\n", {x78, "next"}},
      {x79 + "\nnext\n", {x79, "next"}},
      {x79 + "y\nnext\n", {x79, "next"}},
      {x100 + "\nnext\n", {x79, "next"}},
      {x100 + "\r\nnext\r\n", {x79, "next"}},
      {x100, {x79}},
      {x100 + eof + "z\n", {x79}},
      {x79 + "\r\r\n", {x79}},
      {x78 + "\r\r\n", {x78 + "\r"}},
      {std::string(1 << 20, 'x') + "\nnext", {x79, "next"}},
      // A UTF-8 byte-order mark at the start is no text; anywhere else it is.
      {bom + "ACME\r\nb\r\n", {"ACME", "b"}},
      {bom, {""}},
      {bom + "\n" + bom + "\n", {"", bom}},
      {"a\n" + bom + "b", {"a", bom + "b"}},
      {bom + bom + "a", {bom + "a"}},
      {bom + x100 + "\nnext", {x79, "next"}},
      {bom + x79 + "\r\n", {x79}},
      {"\xEF\xBB" + x79, {"\xEF\xBB" + x79.substr(2)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lines(c.input), c.lines) << Printable(c.input);
  }
}

// The bytes not yet consumed bound the number of further lines.
TEST(LineReader, RemainingCountsUnreadBytes) {
  LineReader reader("ab\r\ncdef\ng");
  std::string_view text;
  EXPECT_EQ(reader.Remaining(), 10u);
  ASSERT_TRUE(reader.Next(text));
  EXPECT_EQ(reader.Remaining(), 6u);
  ASSERT_TRUE(reader.Next(text));
  EXPECT_EQ(reader.Remaining(), 1u);
  ASSERT_TRUE(reader.Next(text));
  EXPECT_EQ(text, "g");
  EXPECT_EQ(reader.Remaining(), 0u);
  EXPECT_FALSE(reader.Next(text));
}

// The word-at-a-time search the WebAssembly module uses against memchr: every
// length up to 40, the byte at every position or nowhere, each start within a
// word, among neighbours that differ from it by one bit or by one.
TEST(FindByteByWords, FindsWhatMemchrFinds) {
  for (const char byte : {'\n', '\0', '\x1A', '\x80', '\xFF'}) {
    const auto target = static_cast<unsigned char>(byte);
    const char near[] = {static_cast<char>(target ^ 1), static_cast<char>(target ^ 0x80),
                         static_cast<char>(target + 1), static_cast<char>(target - 1)};
    for (std::size_t offset = 0; offset < 8; ++offset) {
      for (std::size_t length = 0; length <= 40; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {  // `length`: nowhere
          std::string text(offset + length, 'x');
          for (std::size_t i = 0; i < length; ++i) text[offset + i] = near[i % 4];
          if (at < length) text[offset + at] = byte;
          const char* const begin = text.data() + offset;
          const char* const end = begin + length;
          const void* const expected = length == 0 ? nullptr : std::memchr(begin, target, length);
          EXPECT_EQ(FindByteByWords(begin, end, byte), expected)
              << "byte " << int{target} << " offset " << offset << " length " << length << " at "
              << at;
          EXPECT_EQ(FindByte(begin, end, byte), expected);
        }
      }
    }
  }
}

}  // namespace
}  // namespace candorix

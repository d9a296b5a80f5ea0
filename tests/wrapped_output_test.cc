// WriteWrapped around the width boundaries, compared byte for byte, CR LF
// included.
#include "wrapped_output.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"
#include "text_output.h"

namespace candorix {
namespace {

using test::JoinLines;

// Builds texts of known length, sends each through WriteWrapped and checks the physical lines that
// come back. The small builders make the inputs, and also the expected pieces, so a case shows
// where its cut falls. Wrapped runs the writer on a string that already holds text and returns
// just the added bytes, which the tests compare with a table, with literals or, for a very long
// text, line by line.
std::string Repeat(std::string_view piece, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += piece;
  return text;
}

std::string Chars(std::size_t count, char c = 'x') { return std::string(count, c); }

std::string Cat(std::string_view first, std::string_view second) {
  std::string text(first);
  text += second;
  return text;
}

// `count` copies of "123.4" with one blank between them: 6 * count - 1 characters.
std::string Values(std::size_t count) {
  // The first value stands outside the loop, so a count of 0 gives the same text as 1.
  std::string text = "123.4";
  for (std::size_t i = 1; i < count; ++i) text += " 123.4";
  return text;
}

// Four-character words ab01, ab02, ... from `from` to `to`, one blank apart.
std::string Words(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) {
    if (i != from) text += ' ';
    text += "ab";
    // Two digits hold numbers up to 99. n words take 5 * n - 1 characters, so words 1 to 16 take
    // 79.
    text += static_cast<char>('0' + i / 10);
    text += static_cast<char>('0' + i % 10);
  }
  return text;
}

// The bytes that WriteWrapped appends for `text`, after what was there.
std::string Wrapped(std::string_view text, int width) {
  std::string out = "before";
  TextOutput file(out);
  WriteWrapped(file, text, width);
  // Finish comes before `out` is read.
  file.Finish();
  EXPECT_TRUE(out.starts_with("before"));
  // Drops the six characters of "before".
  return out.substr(6);
}

struct WrapCase {
  const char* name;
  std::string text;
  int width;
  std::vector<std::string> lines;  // physical lines, without their CR LF
};

TEST(WriteWrapped, WidthBoundaries) {
  const std::string path80 = Repeat("abcdefghij", 8);
  // The width counts CR LF, so 82 leaves 80 characters and 132 leaves 130. A longer text is cut
  // before the last space among its first 81 (or 131) characters, and that space opens the next
  // line. A space in first place is no cut point; without another, the cut falls hard after 80 (or
  // 130). So " " plus `path80`, 81 characters, splits into the space with 79 characters, then 1.
  const WrapCase cases[] = {
      {"empty text", "", 82, {""}},
      {"80 characters fit",
       Chars(39) + Cat(" ", Chars(40, 'b')),
       82,
       {Chars(39) + Cat(" ", Chars(40, 'b'))}},
      {"81 characters are cut",
       Chars(40) + Cat(" ", Chars(40, 'b')),
       82,
       {Chars(40), Cat(" ", Chars(40, 'b'))}},
      {"a space as the 81st character is a cut point", Chars(80) + " ", 82, {Chars(80), " "}},
      {"a space as the 82nd is not", Chars(81) + " ", 82, {Chars(80), "x "}},
      {"130 characters fit", Values(21) + " 1234", 132, {Values(21) + " 1234"}},
      {"131 characters: cut before the last space in the first 131",
       Values(22),
       132,
       {Values(21), " 123.4"}},
      {"132 characters", Values(22) + "5", 132, {Values(21), " 123.45"}},
      {"a space as the 131st character", Chars(130) + " y", 132, {Chars(130), " y"}},
      {"continuation lines begin with the space they were cut at",
       Values(50),
       132,
       {Values(21), Cat(" ", Values(21)), Cat(" ", Values(8))}},
      {"a run of spaces across the cut stays with the next line",
       Chars(79) + "   " + Chars(10, 'y'),
       82,
       {Chars(79) + " ", Cat("  ", Chars(10, 'y'))}},
      {"no space: hard cuts after 80, nothing lost",
       Chars(200),
       82,
       {Chars(80), Chars(80), Chars(40)}},
      {"no space, exactly two lines", Chars(160), 82, {Chars(80), Chars(80)}},
      {"no space in a line of numbers", Chars(300), 132, {Chars(130), Chars(130), Chars(40)}},
      {"a space only in front", Cat(" ", Chars(100)), 82, {Cat(" ", Chars(79)), Chars(21)}},
      {"a long path after its keyword",
       Cat("[OTHER]\t\tEULUMDAT file: ", path80),
       82,
       {"[OTHER]\t\tEULUMDAT file:", Cat(" ", path80.substr(0, 79)), path80.substr(79)}},
      {"tabs are not cut points", Repeat("a\t", 40) + "zz", 82, {Repeat("a\t", 40), "zz"}},
      {"a tab after the last space",
       Chars(50) + Cat(" ", Chars(20, 'y')) + "\t" + Chars(20, 'z'),
       82,
       {Chars(50), Cat(" ", Chars(20, 'y')) + "\t" + Chars(20, 'z')}},
      {"keyword, tab and 79 characters of words",
       Cat("[LUMINAIRE]\t", Words(1, 16)),
       82,
       {Cat("[LUMINAIRE]\t", Words(1, 13)), Cat(" ", Words(14, 16))}},
  };
  for (const WrapCase& c : cases) {
    // EXPECT lets the later cases run after a mismatch, and the name tells which one failed.
    EXPECT_EQ(Wrapped(c.text, c.width), JoinLines(c.lines, "\r\n")) << c.name;
  }
}

// Only the line ends are CR LF: a CR, an LF or another control byte of the
// text (TAB aside) is a space.
TEST(WriteWrapped, LineEnds) {
  EXPECT_EQ(Wrapped("ab\ncd", 82), "ab cd\r\n");
  EXPECT_EQ(Wrapped("lamp\r", 82), "lamp \r\n");
  // The CR still counts as text: the line holds one space and isn't empty.
  EXPECT_EQ(Wrapped("\r", 132), " \r\n");
  EXPECT_EQ(Wrapped("\t\x1b\x7f", 132), "\t  \r\n");
}

// A logical line of any length is written completely.
TEST(WriteWrapped, VeryLongLine) {
  const std::string text = Values(20000);  // 119,999 characters
  const std::string bytes = Wrapped(text, 132);
  std::string joined;
  std::size_t start = 0;
  std::size_t lines = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    // Must end the test on failure: npos + 2 wraps round to 1, and the loop would scan the same
    // bytes again.
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - start, 130u);
    // A cut falls between values, so the first line starts with a value and later ones with the
    // space they were cut at.
    EXPECT_EQ(bytes.compare(start, 6, lines == 0 ? "123.4 " : " 123.4"), 0);
    joined.append(bytes, start, end - start);
    start = end + 2;
    ++lines;
  }
  // Holds only if the cuts neither drop nor add a character.
  EXPECT_EQ(joined, text);
  EXPECT_EQ(lines, (20000 + 20) / 21);  // 21 values to a physical line
}

}  // namespace
}  // namespace candorix

// LuminaireData::FormatEulumdat: the exact bytes of a small record, the
// shortest numbers, the records it refuses and the sink.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "candorix/luminaire_data.h"
#include "record_difference.h"
#include "shortest_real.h"
#include "test_support.h"

namespace candorix::test {
namespace {

LuminaireData Worked() {
  LuminaireData r;
  const ReadResult read = r.ParseEulumdat(JoinLines(LdtLines(LdtFixture{})));
  EXPECT_TRUE(read) << read.reason;
  return r;
}

TEST(FormatEulumdat, WritesEveryValueOnItsLine) {
  LuminaireData r = Worked();
  r.lightOutputRatio = 82.5f;
  r.directRatios[9] = 0.1f;
  std::string out = "kept ";
  ASSERT_TRUE(r.FormatEulumdat(out));
  // The fixture's own lines, each already the shortest text of its value
  // (the colour lines as the file has them, "3000K"), but for the two
  // values changed above.
  std::vector<std::string> lines = LdtLines(LdtFixture{});
  ASSERT_EQ(lines[29], "3000K");
  lines[22] = "82.5";         // line 23
  lines[26 + 6 + 9] = "0.1";  // the tenth direct ratio
  EXPECT_EQ(out, "kept " + JoinLines(lines, "\r\n"));
}

TEST(FormatEulumdat, NumbersAreTheShortestTextThatReadsBack) {
  struct Case {
    float value;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0.0f, "0"},
      {-0.0f, "-0"},
      {0.1f, "0.1"},
      {-2.5f, "-2.5"},
      {1000.0f, "1000"},
      {123456789.0f, "123456790"},
      {1e10f, "10000000000"},
      {1e20f, "100000000000000000000"},
      {1e21f, "1e21"},
      {1.5e-6f, "0.0000015"},
      {0.001f, "0.001"},
      {1e-7f, "1e-7"},
      {0.00012345f, "0.00012345"},
      {std::numeric_limits<float>::max(), "3.4028235e38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::numeric_limits<float>::min(), "1.1754944e-38"},
      {16777217.0f, "16777216"},
      // 7.038531e-26, a digit shorter, reads through a double as the next float.
      {0x1.5c87fap-84f, "7.0385307e-26"},
      {std::numeric_limits<float>::infinity(), "1e39"},
      {-std::numeric_limits<float>::infinity(), "-1e39"},
  };
  for (const Case& c : cases) {
    std::string text;
    AppendShortestFloat(text, c.value);
    EXPECT_EQ(text, c.text);
  }
}

// Records whose EULUMDAT text would read back as another record.
TEST(FormatEulumdat, RefusesWhatWouldNotReadBack) {
  const std::vector<std::pair<const char*, void (*)(LuminaireData&)>> cases = {
      {"a NaN intensity", [](LuminaireData& r) { r.intensities[1] = std::nanf(""); }},
      {"a NaN ratio", [](LuminaireData& r) { r.directRatios[3] = std::nanf(""); }},
      {"a NaN colour", [](LuminaireData& r) { r.lampSets[0].colourRendering = std::nanf(""); }},
      {"a line end", [](LuminaireData& r) { r.luminaireName = "two\nlines"; }},
      {"a NUL", [](LuminaireData& r) { r.fileName = std::string("a\0b", 3); }},
      {"an end of text", [](LuminaireData& r) { r.dateUser = "a\x1a"; }},
      {"80 characters", [](LuminaireData& r) { r.companyId.assign(80, 'c'); }},
      {"a lamp type after blanks", [](LuminaireData& r) { r.lampSets[0].lampType = " LED"; }},
      {"counts that don't match", [](LuminaireData& r) { r.gammaCount = 4; }},
      {"symmetry 5", [](LuminaireData& r) { r.symmetry = 5; }},
      // The reader would take these for an LM-63 file.
      {"a company IESNA", [](LuminaireData& r) { r.companyId = "IESNA lights"; }},
      {"a TILT= line", [](LuminaireData& r) { r.dateUser = "TILT=NONE"; }},
      {"a byte-order mark", [](LuminaireData& r) { r.companyId = "\xEF\xBB\xBFMaker"; }},
  };
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    LuminaireData r = Worked();
    change(r);
    std::string out = "kept";
    EXPECT_FALSE(r.FormatEulumdat(out));
    EXPECT_EQ(out, "kept");
  }
  // A colour number its text does not give is written as the number.
  {
    LuminaireData r = Worked();
    r.lampSets[0].colourRendering = 90.0f;
    std::string out;
    ASSERT_TRUE(r.FormatEulumdat(out));
    LuminaireData back;
    ASSERT_TRUE(back.ParseEulumdat(out));
    EXPECT_EQ(back.lampSets[0].colourRendering, 90.0f);
    EXPECT_EQ(back.lampSets[0].colourRenderingText, "90");
  }
  // 79 characters, a TAB inside and an infinity do read back.
  LuminaireData r = Worked();
  r.companyId.assign(79, 'c');
  r.luminaireName = "a\tb";
  r.intensities[0] = std::numeric_limits<float>::infinity();
  std::string out;
  ASSERT_TRUE(r.FormatEulumdat(out));
  LuminaireData back;
  ASSERT_TRUE(back.ParseEulumdat(out));
  EXPECT_EQ(RecordDifference(back, r), "");
}

// A control byte of a text but TAB is written as a space: no text adds or
// breaks a line for a reader that ends one at a CR, every later value on
// its own line.
TEST(FormatEulumdat, ControlBytesOfATextAreSpaces) {
  struct Case {
    const char* name;
    void (*change)(LuminaireData&);
    std::string line;  // the text's line as written
    int at;            // its index among the file's lines
  };
  const std::vector<Case> cases = {
      {"a CR inside", [](LuminaireData& r) { r.companyId = "A\rB"; }, "A B", 0},
      {"CRs at the end", [](LuminaireData& r) { r.luminaireName = "a\rb\r\r"; }, "a b  ", 8},
      {"an escape", [](LuminaireData& r) { r.reportNumber = "X\x1b[31mY"; }, "X [31mY", 7},
      {"VT, FF, FS and DEL", [](LuminaireData& r) { r.dateUser = "a\x0b\x0c\x1c\x7f"; }, "a    ",
       11},
      {"a lamp type", [](LuminaireData& r) { r.lampSets[0].lampType = "L\rED"; }, "L ED", 27},
      {"a colour text", [](LuminaireData& r) { r.lampSets[0].colourAppearanceText = "3000\rK"; },
       "3000 K", 29},
      {"a TAB stays", [](LuminaireData& r) { r.fileName = "a\tb"; }, "a\tb", 10},
  };
  const std::vector<std::string> plain = LdtLines(LdtFixture{});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LuminaireData r = Worked();
    c.change(r);
    std::string out;
    ASSERT_TRUE(r.FormatEulumdat(out));
    std::vector<std::string> lines = plain;
    lines[static_cast<std::size_t>(c.at)] = c.line;
    EXPECT_EQ(out, JoinLines(lines, "\r\n"));
    for (const char ch : out) {
      const auto byte = static_cast<unsigned char>(ch);
      EXPECT_FALSE((byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') || byte == 0x7F);
    }
    for (std::size_t at = out.find('\r'); at != std::string::npos; at = out.find('\r', at + 1)) {
      EXPECT_EQ(out.substr(at, 2), "\r\n");
    }
    LuminaireData back;
    EXPECT_TRUE(back.ParseEulumdat(out));
  }
}

TEST(FormatEulumdat, TheSinkGetsTheSameBytes) {
  LuminaireData r = Worked();
  std::string expected;
  ASSERT_TRUE(r.FormatEulumdat(expected));
  struct Collect {
    std::string bytes;
    bool fail = false;
    static bool Write(void* context, const char* data, std::size_t size) {
      auto& self = *static_cast<Collect*>(context);
      self.bytes.append(data, size);
      return !self.fail;
    }
  } collect;
  ASSERT_TRUE(r.FormatEulumdat(ByteSink{Collect::Write, &collect}));
  EXPECT_EQ(collect.bytes, expected);
  collect.fail = true;
  EXPECT_FALSE(r.FormatEulumdat(ByteSink{Collect::Write, &collect}));
  EXPECT_FALSE(r.FormatEulumdat(ByteSink{}));
}

// An LM-63 file's record goes through EULUMDAT unchanged.
TEST(FormatEulumdat, AnLm63RecordReadsBack) {
  const std::string ies =
      "IESNA:LM-63-2002\r\n[MANUFAC] M\r\n[LAMP] L\r\nTILT=NONE\r\n"
      "1 -1 0.4597 3 3 1 2 -0.3 -0.3 0\r\n1 1 60.5\r\n0 22.5 90\r\n90 180 270\r\n"
      "1 2 3 4 5 6 7 8 9.1\r\n";
  LuminaireData r;
  const ReadResult read = r.ParseLm63(ies);
  ASSERT_TRUE(read) << read.reason;
  std::string out;
  ASSERT_TRUE(r.FormatEulumdat(out));
  LuminaireData back;
  ASSERT_TRUE(back.ParseEulumdat(out));
  EXPECT_EQ(RecordDifference(back, r), "");
}

}  // namespace
}  // namespace candorix::test

// LuminaireData::WriteIes: whole files compared byte for byte, CR LF included,
// for records read from small EULUMDAT fixtures (or changed after reading),
// and the failures it must report.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/luminaire_data.h"
#include "test_support.h"

namespace candorix {
namespace {

using test::JoinLines;
using test::LdtFixture;
using test::LdtLines;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

LuminaireData Read(const LdtFixture& fixture) {
  TempDir dir;
  const std::string path = dir / "lamp.ldt";
  WriteFile(path, JoinLines(LdtLines(fixture)));
  LuminaireData record;
  EXPECT_TRUE(record.ReadEulumdat(path));
  return record;
}

// A sink that keeps what it is given, up to `limit` bytes in all.
struct Collected {
  std::string bytes;
  std::size_t pieces = 0;
  std::size_t largest = 0;
  std::size_t limit = SIZE_MAX;
  static bool Write(void* context, const char* data, std::size_t size) {
    auto& self = *static_cast<Collected*>(context);
    if (size == 0 || size > self.limit - self.bytes.size()) return false;
    self.bytes.append(data, size);
    ++self.pieces;
    self.largest = std::max(self.largest, size);
    return true;
  }
  ByteSink Sink() { return ByteSink{Write, this}; }
};

// The bytes WriteIes writes for lamp set `index`, quoting `source`; FormatIes
// must append exactly the same.
std::string Written(const LuminaireData& record, int index = 0,
                    std::string_view source = "lamp.ldt") {
  TempDir dir;
  const std::string path = dir / "lamp.ies";
  EXPECT_TRUE(record.WriteIes(path, source, index));
  std::string formatted = "before";
  EXPECT_TRUE(record.FormatIes(formatted, source, index));
  const std::string written = ReadFile(path);
  EXPECT_EQ(formatted, "before" + written);
  Collected collected;
  EXPECT_TRUE(record.FormatIes(collected.Sink(), source, index));
  EXPECT_EQ(collected.bytes, written);
  return written;
}

std::string Ies(const std::vector<std::string>& lines) { return JoinLines(lines, "\r\n"); }

// The first line and the keyword lines of a record read from LdtFixture.
std::vector<std::string> Header(const std::string& lampType = "LED 10W",
                                const std::string& source = "lamp.ldt") {
  return {"IESNA:LM-63-1995",
          "[TEST]\t\tR-100",
          "[MANUFAC]\tCandorix test company",
          "[LUMCAT]\tTL-1",
          "[LUMINAIRE]\tTest luminaire",
          "[LAMP]\t\t" + lampType,
          "[DATE]\t\t2026-12-22",
          "[OTHER]\t\tEULUMDAT file: " + source};
}

std::vector<std::string> Concat(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// "a.0 (a+1).0 ... b.0".
std::string Range(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) {
    if (i != from) text += ' ';
    text += std::to_string(i) + ".0";
  }
  return text;
}

std::vector<std::string> Numbers(int from, int to) {
  std::vector<std::string> values;
  for (int i = from; i <= to; ++i) values.push_back(std::to_string(i));
  return values;
}

TEST(WriteIes, WorkedFile) {
  EXPECT_EQ(Written(Read(LdtFixture{})),
            Ies(Concat(Header(), {"TILT=NONE", "1 1000.0 1.000 3 1 1 2 0.10 0.00 0.00",
                                  "1.0 1 10.0", "0.0 45.0 90.0", "0.0", "100.0 50.0 0.0"})));
}

// Each stored row holds its plane's angle and that angle plus 0.5 (at gamma
// 0 and 90), so every candela line shows which stored plane it came from.
std::vector<std::string> Row(int angle) {
  return {std::to_string(angle), std::to_string(angle) + ".5"};
}
std::string Line(int angle) { return std::to_string(angle) + ".0 " + std::to_string(angle) + ".5"; }

struct SymmetryCase {
  const char* name;
  int symmetry;
  int cPlanes;                     // C-angles 0, 360 / cPlanes, ...
  std::vector<int> storedPlanes;   // the angle of each stored row, in file order
  std::string horizontalCount;     // on line 11
  std::string horizontalAngles;    // line 14
  std::vector<int> candelaPlanes;  // whose row each candela line carries
};

TEST(WriteIes, EverySymmetry) {
  const SymmetryCase cases[] = {
      {"no symmetry: closed at 360 with plane 0 again",
       0,
       4,
       {0, 90, 180, 270},
       "5",
       "0.0 90.0 180.0 270.0 360.0",
       {0, 90, 180, 270, 0}},
      {"about the vertical axis", 1, 4, {0}, "1", "0.0", {0}},
      {"to the C0-C180 plane", 2, 4, {0, 90, 180}, "3", "0.0 90.0 180.0", {0, 90, 180}},
      {"to the C90-C270 plane: the full circle",
       3,
       4,
       {270, 0, 90},
       "5",
       "0.0 90.0 180.0 270.0 360.0",
       {0, 90, 0, 270, 0}},
      {"to the C90-C270 plane, eight planes",
       3,
       8,
       {270, 315, 0, 45, 90},
       "9",
       "0.0 45.0 90.0 135.0 180.0 225.0 270.0 315.0 360.0",
       {0, 45, 90, 45, 0, 315, 270, 315, 0}},
      {"to both planes",
       4,
       24,
       {0, 15, 30, 45, 60, 75, 90},
       "7",
       "0.0 15.0 30.0 45.0 60.0 75.0 90.0",
       {0, 15, 30, 45, 60, 75, 90}},
  };
  for (const SymmetryCase& c : cases) {
    LdtFixture fixture;
    fixture.symmetry = c.symmetry;
    fixture.cAngles.clear();
    for (int i = 0; i < c.cPlanes; ++i)
      fixture.cAngles.push_back(std::to_string(360 / c.cPlanes * i));
    fixture.gammaAngles = {"0", "90"};
    fixture.intensities.clear();
    for (const int angle : c.storedPlanes) fixture.intensities.push_back(Row(angle));
    std::vector<std::string> expected = Concat(
        Header(), {"TILT=NONE", "1 1000.0 1.000 2 " + c.horizontalCount + " 1 2 0.10 0.00 0.00",
                   "1.0 1 10.0", "0.0 90.0", c.horizontalAngles});
    for (const int angle : c.candelaPlanes) expected.push_back(Line(angle));
    EXPECT_EQ(Written(Read(fixture)), Ies(expected)) << c.name;
  }
}

// Only a record with several lamp sets names the lamp set, by its index.
TEST(WriteIes, SeveralLampSets) {
  LdtFixture fixture;
  fixture.lampSets = {{"1", "LED A", "1000", "3000K", "80", "10"},
                      {"2", "LED B", "900", "4000K", "90", "20.5"},
                      {"3", "T5 14W", "3600", "830", "1B", "58"}};
  const LuminaireData record = Read(fixture);
  const struct {
    int index;
    std::string lampType, line11, line12;
  } cases[] = {
      {0, "LED A", "1 1000.0 1.000", "1.0 1 10.0"},
      {1, "LED B", "2 450.0 0.900", "1.0 1 20.5"},
      {2, "T5 14W", "3 1200.0 3.600", "1.0 1 58.0"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> expected =
        Concat(Header(c.lampType), {"[OTHER]\t\tLamp set #" + std::to_string(c.index), "TILT=NONE",
                                    c.line11 + " 3 1 1 2 0.10 0.00 0.00", c.line12, "0.0 45.0 90.0",
                                    "0.0", "100.0 50.0 0.0"});
    EXPECT_EQ(Written(record, c.index), Ies(expected)) << "lamp set " << c.index;
  }
}

// Lines 11 and 12: lamps, lumens per lamp, the multiplier in its grouping,
// the luminous opening and the watts.
TEST(WriteIes, NumericHeaderLines) {
  const struct {
    std::int32_t lampCount;
    float totalFlux, intensityFactor, wattage;
    std::int32_t areaLength, areaWidth;
    std::string line11, line12;
  } cases[] = {
      {2, 900, 1, 10, 100, 0, "2 450.0 0.900 3 1 1 2 0.10 0.00 0.00", "1.0 1 10.0"},
      // (1 * 7) * (118.5 / 7) * 0.001 lies just below 0.1185: 0.118 would be
      // 0.4 % low, so it takes four decimals.
      {7, 118.5f, 1, 10, 100, 0, "7 16.9 0.1185 3 1 1 2 0.10 0.00 0.00", "1.0 1 10.0"},
      {8, 1450, 1, 10, 100, 0, "8 181.3 1.450 3 1 1 2 0.10 0.00 0.00", "1.0 1 10.0"},
      {1, 1000, 1.5f, 10, 100, 0, "1 1000.0 1.500 3 1 1 2 0.10 0.00 0.00", "1.0 1 10.0"},
      {1, 1000, 1, 58, 600, 150, "1 1000.0 1.000 3 1 1 2 0.60 0.15 0.00", "1.0 1 58.0"},
      {1, 1000, 1, 0.25f, 105, 995, "1 1000.0 1.000 3 1 1 2 0.11 1.00 0.00", "1.0 1 0.3"},
      {1, 1000, 1, -0.04f, INT32_MAX, INT32_MIN,
       "1 1000.0 1.000 3 1 1 2 2147483.65 -2147483.65 0.00", "1.0 1 -0.0"},
      // Absolute photometry: a negative lamp count.
      {-1, 1000, 1, 10, 100, 0, "-1 -1000.0 1.000 3 1 1 2 0.10 0.00 0.00", "1.0 1 10.0"},
      // No lamps: written as one lamp that gives the set's whole flux.
      {0, 1000, 1, 10, 100, 0, "1 1000.0 1.000 3 1 1 2 0.10 0.00 0.00", "1.0 1 10.0"},
      {0, -1000, 1, 10, 100, 0, "1 -1000.0 -1.000 3 1 1 2 0.10 0.00 0.00", "1.0 1 10.0"},
      {0, 1500, 0.8f, 10, 100, 0, "1 1500.0 1.200 3 1 1 2 0.10 0.00 0.00", "1.0 1 10.0"},
      {0, 0, 1, 10, 100, 0, "1 0.0 0.000 3 1 1 2 0.10 0.00 0.00", "1.0 1 10.0"},
      // The multiplier keeps three decimals within 0.05 % (1.000 for 1.0004),
      // else takes the fewest within 0.005 %: 0.9995 (1.000 is 0.05003 % off),
      // 0.0004 rather than 0.000, 0.0123 rather than 0.012, 0.01234.
      {1, 1000.4f, 1, 10, 100, 0, "1 1000.4 1.000 3 1 1 2 0.10 0.00 0.00", "1.0 1 10.0"},
      {1, 999.5f, 1, 10, 100, 0, "1 999.5 0.9995 3 1 1 2 0.10 0.00 0.00", "1.0 1 10.0"},
      {1, 0.4f, 1, 10, 100, 0, "1 0.4 0.0004 3 1 1 2 0.10 0.00 0.00", "1.0 1 10.0"},
      {1, 12.3f, 1, 10, 100, 0, "1 12.3 0.0123 3 1 1 2 0.10 0.00 0.00", "1.0 1 10.0"},
      {1, 12.34f, 1, 10, 100, 0, "1 12.3 0.01234 3 1 1 2 0.10 0.00 0.00", "1.0 1 10.0"},
      {-2, 12.3f, -1, 10, 100, 0, "-2 -6.2 -0.0123 3 1 1 2 0.10 0.00 0.00", "1.0 1 10.0"},
      {0, 1e-30f, 1, 10, 100, 0, "1 0.0 0.000000000000000000000000000000001 3 1 1 2 0.10 0.00 0.00",
       "1.0 1 10.0"},
      // Huge values are written completely; line 11 is then cut before the
      // last blank within 130 characters, like the lines of numbers.
      {1, FLT_MAX, FLT_MAX, FLT_MAX, 100, 0,
       "1 340282346638528860000000000000000000000.0 "
       "115792075433823900000000000000000000000000000000000000000000000000000000000.000"
       " 3 1 1\r\n 2 0.10 0.00 0.00",
       "1.0 1 340282346638528860000000000000000000000.0"},
  };
  LuminaireData record = Read(LdtFixture{});
  for (const auto& c : cases) {
    record.lampSets[0].lampCount = c.lampCount;
    record.lampSets[0].totalFlux = c.totalFlux;
    record.lampSets[0].wattage = c.wattage;
    record.intensityFactor = c.intensityFactor;
    record.areaLength = c.areaLength;
    record.areaWidth = c.areaWidth;
    EXPECT_EQ(Written(record), Ies(Concat(Header(), {"TILT=NONE", c.line11, c.line12,
                                                     "0.0 45.0 90.0", "0.0", "100.0 50.0 0.0"})))
        << c.line11;
  }
}

// Values beyond the float range, which the reader holds as infinities, are
// written as the largest float of their sign; so is what they make of the
// counts line, whether or not the lamp set has lamps.
TEST(WriteIes, ValuesBeyondTheFloatRange) {
  const std::string largest = "340282346638528860000000000000000000000.0";
  const std::string line11 =
      "1 " + largest +
      " 115792075433823900000000000000000000000000000000000000000000000000000000000.000"
      " 3 1 1\r\n 2 0.10 0.00 0.00";
  for (const char* lamps : {"1", "0"}) {
    LdtFixture fixture;
    fixture.lampSets = {{lamps, "LED", "1e39", "0", "0", "1e40"}};
    fixture.intensityFactor = "1e39";
    fixture.intensities = {{"1e39", "-1d39", "0"}};
    EXPECT_EQ(Written(Read(fixture)),
              Ies(Concat(Header("LED"), {"TILT=NONE", line11, "1.0 1 " + largest, "0.0 45.0 90.0",
                                         "0.0", largest + " -" + largest + " 0.0"})))
        << lamps << " lamps";
  }
  // No lamps, an infinite flux and a factor of 0: a multiplier of 0.
  LdtFixture fixture;
  fixture.lampSets = {{"0", "LED", "-1e39", "0", "0", "10"}};
  fixture.intensityFactor = "0";
  EXPECT_EQ(
      Written(Read(fixture)),
      Ies(Concat(Header("LED"), {"TILT=NONE", "1 -" + largest + " 0.000 3 1 1 2 0.10 0.00 0.00",
                                 "1.0 1 10.0", "0.0 45.0 90.0", "0.0", "100.0 50.0 0.0"})));
}

// 181 gamma angles, 0 to 180: lines of numbers are cut before the last blank
// within 131 characters, and continuation lines begin with that blank.
TEST(WriteIes, LongLinesOfNumbersWrap) {
  LdtFixture fixture;
  fixture.gammaAngles = Numbers(0, 180);
  fixture.intensities = {Numbers(0, 180)};
  const std::vector<std::string> wrapped = {Range(0, 27),          // 129 characters
                                            " " + Range(28, 53),   // 130
                                            " " + Range(54, 79),   // 130
                                            " " + Range(80, 104),  // 130
                                            " " + Range(105, 125), " " + Range(126, 146),
                                            " " + Range(147, 167), " " + Range(168, 180)};
  std::vector<std::string> expected =
      Concat(Header(), {"TILT=NONE", "1 1000.0 1.000 181 1 1 2 0.10 0.00 0.00", "1.0 1 10.0"});
  expected = Concat(expected, wrapped);
  expected.push_back("0.0");
  expected = Concat(expected, wrapped);
  EXPECT_EQ(Written(Read(fixture)), Ies(expected));
}

// A text's own control bytes never end or start a line: CR, LF and every
// other control byte but TAB are written as spaces, wherever the text is cut.
// A control character in the source path is written as its escape.
TEST(WriteIes, ControlBytesInTextsAreSpaces) {
  struct Case {
    std::string text;
    std::string line;  // [LUMINAIRE] and what follows it, up to the next keyword
  };
  const std::string n68(68, 'n');
  const Case cases[] = {
      {"ACME\rTILT=INCLUDE\r1\r\x1b[31mRED", "[LUMINAIRE]\tACME TILT=INCLUDE 1  [31mRED"},
      {"Linea\r", "[LUMINAIRE]\tLinea "},
      {"\r", "[LUMINAIRE]\t "},
      {"a\nTILT=NONE", "[LUMINAIRE]\ta TILT=NONE"},
      {"a\r\nb", "[LUMINAIRE]\ta  b"},
      {"tab\tkept", "[LUMINAIRE]\ttab\tkept"},
      {"\x01\x08\x0b\x0c\x1f\x7f|\x80\xc3\xa9", "[LUMINAIRE]\t      |\x80\xc3\xa9"},
      // Cut hard in front of a control byte, or with one just after the cut.
      {n68 + "\rTILT=INCLUDE", "[LUMINAIRE]\t" + n68 + "\r\n TILT=INCLUDE"},
      {n68 + "xx\nTILT", "[LUMINAIRE]\t" + n68 + "\r\nxx TILT"},
  };
  for (const Case& c : cases) {
    LuminaireData record = Read(LdtFixture{});
    record.luminaireName = c.text;
    const std::string written = Written(record);
    const std::size_t start = written.find("[LUMINAIRE]");
    const std::size_t end = written.find("\r\n[LAMP]");
    ASSERT_NE(end, std::string::npos) << c.text;
    EXPECT_EQ(written.substr(start, end - start), c.line) << c.text;
  }
  // Every text field, and the path as its escapes.
  LuminaireData record = Read(LdtFixture{});
  record.reportNumber = "R\r1";
  record.companyId = "C\n2";
  record.luminaireNumber =
      "L\x1b"
      "3";
  record.lampSets[0].lampType =
      "T\x7f"
      "4";
  record.dateUser = "\r";
  record.intensities = {FLT_MAX, -0.0f, -0.04f};
  std::vector<std::string> expected = Header("T 4", "in\\nlamp.ldt");
  expected[1] = "[TEST]\t\tR 1";
  expected[2] = "[MANUFAC]\tC 2";
  expected[3] = "[LUMCAT]\tL 3";
  expected[6] = "[DATE]\t\t ";
  expected = Concat(expected,
                    {"TILT=NONE", "1 1000.0 1.000 3 1 1 2 0.10 0.00 0.00", "1.0 1 10.0",
                     "0.0 45.0 90.0", "0.0", "340282346638528860000000000000000000000.0 0.0 -0.0"});
  EXPECT_EQ(Written(record, 0, "in\nlamp.ldt"), Ies(expected));
}

// A long word is cut hard, as is a long path without a blank.
TEST(WriteIes, TextAsStored) {
  // 79 characters without a blank, and a 90-character path without one.
  const std::string name = std::string(40, 'N') + std::string(39, 'n');
  const std::string path = "/" + std::string(89, 'p');
  LuminaireData record = Read(LdtFixture{});
  record.luminaireName = name;
  std::vector<std::string> expected = Header();
  expected[4] = "[LUMINAIRE]\t" + name.substr(0, 68);
  expected.insert(expected.begin() + 5, name.substr(68));
  expected.back() = "[OTHER]\t\tEULUMDAT file:";
  expected = Concat(expected, {" " + path.substr(0, 79), path.substr(79), "TILT=NONE",
                               "1 1000.0 1.000 3 1 1 2 0.10 0.00 0.00", "1.0 1 10.0",
                               "0.0 45.0 90.0", "0.0", "100.0 50.0 0.0"});
  EXPECT_EQ(Written(record, 0, path), Ies(expected));
}

TEST(WriteIes, ReplacesAnExistingFile) {
  TempDir dir;
  const std::string path = dir / "lamp.ies";
  WriteFile(path, std::string(100000, 'j'));
  ASSERT_TRUE(Read(LdtFixture{}).WriteIes(path, "lamp.ldt", 0));
  EXPECT_EQ(ReadFile(path), Written(Read(LdtFixture{})));
}

// WriteIes keeps the command line's promises about paths: it never writes
// over the input it quotes, by any name, and a path holding a NUL byte,
// which the system would cut short there and so take for another file, is
// refused, leaving every file as it was.
TEST(WriteIes, PathsRefusedAsTheCommandLineRefusesThem) {
  const std::string input = JoinLines(LdtLines(LdtFixture{}));
  const LuminaireData record = Read(LdtFixture{});
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string output;  // relative to the directory
    std::string source;
    bool written;
  };
  const Case cases[] = {
      {"the input", "in.ldt", "in.ldt", false},
      {"the input by another spelling", "sub/../in.ldt", "./in.ldt", false},
      {"a NUL in the output path", "a.ies\0.txt"s, "in.ldt", false},
      {"a NUL before a directory", "sub\0zzz/../y.ies"s, "in.ldt", false},
      {"a NUL in the source path", "a.ies", "in.ldt\0x"s, false},
      {"a source that is no file", "a.ies", "elsewhere.ldt", true},
      {"another name", "a.ies", "in.ldt", true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "in.ldt", input);
    std::filesystem::create_directory(test::Utf8Path(dir / "sub"));
    EXPECT_EQ(record.WriteIes(dir / c.output, dir / c.source, 0), c.written) << c.what;
    EXPECT_EQ(ReadFile(dir / "in.ldt"), input) << c.what;
    std::vector<std::string> expected = {"in.ldt", "sub"};
    if (c.written) expected.insert(expected.begin(), "a.ies");
    EXPECT_EQ(dir.Entries(), expected) << c.what;
    EXPECT_TRUE(std::filesystem::is_empty(test::Utf8Path(dir / "sub"))) << c.what;
  }
}

TEST(ReadEulumdat, APathWithANulIsRefused) {
  TempDir dir;
  WriteFile(dir / "in.ldt", JoinLines(LdtLines(LdtFixture{})));
  LuminaireData record;
  const ReadResult result = record.ReadEulumdat(dir / "in.ldt" + std::string("\0.txt", 5));
  EXPECT_EQ(result.error, ReadError::kSystem);
  EXPECT_EQ(result.reason, "a NUL byte in the path");
  EXPECT_NE(result.systemError, 0);
}

// Symmetry 0 with 360 C-planes and 721 gamma angles: about 1.8 MB, more than
// any single buffer holds.
[[maybe_unused]] LuminaireData BigRecord() {
  LuminaireData record = Read(LdtFixture{});
  record.symmetry = 0;
  record.cPlaneCount = record.storedPlaneCount = 360;
  record.gammaCount = 721;
  record.cAngles.clear();
  for (int i = 0; i < 360; ++i) record.cAngles.push_back(static_cast<float>(i));
  record.gammaAngles.clear();
  for (int i = 0; i < 721; ++i) record.gammaAngles.push_back(static_cast<float>(i) * 0.25f);
  record.intensities.assign(360 * 721, 1234.5f);
  return record;
}

// FormatIes appends to whatever the string holds, however much room it has
// beyond that: none, a little less or a little more than the file needs, or
// plenty; also when long texts make the file far larger than the room it
// sets aside for one, so that the text reaches the end of the room.
TEST(FormatIes, AppendsWhateverRoomTheStringHas) {
  LuminaireData longTexts = Read(LdtFixture{});
  longTexts.luminaireName.assign(40000, 'n');
  longTexts.lampSets[0].lampType.assign(30000, 't');
  for (const LuminaireData& record : {Read(LdtFixture{}), BigRecord(), longTexts}) {
    const std::string file = Written(record);
    for (const std::size_t before : {std::size_t{0}, std::size_t{100}, std::size_t{70000}}) {
      for (const std::size_t room :
           {std::size_t{0}, file.size() - 100, file.size(), file.size() + 100, 3 * file.size()}) {
        std::string out(before, 'x');
        out.reserve(before + room);
        ASSERT_TRUE(record.FormatIes(out, "lamp.ldt", 0));
        EXPECT_EQ(out.size(), before + file.size()) << before << " " << room;
        EXPECT_TRUE(out.starts_with(std::string(before, 'x')) && out.ends_with(file))
            << before << " " << room;
      }
    }
  }
}

// A large file reaches a sink in pieces of at most 64 KiB, and not many more
// of them than that needs; a sink that refuses a piece ends the formatting
// with false.
TEST(FormatIes, SinkInPieces) {
  const LuminaireData record = BigRecord();
  const std::string whole = Written(record);
  Collected collected;
  ASSERT_TRUE(record.FormatIes(collected.Sink(), "lamp.ldt", 0));
  EXPECT_EQ(collected.bytes, whole);
  constexpr std::size_t kPiece = std::size_t{64} << 10;
  EXPECT_LE(collected.largest, kPiece);
  EXPECT_GE(collected.pieces, (whole.size() + kPiece - 1) / kPiece);
  EXPECT_LE(collected.pieces, whole.size() / (kPiece * 3 / 4) + 1);
  for (const std::size_t limit : {std::size_t{0}, std::size_t{1} << 20, whole.size() - 1}) {
    Collected refusing;
    refusing.limit = limit;
    EXPECT_FALSE(record.FormatIes(refusing.Sink(), "lamp.ldt", 0)) << limit;
  }
  EXPECT_FALSE(record.FormatIes(ByteSink{}, "lamp.ldt", 0));
}

TEST(WriteIes, FailedWritesAreReported) {
#ifdef _WIN32
  GTEST_SKIP() << "needs /dev/full, which Windows lacks";
#else
  EXPECT_FALSE(Read(LdtFixture{}).WriteIes("/dev/full", "lamp.ldt", 0));  // fails when closed
  EXPECT_FALSE(BigRecord().WriteIes("/dev/full", "lamp.ldt", 0));         // fails on the way
#endif
}

// The file may grow only to a limit (RLIMIT_FSIZE in a child process, with
// SIGXFSZ ignored, so writes beyond it fail with EFBIG, also as root).
// Wherever the limit cuts, WriteIes returns false and leaves no file.
TEST(WriteIes, FileSizeLimit) {
#ifdef _WIN32
  GTEST_SKIP() << "needs fork and RLIMIT_FSIZE, which Windows lacks";
#else
  const LuminaireData record = BigRecord();
  const std::string full = Written(record);
  ASSERT_GT(full.size(), std::size_t{1} << 20);
  const std::size_t limits[] = {
      0, 1, 4095, std::size_t{1} << 20, full.size() / 2, full.size() - 1, full.size()};
  for (const std::size_t limit : limits) {
    TempDir dir;
    const std::string path = dir / "lamp.ies";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
      (void)::signal(SIGXFSZ, SIG_IGN);
      if (::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(2);
      ::_exit(record.WriteIes(path, "lamp.ldt", 0) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "limit " << limit;
    const bool complete = limit >= full.size();
    EXPECT_EQ(WEXITSTATUS(status), complete ? 0 : 1) << "limit " << limit;
    EXPECT_EQ(dir.Entries(),
              complete ? std::vector<std::string>{"lamp.ies"} : std::vector<std::string>{})
        << "limit " << limit;
    if (complete) {
      EXPECT_EQ(ReadFile(path), full);
    }
  }
#endif
}

TEST(WriteIes, OutputThatCannotBeOpened) {
  const LuminaireData record = Read(LdtFixture{});
  TempDir dir;
  std::filesystem::create_directory(dir / "lamp.ies");
  EXPECT_FALSE(record.WriteIes(dir / "lamp.ies", "lamp.ldt", 0));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "lamp.ies"));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "lamp.ies"));

  EXPECT_FALSE(record.WriteIes(dir / "missing/lamp.ies", "lamp.ldt", 0));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"lamp.ies"});
}

// Records that no read gives: FormatIes refuses them, leaves the text as it
// was and touches no memory outside the record (the sanitizer build checks).
TEST(FormatIes, MalformedRecords) {
  using Change = void (*)(LuminaireData&, std::int32_t&);
  struct Case {
    const char* name;
    Change change;
  };
  const Case cases[] = {
      {"index -1", [](LuminaireData&, std::int32_t& i) { i = -1; }},
      {"index n", [](LuminaireData& r, std::int32_t& i) { i = r.lampSetCount; }},
      {"lowest index", [](LuminaireData&, std::int32_t& i) { i = INT32_MIN; }},
      {"more lamp sets than entries", [](LuminaireData& r, std::int32_t&) { r.lampSetCount = 2; }},
      {"fewer lamp sets than entries",
       [](LuminaireData& r, std::int32_t&) { r.lampSets.resize(2); }},
      {"no lamp set", [](LuminaireData& r, std::int32_t&) { r.lampSets.clear(); }},
      {"a C-angle short", [](LuminaireData& r, std::int32_t&) { r.cAngles.clear(); }},
      {"a gamma angle short", [](LuminaireData& r, std::int32_t&) { r.gammaAngles.pop_back(); }},
      {"an intensity short", [](LuminaireData& r, std::int32_t&) { r.intensities.pop_back(); }},
      {"an intensity over", [](LuminaireData& r, std::int32_t&) { r.intensities.push_back(1); }},
      {"negative gamma count",
       [](LuminaireData& r, std::int32_t&) {
         r.gammaCount = -1;
         r.gammaAngles.clear();
         r.intensities.clear();
       }},
      {"huge gamma count", [](LuminaireData& r, std::int32_t&) { r.gammaCount = INT32_MAX; }},
      {"symmetry 7", [](LuminaireData& r, std::int32_t&) { r.symmetry = 7; }},
      {"symmetry -1", [](LuminaireData& r, std::int32_t&) { r.symmetry = -1; }},
      {"stored planes off",
       [](LuminaireData& r, std::int32_t&) {
         r.storedPlaneCount = 2;
         r.intensities.resize(6);
       }},
      {"symmetry 0 without C-planes",
       [](LuminaireData& r, std::int32_t&) {
         r.symmetry = 0;
         r.cPlaneCount = 0;
         r.cAngles.clear();
         r.storedPlaneCount = 0;
         r.intensities.clear();
       }},
      {"symmetry 3 with 6 C-planes",
       [](LuminaireData& r, std::int32_t&) {
         r.symmetry = 3;
         r.cPlaneCount = 6;
         r.cAngles.assign(6, 0.0f);
         r.storedPlaneCount = 4;
         r.intensities.assign(12, 1.0f);
       }},
      // NaN has no LM-63 form; the reader never gives one.
      {"a NaN intensity",
       [](LuminaireData& r, std::int32_t&) { r.intensities[1] = std::nanf(""); }},
      {"a NaN gamma angle",
       [](LuminaireData& r, std::int32_t&) { r.gammaAngles[2] = std::nanf(""); }},
      {"a NaN C-angle", [](LuminaireData& r, std::int32_t&) { r.cAngles[0] = std::nanf(""); }},
      {"a NaN factor", [](LuminaireData& r, std::int32_t&) { r.intensityFactor = std::nanf(""); }},
      {"a NaN flux",
       [](LuminaireData& r, std::int32_t&) { r.lampSets[0].totalFlux = std::nanf(""); }},
      {"a NaN wattage",
       [](LuminaireData& r, std::int32_t&) { r.lampSets[0].wattage = -std::nanf(""); }},
      {"symmetry 4 with 4 C-planes but 1 stored",
       [](LuminaireData& r, std::int32_t&) {
         r.symmetry = 4;
         r.cPlaneCount = 4;
         r.cAngles.assign(4, 0.0f);
       }},
  };
  const LuminaireData valid = Read(LdtFixture{});
  std::string out = "kept";
  ASSERT_TRUE(valid.FormatIes(out, "lamp.ldt", 0));
  for (const Case& c : cases) {
    LuminaireData record = valid;
    std::int32_t index = 0;
    c.change(record, index);
    out = "kept";
    EXPECT_FALSE(record.FormatIes(out, "lamp.ldt", index)) << c.name;
    EXPECT_EQ(out, "kept") << c.name;
    EXPECT_FALSE(record.WriteIes("/dev/null", "lamp.ldt", index)) << c.name;
  }
}

// Memory that runs out while formatting is a refusal with the text as it was
// (a child process with a limit just above what it already uses). The
// sanitizers' own allocator aborts instead of failing, so not there.
TEST(FormatIes, OutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer aborts on a failed allocation";
#elif defined(_WIN32)
  GTEST_SKIP() << "needs fork and RLIMIT_AS, which Windows lacks";
#else
  const LuminaireData record = BigRecord();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string out = "kept";
    out.reserve(64);
    long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    if (pages == 0) ::_exit(3);
    const auto limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
                       (rlim_t{1} << 20);
    const rlimit space{limit, limit};
    if (::setrlimit(RLIMIT_AS, &space) != 0) ::_exit(2);
    const bool formatted = record.FormatIes(out, "lamp.ldt", 0);
    ::_exit(!formatted && out == "kept" ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

}  // namespace
}  // namespace candorix

// The LM-63 editions: each edition's whole file for every symmetry, with
// relative and absolute photometry, byte for byte; the keyword lines of the
// later editions ([MORE], 256 characters, empty texts); the luminous
// opening; the file generation type; the output names.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/luminaire_data.h"
#include "candorix/output_path.h"
#include "test_support.h"

namespace candorix {
namespace {

using test::JoinLines;
using test::LdtFixture;
using test::LdtLines;
using test::ReadFile;
using test::TempDir;

LuminaireData Parsed(const LdtFixture& fixture) {
  LuminaireData record;
  EXPECT_TRUE(record.ParseEulumdat(JoinLines(LdtLines(fixture))));
  return record;
}

OutputOptions Options(Lm63Edition edition) {
  OutputOptions options;
  options.lm63 = edition;
  return options;
}

struct Collected {
  std::string bytes;
  static bool Write(void* context, const char* data, std::size_t size) {
    static_cast<Collected*>(context)->bytes.append(data, size);
    return true;
  }
};

// The file FormatIes gives; the sink form and WriteIes must give the same.
std::string Formatted(const LuminaireData& record, const OutputOptions& options, int index = 0,
                      std::string_view source = "lamp.ldt") {
  std::string text;
  EXPECT_TRUE(record.FormatIes(text, source, index, options));
  Collected collected;
  EXPECT_TRUE(record.FormatIes(ByteSink{Collected::Write, &collected}, source, index, options));
  EXPECT_EQ(collected.bytes, text);
  return text;
}

std::string Ies(const std::vector<std::string>& lines) { return JoinLines(lines, "\r\n"); }

// The first line and the keyword lines of a record read from LdtFixture,
// with one lamp set, and the TILT line.
std::vector<std::string> Header(Lm63Edition edition) {
  switch (edition) {
    case Lm63Edition::k1995:
      return {"IESNA:LM-63-1995",
              "[TEST]\t\tR-100",
              "[MANUFAC]\tCandorix test company",
              "[LUMCAT]\tTL-1",
              "[LUMINAIRE]\tTest luminaire",
              "[LAMP]\t\tLED 10W",
              "[DATE]\t\t2026-12-22",
              "[OTHER]\t\tEULUMDAT file: lamp.ldt",
              "TILT=NONE"};
    case Lm63Edition::k2002:
      return {"IESNA:LM-63-2002",
              "[TEST] R-100",
              "[TESTLAB]",
              "[ISSUEDATE] 2026-12-22",
              "[MANUFAC] Candorix test company",
              "[LUMCAT] TL-1",
              "[LUMINAIRE] Test luminaire",
              "[LAMP] LED 10W",
              "[OTHER] EULUMDAT file: lamp.ldt",
              "TILT=NONE"};
    case Lm63Edition::k2019:
      return {"IES:LM-63-2019",
              "[TEST] R-100",
              "[TESTLAB]",
              "[ISSUEDATE] 2026-12-22",
              "[MANUFAC] Candorix test company",
              "[LUMCAT] TL-1",
              "[LUMINAIRE] Test luminaire",
              "[LAMP] LED 10W",
              "[FILEGENINFO] Converted from the EULUMDAT file lamp.ldt",
              "TILT=NONE"};
  }
  return {};
}

std::vector<std::string> Concat(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Four C-planes 0, 90, 180, 270 and gamma angles 0 and 90; each stored row
// holds its plane's angle and that angle plus 0.25, so every candela line
// shows which row it came from, and the one-decimal form (.3) and the
// shortest one (.25) differ. Two lamps of 1500.25 lm in all, 20.25 W, a
// luminous area 600 mm long and 150 mm wide; a negative number of lamps
// marks absolute photometry.
LdtFixture TableFixture(int symmetry, bool absolute) {
  LdtFixture fixture;
  fixture.symmetry = symmetry;
  fixture.cAngles = {"0", "90", "180", "270"};
  fixture.gammaAngles = {"0", "90"};
  const std::vector<std::vector<int>> stored = {
      {0, 90, 180, 270}, {0}, {0, 90, 180}, {270, 0, 90}, {0, 90}};
  fixture.intensities.clear();
  for (const int angle : stored[static_cast<std::size_t>(symmetry)]) {
    fixture.intensities.push_back({std::to_string(angle), std::to_string(angle) + ".25"});
  }
  fixture.lampSets = {{absolute ? "-2" : "2", "LED 10W", "1500.25", "3000K", "80", "20.25"}};
  fixture.areaLength = "600";
  fixture.areaWidth = "150";
  return fixture;
}

// Each edition: the counts line (lamps, lumens per lamp, multiplier, the
// angle counts, type C, metres, the opening), the ballast line, the gamma
// angles, the horizontal angles and the candela lines. LM-63-1995 has one
// decimal (halves rounded away from zero), relative photometry only, and
// the area's length first; the later editions the shortest decimals, -1
// lumens per lamp for absolute photometry, width before length; LM-63-2019
// the file generation type 1.00001. Symmetry 3 is the full circle.
TEST(Lm63Editions, EverySymmetryRelativeAndAbsolute) {
  const struct {
    Lm63Edition edition;
    int symmetry;
    bool absolute;
    std::vector<std::string> lines;
  } cases[] = {
      {Lm63Edition::k1995,
       0,
       false,
       {"2 750.1 1.500 2 5 1 2 0.60 0.15 0.00", "1.0 1 20.3", "0.0 90.0",
        "0.0 90.0 180.0 270.0 360.0", "0.0 0.3", "90.0 90.3", "180.0 180.3", "270.0 270.3",
        "0.0 0.3"}},
      {Lm63Edition::k1995,
       0,
       true,
       {"-2 -750.1 1.500 2 5 1 2 0.60 0.15 0.00", "1.0 1 20.3", "0.0 90.0",
        "0.0 90.0 180.0 270.0 360.0", "0.0 0.3", "90.0 90.3", "180.0 180.3", "270.0 270.3",
        "0.0 0.3"}},
      {Lm63Edition::k1995,
       1,
       false,
       {"2 750.1 1.500 2 1 1 2 0.60 0.15 0.00", "1.0 1 20.3", "0.0 90.0", "0.0", "0.0 0.3"}},
      {Lm63Edition::k1995,
       1,
       true,
       {"-2 -750.1 1.500 2 1 1 2 0.60 0.15 0.00", "1.0 1 20.3", "0.0 90.0", "0.0", "0.0 0.3"}},
      {Lm63Edition::k1995,
       2,
       false,
       {"2 750.1 1.500 2 3 1 2 0.60 0.15 0.00", "1.0 1 20.3", "0.0 90.0", "0.0 90.0 180.0",
        "0.0 0.3", "90.0 90.3", "180.0 180.3"}},
      {Lm63Edition::k1995,
       2,
       true,
       {"-2 -750.1 1.500 2 3 1 2 0.60 0.15 0.00", "1.0 1 20.3", "0.0 90.0", "0.0 90.0 180.0",
        "0.0 0.3", "90.0 90.3", "180.0 180.3"}},
      {Lm63Edition::k1995,
       3,
       false,
       {"2 750.1 1.500 2 5 1 2 0.60 0.15 0.00", "1.0 1 20.3", "0.0 90.0",
        "0.0 90.0 180.0 270.0 360.0", "0.0 0.3", "90.0 90.3", "0.0 0.3", "270.0 270.3", "0.0 0.3"}},
      {Lm63Edition::k1995,
       3,
       true,
       {"-2 -750.1 1.500 2 5 1 2 0.60 0.15 0.00", "1.0 1 20.3", "0.0 90.0",
        "0.0 90.0 180.0 270.0 360.0", "0.0 0.3", "90.0 90.3", "0.0 0.3", "270.0 270.3", "0.0 0.3"}},
      {Lm63Edition::k1995,
       4,
       false,
       {"2 750.1 1.500 2 2 1 2 0.60 0.15 0.00", "1.0 1 20.3", "0.0 90.0", "0.0 90.0", "0.0 0.3",
        "90.0 90.3"}},
      {Lm63Edition::k1995,
       4,
       true,
       {"-2 -750.1 1.500 2 2 1 2 0.60 0.15 0.00", "1.0 1 20.3", "0.0 90.0", "0.0 90.0", "0.0 0.3",
        "90.0 90.3"}},
      {Lm63Edition::k2002,
       0,
       false,
       {"2 750.125 1.50025 2 5 1 2 0.15 0.6 0", "1 1 20.25", "0 90", "0 90 180 270 360", "0 0.25",
        "90 90.25", "180 180.25", "270 270.25", "0 0.25"}},
      {Lm63Edition::k2002,
       0,
       true,
       {"2 -1 1.50025 2 5 1 2 0.15 0.6 0", "1 1 20.25", "0 90", "0 90 180 270 360", "0 0.25",
        "90 90.25", "180 180.25", "270 270.25", "0 0.25"}},
      {Lm63Edition::k2002,
       1,
       false,
       {"2 750.125 1.50025 2 1 1 2 0.15 0.6 0", "1 1 20.25", "0 90", "0", "0 0.25"}},
      {Lm63Edition::k2002,
       1,
       true,
       {"2 -1 1.50025 2 1 1 2 0.15 0.6 0", "1 1 20.25", "0 90", "0", "0 0.25"}},
      {Lm63Edition::k2002,
       2,
       false,
       {"2 750.125 1.50025 2 3 1 2 0.15 0.6 0", "1 1 20.25", "0 90", "0 90 180", "0 0.25",
        "90 90.25", "180 180.25"}},
      {Lm63Edition::k2002,
       2,
       true,
       {"2 -1 1.50025 2 3 1 2 0.15 0.6 0", "1 1 20.25", "0 90", "0 90 180", "0 0.25", "90 90.25",
        "180 180.25"}},
      {Lm63Edition::k2002,
       3,
       false,
       {"2 750.125 1.50025 2 5 1 2 0.15 0.6 0", "1 1 20.25", "0 90", "0 90 180 270 360", "0 0.25",
        "90 90.25", "0 0.25", "270 270.25", "0 0.25"}},
      {Lm63Edition::k2002,
       3,
       true,
       {"2 -1 1.50025 2 5 1 2 0.15 0.6 0", "1 1 20.25", "0 90", "0 90 180 270 360", "0 0.25",
        "90 90.25", "0 0.25", "270 270.25", "0 0.25"}},
      {Lm63Edition::k2002,
       4,
       false,
       {"2 750.125 1.50025 2 2 1 2 0.15 0.6 0", "1 1 20.25", "0 90", "0 90", "0 0.25", "90 90.25"}},
      {Lm63Edition::k2002,
       4,
       true,
       {"2 -1 1.50025 2 2 1 2 0.15 0.6 0", "1 1 20.25", "0 90", "0 90", "0 0.25", "90 90.25"}},
      {Lm63Edition::k2019,
       0,
       false,
       {"2 750.125 1.50025 2 5 1 2 0.15 0.6 0", "1 1.00001 20.25", "0 90", "0 90 180 270 360",
        "0 0.25", "90 90.25", "180 180.25", "270 270.25", "0 0.25"}},
      {Lm63Edition::k2019,
       0,
       true,
       {"2 -1 1.50025 2 5 1 2 0.15 0.6 0", "1 1.00001 20.25", "0 90", "0 90 180 270 360", "0 0.25",
        "90 90.25", "180 180.25", "270 270.25", "0 0.25"}},
      {Lm63Edition::k2019,
       1,
       false,
       {"2 750.125 1.50025 2 1 1 2 0.15 0.6 0", "1 1.00001 20.25", "0 90", "0", "0 0.25"}},
      {Lm63Edition::k2019,
       1,
       true,
       {"2 -1 1.50025 2 1 1 2 0.15 0.6 0", "1 1.00001 20.25", "0 90", "0", "0 0.25"}},
      {Lm63Edition::k2019,
       2,
       false,
       {"2 750.125 1.50025 2 3 1 2 0.15 0.6 0", "1 1.00001 20.25", "0 90", "0 90 180", "0 0.25",
        "90 90.25", "180 180.25"}},
      {Lm63Edition::k2019,
       2,
       true,
       {"2 -1 1.50025 2 3 1 2 0.15 0.6 0", "1 1.00001 20.25", "0 90", "0 90 180", "0 0.25",
        "90 90.25", "180 180.25"}},
      {Lm63Edition::k2019,
       3,
       false,
       {"2 750.125 1.50025 2 5 1 2 0.15 0.6 0", "1 1.00001 20.25", "0 90", "0 90 180 270 360",
        "0 0.25", "90 90.25", "0 0.25", "270 270.25", "0 0.25"}},
      {Lm63Edition::k2019,
       3,
       true,
       {"2 -1 1.50025 2 5 1 2 0.15 0.6 0", "1 1.00001 20.25", "0 90", "0 90 180 270 360", "0 0.25",
        "90 90.25", "0 0.25", "270 270.25", "0 0.25"}},
      {Lm63Edition::k2019,
       4,
       false,
       {"2 750.125 1.50025 2 2 1 2 0.15 0.6 0", "1 1.00001 20.25", "0 90", "0 90", "0 0.25",
        "90 90.25"}},
      {Lm63Edition::k2019,
       4,
       true,
       {"2 -1 1.50025 2 2 1 2 0.15 0.6 0", "1 1.00001 20.25", "0 90", "0 90", "0 0.25",
        "90 90.25"}},
  };
  for (const auto& c : cases) {
    const LuminaireData record = Parsed(TableFixture(c.symmetry, c.absolute));
    EXPECT_EQ(Formatted(record, Options(c.edition)), Ies(Concat(Header(c.edition), c.lines)))
        << static_cast<int>(c.edition) << ", symmetry " << c.symmetry
        << (c.absolute ? ", absolute" : ", relative");
  }
}

// "w00abcd w01abcd ... " words `from` to `to`, one blank between them.
std::string Words(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) {
    if (i != from) text += ' ';
    text += 'w';
    text += static_cast<char>('0' + i / 10);
    text += static_cast<char>('0' + i % 10);
    text += "abcd";
  }
  return text;
}

// Text beyond 256 characters goes on [MORE] lines, cut at the last blank
// within reach (dropped) or hard; a text's control bytes are written as
// spaces; an empty text leaves the keyword alone; a control character in
// the path is written as its escape.
TEST(Lm63Editions, KeywordLinesOfTheLaterEditions) {
  LuminaireData record = Parsed(LdtFixture{});
  record.reportNumber = std::string(300, 'x');
  record.companyId = "";
  record.luminaireNumber = "";
  record.luminaireName = Words(0, 34);  // 279 characters
  record.lampSets[0].lampType = "LED\r\nwarm\rwhite\n";
  const std::string path = "in\nd/" + std::string(245, 'p');
  const std::vector<std::string> common = {
      "[TEST] " + std::string(249, 'x'),
      "[MORE] " + std::string(51, 'x'),
      "[TESTLAB]",
      "[ISSUEDATE] 2026-12-22",
      "[MANUFAC]",
      "[LUMCAT]",
      "[LUMINAIRE] " + Words(0, 29),  // 251 characters
      "[MORE] " + Words(30, 34),
      "[LAMP] LED  warm white ",
  };
  const std::string shown = "in\\nd/" + std::string(245, 'p');  // 251 characters
  const std::vector<std::string> rest = {
      "TILT=NONE", "1 1000 1 3 1 1 2 -0.1 -0.1 0", "1 1 10", "0 45 90", "0", "100 50 0"};
  std::vector<std::string> expected2002 = Concat({"IESNA:LM-63-2002"}, common);
  // The path does not fit after "file:", and is cut hard on its own line.
  expected2002.push_back("[OTHER] EULUMDAT file:");
  expected2002.push_back("[MORE] " + shown.substr(0, 249));
  expected2002.push_back("[MORE] " + shown.substr(249));
  EXPECT_EQ(Formatted(record, Options(Lm63Edition::k2002), 0, path),
            Ies(Concat(expected2002, rest)));
  std::vector<std::string> expected2019 = Concat({"IES:LM-63-2019"}, common);
  expected2019.push_back("[FILEGENINFO] Converted from the EULUMDAT file");
  expected2019.push_back("[MORE] " + shown.substr(0, 249));
  expected2019.push_back("[MORE] " + shown.substr(249));
  const std::string text2019 = Formatted(record, Options(Lm63Edition::k2019), 0, path);
  EXPECT_EQ(text2019,
            Ies(Concat(expected2019, Concat({}, {"TILT=NONE", "1 1000 1 3 1 1 2 -0.1 -0.1 0",
                                                 "1 1.00001 10", "0 45 90", "0", "100 50 0"}))));
  for (std::size_t start = 0, end; (end = text2019.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    EXPECT_LE(end - start, 256u) << text2019.substr(start, end - start);
  }
}

// With several lamp sets, each file names its lamp set.
TEST(Lm63Editions, SeveralLampSets) {
  LdtFixture fixture;
  fixture.lampSets = {{"1", "LED A", "1000", "3000K", "80", "10"},
                      {"2", "LED B", "900", "4000K", "90", "20.5"}};
  const LuminaireData record = Parsed(fixture);
  for (const Lm63Edition edition : {Lm63Edition::k2002, Lm63Edition::k2019}) {
    std::vector<std::string> header = Header(edition);
    header[7] = "[LAMP] LED B";
    header.insert(header.end() - 1, "[OTHER] Lamp set #1");
    const std::string ballast = edition == Lm63Edition::k2002 ? "1 1 20.5" : "1 1.00001 20.5";
    EXPECT_EQ(
        Formatted(record, Options(edition), 1),
        Ies(Concat(header, {"2 450 0.9 3 1 1 2 -0.1 -0.1 0", ballast, "0 45 90", "0", "100 50 0"})))
        << static_cast<int>(edition);
  }
}

// The luminous opening and the lamps: a circle (width 0) is a circle of
// the length's diameter in the later editions, as minus the diameter for
// both width and length; a point stays 0 0 0. No lamps are written as one
// lamp giving the whole flux; absolute photometry keeps the number of lamps.
TEST(Lm63Editions, OpeningAndLamps) {
  const struct {
    Lm63Edition edition;
    std::int32_t lampCount, areaLength, areaWidth;
    std::string counts;
  } cases[] = {
      {Lm63Edition::k1995, 1, 600, 0, "1 1000.0 1.000 3 1 1 2 0.60 0.00 0.00"},
      {Lm63Edition::k2002, 1, 600, 0, "1 1000 1 3 1 1 2 -0.6 -0.6 0"},
      {Lm63Edition::k2019, 1, 600, 0, "1 1000 1 3 1 1 2 -0.6 -0.6 0"},
      {Lm63Edition::k2019, 1, 0, 0, "1 1000 1 3 1 1 2 0 0 0"},
      {Lm63Edition::k2019, 1, 1200, 105, "1 1000 1 3 1 1 2 0.105 1.2 0"},
      {Lm63Edition::k2019, 1, INT32_MAX, INT32_MIN, "1 1000 1 3 1 1 2 -2147483.648 2147483.647 0"},
      {Lm63Edition::k2019, 0, 600, 150, "1 1000 1 3 1 1 2 0.15 0.6 0"},
      {Lm63Edition::k2002, 8, 600, 150, "8 125 1 3 1 1 2 0.15 0.6 0"},
      {Lm63Edition::k2002, -1, 600, 150, "1 -1 1 3 1 1 2 0.15 0.6 0"},
      {Lm63Edition::k2002, INT32_MIN, 600, 150, "2147483648 -1 1 3 1 1 2 0.15 0.6 0"},
  };
  LuminaireData record = Parsed(LdtFixture{});
  for (const auto& c : cases) {
    record.lampSets[0].lampCount = c.lampCount;
    record.areaLength = c.areaLength;
    record.areaWidth = c.areaWidth;
    const std::string text = Formatted(record, Options(c.edition));
    const std::string tilt = "TILT=NONE\r\n";
    const std::size_t start = text.find(tilt) + tilt.size();
    EXPECT_EQ(text.substr(start, text.find("\r\n", start) - start), c.counts)
        << static_cast<int>(c.edition) << " " << c.lampCount;
  }
}

// The 2019 ballast line's second number is the caller's file generation
// type with five decimals; a type whose decimals are not each 0 or 1, or an
// edition the library does not know, is refused for every edition.
TEST(Lm63Editions, FileGenerationType) {
  const LuminaireData record = Parsed(LdtFixture{});
  const struct {
    double type;
    std::string ballast;
  } valid[] = {{1.0, "1 1.00000 10"},   {1.0001, "1 1.00010 10"}, {1.1, "1 1.10000 10"},
               {1.111, "1 1.11100 10"}, {1.101, "1 1.10100 10"},  {1.00001, "1 1.00001 10"}};
  for (const auto& c : valid) {
    OutputOptions options = Options(Lm63Edition::k2019);
    options.fileGenerationType = c.type;
    const std::string text = Formatted(record, options);
    EXPECT_NE(text.find("\r\n" + c.ballast + "\r\n"), std::string::npos) << c.ballast;
  }
  for (const double type :
       {1.2, 2.0, 0.0, 1.00002, 0.99999, -1.0, std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity()}) {
    for (const Lm63Edition edition : {Lm63Edition::k1995, Lm63Edition::k2002, Lm63Edition::k2019}) {
      OutputOptions options = Options(edition);
      options.fileGenerationType = type;
      std::string text = "kept";
      EXPECT_FALSE(record.FormatIes(text, "lamp.ldt", 0, options)) << type;
      EXPECT_EQ(text, "kept");
    }
  }
  std::string text;
  EXPECT_FALSE(record.FormatIes(text, "lamp.ldt", 0, Options(static_cast<Lm63Edition>(1996))));
  EXPECT_FALSE(record.FormatIes(ByteSink{Collected::Write, nullptr}, "lamp.ldt", 0,
                                Options(static_cast<Lm63Edition>(0))));
}

// WriteIes writes what FormatIes gives, in every edition.
TEST(Lm63Editions, WriteIesTakesTheOptions) {
  const LuminaireData record = Parsed(TableFixture(0, false));
  for (const Lm63Edition edition : {Lm63Edition::k1995, Lm63Edition::k2002, Lm63Edition::k2019}) {
    TempDir dir;
    const std::string path = dir / "lamp.ies";
    ASSERT_TRUE(record.WriteIes(path, "lamp.ldt", 0, Options(edition)));
    EXPECT_EQ(ReadFile(path), Formatted(record, Options(edition))) << static_cast<int>(edition);
  }
}

// The later editions' names all end in .ies: lamp_00.ies, lamp_01.ies, ...
// for several lamp sets, lamp.ies for one; LM-63-1995 keeps .i00.
TEST(Lm63Editions, OutputNames) {
  const struct {
    std::string input;
    std::int32_t index, count;
    Lm63Edition edition;
    std::string output;
  } cases[] = {
      {"lamp.ldt", 0, 1, Lm63Edition::k2002, "lamp.ies"},
      {"lamp.ldt", 0, 3, Lm63Edition::k2002, "lamp_00.ies"},
      {"lamp.ldt", 2, 3, Lm63Edition::k2019, "lamp_02.ies"},
      {"lamp.ldt", 100, 101, Lm63Edition::k2019, "lamp_100.ies"},
      {"lamp.ies", 1, 2, Lm63Edition::k2019, "lamp_01.ies"},
      {"c:\\rev1.2\\lamp", 0, 2, Lm63Edition::k2002, "c:\\rev1.2\\lamp_00.ies"},
      {"lamp.ldt", 0, 3, Lm63Edition::k1995, "lamp.i00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OutputPath(c.input, c.index, c.count, Options(c.edition)), c.output) << c.input;
  }
}

}  // namespace
}  // namespace candorix

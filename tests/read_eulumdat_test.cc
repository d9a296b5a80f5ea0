// LuminaireData::ReadEulumdat on whole files written by the tests.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "candorix/luminaire_data.h"
#include "failing_allocator.h"
#include "test_support.h"

// No read may allocate more than this in all: a read that reserves what its
// input could never fill is caught without exhausting the machine.
constexpr std::size_t kReadBudget = std::size_t{64} << 20;

namespace candorix::test {
namespace {

using namespace std::string_literals;

const std::string eof = "\x1a";  // ends a text stream

std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// The floats' bit patterns, for exact comparison.
std::vector<std::uint32_t> BitsOf(std::span<const float> values) {
  std::vector<std::uint32_t> bits;
  bits.reserve(values.size());
  for (const float value : values) bits.push_back(Bits(value));
  return bits;
}
std::vector<std::uint32_t> BitsOf(const std::vector<float>& values) {
  std::vector<std::uint32_t> bits;
  bits.reserve(values.size());
  for (const float value : values) bits.push_back(Bits(value));
  return bits;
}

// Reads the file at `path`; no read may allocate more than kReadBudget in all.
bool ReadPath(const std::string& path, LuminaireData& record) {
  bool ok = false;
  bool exceeded = false;
  {
    const AllocationBudget budget(kReadBudget);
    ok = static_cast<bool>(record.ReadEulumdat(path));
    exceeded = budget.Exceeded();
  }
  EXPECT_FALSE(exceeded) << path << ": the read tried to allocate more than " << kReadBudget
                         << " bytes";
  return ok;
}

std::string Dump(const LuminaireData& r);

// Writes `bytes` to a file and reads it. Reading the same bytes from memory
// must give the same outcome, reason and record.
bool Read(const std::string& bytes, LuminaireData& record) {
  TempDir dir;
  const std::string path = dir / "lamp.ldt";
  WriteFile(path, bytes);
  const bool ok = ReadPath(path, record);
  const ReadResult fromFile = record.ReadEulumdat(path);
  LuminaireData inMemory;
  ReadResult fromBytes;
  {
    const AllocationBudget budget(kReadBudget);
    fromBytes = inMemory.ParseEulumdat(bytes);
  }
  EXPECT_EQ(static_cast<bool>(fromBytes), ok);
  EXPECT_EQ(fromBytes.reason, fromFile.reason);
  EXPECT_EQ(fromBytes.line, fromFile.line);
  if (ok) {
    EXPECT_EQ(Dump(inMemory), Dump(record));
  }
  return ok;
}

bool Read(const std::string& bytes) {
  LuminaireData record;
  return Read(bytes, record);
}

// Every field of the record as text, floats in hexadecimal (exact).
std::string Dump(const LuminaireData& r) {
  std::string out;
  const auto real = [&](float value) {
    std::array<char, 32> buffer{};
    const auto end =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::hex)
            .ptr;
    out.append(buffer.data(), end);
    out += ' ';
  };
  const auto integer = [&](std::int32_t value) { out += std::to_string(value) + ' '; };
  const auto text = [&](const std::string& value) { out += '[' + value + "] "; };
  text(r.companyId);
  integer(r.typeIndicator);
  integer(r.symmetry);
  integer(r.cPlaneCount);
  real(r.cPlaneStep);
  integer(r.gammaCount);
  real(r.gammaStep);
  text(r.reportNumber);
  text(r.luminaireName);
  text(r.luminaireNumber);
  text(r.fileName);
  text(r.dateUser);
  for (const std::int32_t value :
       {r.luminaireLength, r.luminaireWidth, r.luminaireHeight, r.areaLength, r.areaWidth,
        r.areaHeightC0, r.areaHeightC90, r.areaHeightC180, r.areaHeightC270}) {
    integer(value);
  }
  for (const float value :
       {r.downwardFluxFraction, r.lightOutputRatio, r.intensityFactor, r.tilt}) {
    real(value);
  }
  integer(r.lampSetCount);
  out += "\nlamps ";
  for (const LampSet& lamps : r.lampSets) {
    integer(lamps.lampCount);
    text(lamps.lampType);
    for (const float value :
         {lamps.totalFlux, lamps.colourAppearance, lamps.colourRendering, lamps.wattage}) {
      real(value);
    }
  }
  out += "\nratios ";
  for (const float value : r.directRatios) real(value);
  out += "\nstored ";
  integer(r.storedPlaneCount);
  out += "\nc ";
  for (const float value : r.cAngles) real(value);
  out += "\ngamma ";
  for (const float value : r.gammaAngles) real(value);
  for (std::int32_t plane = 0; plane < r.storedPlaneCount; ++plane) {
    out += "\nrow ";
    for (const float value : r.IntensityRow(plane)) real(value);
  }
  return out;
}

// A file in which every line holds a value of its own, so that a value taken
// from the wrong line shows.
std::vector<std::string> DistinctLines() {
  LdtFixture fixture;
  fixture.symmetry = 2;
  fixture.cAngles = {"0", "90", "180", "270"};
  fixture.gammaAngles = {"0", "45.5", "90"};
  fixture.intensities = {{"100", "90.5", "0"}, {"101", "91", "1"}, {"102", "92", "2e-1"}};
  fixture.lampSets = {{"2", "T16 28W", "2600", "4000 K", "80 Ra", "31.5"},
                      {"-1", "  LED module", "1800.5", "3000K", "90", "20"}};
  fixture.intensityFactor = "1.25";
  fixture.areaLength = "1160";
  fixture.areaWidth = "32";
  std::vector<std::string> lines = LdtLines(fixture);
  lines[1] = "2";      // line 2: type indicator
  lines[4] = "90";     // line 5: C-plane step
  lines[12] = "1200";  // lines 13 to 15: luminaire size
  lines[13] = "60";
  lines[14] = "45";
  lines[17] = "11";  // lines 18 to 21: luminous area heights
  lines[18] = "12";
  lines[19] = "-13";
  lines[20] = "14";
  lines[21] = "95.5";   // line 22
  lines[22] = "78.25";  // line 23
  lines[24] = "-2.5";   // line 25: tilt
  for (int i = 0; i < 10; ++i)
    lines[26 + 12 + static_cast<std::size_t>(i)] = "0." + std::to_string(i + 10);
  return lines;
}

void ExpectDistinctRecord(const LuminaireData& r) {
  EXPECT_EQ(r.companyId, "Candorix test company");
  EXPECT_EQ(r.typeIndicator, 2);
  EXPECT_EQ(r.symmetry, 2);
  EXPECT_EQ(r.cPlaneCount, 4);
  EXPECT_EQ(Bits(r.cPlaneStep), Bits(90.0f));
  EXPECT_EQ(r.gammaCount, 3);
  EXPECT_EQ(Bits(r.gammaStep), Bits(45.0f));
  EXPECT_EQ(r.reportNumber, "R-100");
  EXPECT_EQ(r.luminaireName, "Test luminaire");
  EXPECT_EQ(r.luminaireNumber, "TL-1");
  EXPECT_EQ(r.fileName, "test.ldt");
  EXPECT_EQ(r.dateUser, "2026-12-22");
  EXPECT_EQ(r.luminaireLength, 1200);
  EXPECT_EQ(r.luminaireWidth, 60);
  EXPECT_EQ(r.luminaireHeight, 45);
  EXPECT_EQ(r.areaLength, 1160);
  EXPECT_EQ(r.areaWidth, 32);
  EXPECT_EQ(r.areaHeightC0, 11);
  EXPECT_EQ(r.areaHeightC90, 12);
  EXPECT_EQ(r.areaHeightC180, -13);
  EXPECT_EQ(r.areaHeightC270, 14);
  EXPECT_EQ(Bits(r.downwardFluxFraction), Bits(95.5f));
  EXPECT_EQ(Bits(r.lightOutputRatio), Bits(78.25f));
  EXPECT_EQ(Bits(r.intensityFactor), Bits(1.25f));
  EXPECT_EQ(Bits(r.tilt), Bits(-2.5f));
  EXPECT_EQ(r.lampSetCount, 2);
  ASSERT_EQ(r.lampSets.size(), 2u);
  EXPECT_EQ(r.lampSets[0].lampCount, 2);
  EXPECT_EQ(r.lampSets[0].lampType, "T16 28W");
  EXPECT_EQ(Bits(r.lampSets[0].totalFlux), Bits(2600.0f));
  EXPECT_EQ(Bits(r.lampSets[0].colourAppearance), Bits(4000.0f));
  EXPECT_EQ(Bits(r.lampSets[0].colourRendering), Bits(80.0f));
  EXPECT_EQ(Bits(r.lampSets[0].wattage), Bits(31.5f));
  EXPECT_EQ(r.lampSets[1].lampCount, -1);
  EXPECT_EQ(r.lampSets[1].lampType, "LED module");
  EXPECT_EQ(Bits(r.lampSets[1].totalFlux), Bits(1800.5f));
  EXPECT_EQ(Bits(r.lampSets[1].colourAppearance), Bits(3000.0f));
  EXPECT_EQ(Bits(r.lampSets[1].colourRendering), Bits(90.0f));
  EXPECT_EQ(Bits(r.lampSets[1].wattage), Bits(20.0f));
  const std::array<float, 10> ratios = {0.10f, 0.11f, 0.12f, 0.13f, 0.14f,
                                        0.15f, 0.16f, 0.17f, 0.18f, 0.19f};
  for (std::size_t i = 0; i < ratios.size(); ++i) {
    EXPECT_EQ(Bits(r.directRatios[i]), Bits(ratios[i])) << "direct ratio " << i;
  }
  EXPECT_EQ(r.storedPlaneCount, 3);
  EXPECT_EQ(BitsOf(r.cAngles), BitsOf({0.0f, 90.0f, 180.0f, 270.0f}));
  EXPECT_EQ(BitsOf(r.gammaAngles), BitsOf({0.0f, 45.5f, 90.0f}));
  ASSERT_EQ(r.intensities.size(), 3u * 3u);
  EXPECT_EQ(BitsOf(r.IntensityRow(0)), BitsOf({100.0f, 90.5f, 0.0f}));
  EXPECT_EQ(BitsOf(r.IntensityRow(1)), BitsOf({101.0f, 91.0f, 1.0f}));
  EXPECT_EQ(BitsOf(r.IntensityRow(2)), BitsOf({102.0f, 92.0f, 0.2f}));
}

TEST(ReadEulumdat, EveryLineReachesItsField) {
  LuminaireData record;
  ASSERT_TRUE(Read(JoinLines(DistinctLines()), record));
  ExpectDistinctRecord(record);
}

// Line ends and what follows the last intensity don't change any value; no
// CR of a CR LF reaches a text field.
TEST(ReadEulumdat, VariantsReadTheSameValues) {
  const std::vector<std::string> lines = DistinctLines();
  const std::string lf = JoinLines(lines);
  const std::string crlf = JoinLines(lines, "\r\n");
  std::string mixed;
  for (std::size_t i = 0; i < lines.size(); ++i) mixed += lines[i] + (i % 2 == 0 ? "\r\n" : "\n");
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"CR LF", crlf},
      {"mixed LF and CR LF", mixed},
      {"no line end after the last intensity", lf.substr(0, lf.size() - 1)},
      {"CR LF, none after the last intensity", crlf.substr(0, crlf.size() - 2)},
      {"0x1A after the last intensity", lf + eof + "garbage\n\0\xff"s},
      {"0x1A right after the last value", lf.substr(0, lf.size() - 1) + eof + "7\n"},
      {"0x1A as the last byte of CR LF lines", crlf + eof},
      {"further lines", lf + "extra\n1\n2\n" + std::string(500, 'x')},
  };
  LuminaireData expected;
  ASSERT_TRUE(Read(lf, expected));
  for (const Case& c : cases) {
    LuminaireData record;
    ASSERT_TRUE(Read(c.bytes, record)) << c.name;
    EXPECT_EQ(Dump(record), Dump(expected)) << c.name;
    for (const std::string* field :
         {&record.companyId, &record.reportNumber, &record.luminaireName, &record.luminaireNumber,
          &record.fileName, &record.dateUser, &record.lampSets[0].lampType}) {
      EXPECT_EQ(field->find('\r'), std::string::npos) << c.name;
    }
  }
}

// Every prefix that stops before the last intensity fails, with LF or CR LF
// lines, cut at a line end or inside a line, or ended early by 0x1A.
TEST(ReadEulumdat, IncompleteFilesFail) {
  const std::vector<std::string> lines = DistinctLines();
  for (const char* lineEnd : {"\n", "\r\n"}) {
    for (std::size_t count = 0; count < lines.size(); ++count) {
      const std::vector<std::string> head(lines.begin(),
                                          lines.begin() + static_cast<std::ptrdiff_t>(count));
      const std::string text = JoinLines(head, lineEnd);
      EXPECT_FALSE(Read(text)) << count << " lines";
      // The same input ended by 0x1A with everything still in the file.
      std::vector<std::string> tail(lines.begin() + static_cast<std::ptrdiff_t>(count),
                                    lines.end());
      EXPECT_FALSE(Read(text + eof + JoinLines(tail, lineEnd))) << "0x1A before line " << count + 1;
    }
  }
  EXPECT_FALSE(Read(std::string(4096, '\0'))) << "NUL bytes only";
  EXPECT_FALSE(Read(std::string(4096, '\n'))) << "empty lines only";
}

// Each value needs one byte at least: an input whose remaining values are
// all empty lines holds exactly enough, and one byte less is one value short.
TEST(ReadEulumdat, EmptyLinesAreValues) {
  LdtFixture fixture;
  fixture.intensities = {{"", "", ""}};
  LuminaireData record;
  const std::string text = JoinLines(LdtLines(fixture));
  ASSERT_TRUE(Read(text, record));
  ASSERT_EQ(record.intensities.size(), 3u);
  EXPECT_EQ(BitsOf(record.IntensityRow(0)), BitsOf({0.0f, 0.0f, 0.0f}));
  EXPECT_FALSE(Read(text.substr(0, text.size() - 1)));
}

// A European file's decimal commas, in the header, the lamp sets and the
// tables, with LF and CR LF: real fields read them as full stops, integer
// fields stop at them as before.
TEST(ReadEulumdat, DecimalCommas) {
  LdtFixture fixture;
  fixture.gammaAngles = {"0", "45,5", "90"};
  fixture.intensities = {{"100,25", "50,5", "0,1"}};
  fixture.lampSets = {{"1", "LED 10W", "2600,5", "3000K", "80", "10,5"}};
  fixture.intensityFactor = "1,5";
  fixture.areaLength = "100,5";
  for (const char* lineEnd : {"\n", "\r\n"}) {
    LuminaireData record;
    ASSERT_TRUE(Read(JoinLines(LdtLines(fixture), lineEnd), record));
    EXPECT_EQ(record.lampSets[0].totalFlux, 2600.5f);
    EXPECT_EQ(record.lampSets[0].wattage, 10.5f);
    EXPECT_EQ(record.intensityFactor, 1.5f);
    EXPECT_EQ(record.areaLength, 100);
    EXPECT_EQ(BitsOf(record.gammaAngles), BitsOf({0.0f, 45.5f, 90.0f}));
    EXPECT_EQ(BitsOf(record.IntensityRow(0)), BitsOf({100.25f, 50.5f, 0.1f}));
  }
}

TEST(ReadEulumdat, NoLampSets) {
  LdtFixture fixture;
  fixture.lampSets = {};
  std::vector<std::string> lines = LdtLines(fixture);
  ASSERT_EQ(lines[25], "0");
  for (std::size_t i = 0; i < 10; ++i) lines[26 + i] = std::to_string(i + 1);
  LuminaireData record;
  ASSERT_TRUE(Read(JoinLines(lines), record));
  EXPECT_EQ(record.lampSetCount, 0);
  EXPECT_TRUE(record.lampSets.empty());
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(Bits(record.directRatios[i]), Bits(static_cast<float>(i + 1))) << i;
  }
  EXPECT_EQ(BitsOf(record.cAngles), BitsOf({0.0f}));
  ASSERT_EQ(record.intensities.size(), 3u);
  EXPECT_EQ(BitsOf(record.IntensityRow(0)), BitsOf({100.0f, 50.0f, 0.0f}));
}

// A physical line is one value however long it is: the field gets the first
// 79 characters (before any NUL) and every later value stays in place.
TEST(ReadEulumdat, OneLineOneValue) {
  std::string name100;
  for (int i = 0; i < 100; ++i) name100 += static_cast<char>('a' + i % 26);
  const std::string name79 = name100.substr(0, 79);
  const std::string lamp40 = "Lumilux T5 HO 54W/840 G5 1449 mm, 4000 K";
  ASSERT_EQ(lamp40.size(), 40u);
  struct Case {
    const char* name;
    std::size_t line;  // 1-based file line
    std::string text;
    std::function<void(LuminaireData&)> change;  // what the read must differ in
  };
  const Case cases[] = {
      {"luminaire name of 100", 9, name100, [&](LuminaireData& r) { r.luminaireName = name79; }},
      {"luminaire name of 79", 9, name79, [&](LuminaireData& r) { r.luminaireName = name79; }},
      {"luminaire name of 78", 9, name100.substr(0, 78),
       [&](LuminaireData& r) { r.luminaireName = name100.substr(0, 78); }},
      {"file name of 105", 11, name100 + "x.ldt", [&](LuminaireData& r) { r.fileName = name79; }},
      {"company of a million", 1, std::string(1 << 20, 'c'),
       [&](LuminaireData& r) { r.companyId = std::string(79, 'c'); }},
      {"NUL in the name", 9, std::string("Name\0", 5) + name100,
       [&](LuminaireData& r) { r.luminaireName = "Name"; }},
      {"lone CR kept", 12, "2026\r12 22", [&](LuminaireData& r) { r.dateUser = "2026\r12 22"; }},
      {"text keeps leading blanks", 1, " \t Company",
       [&](LuminaireData& r) { r.companyId = " \t Company"; }},
      {"lamp type of 40", 28, lamp40, [&](LuminaireData& r) { r.lampSets[0].lampType = lamp40; }},
      {"lamp type without leading blanks", 28, " \t  T16 ",
       [&](LuminaireData& r) { r.lampSets[0].lampType = "T16 "; }},
      {"lamp type of 100", 28, name100, [&](LuminaireData& r) { r.lampSets[0].lampType = name79; }},
      {"lamp type cut before its blanks go", 28, "   " + name100,
       [&](LuminaireData& r) { r.lampSets[0].lampType = name100.substr(0, 76); }},
      {"number beyond the cut", 16, std::string(79, ' ') + "5",
       [&](LuminaireData& r) { r.areaLength = 0; }},
      {"long number line", 24, "1.5" + std::string(200, ' ') + "9",
       [&](LuminaireData& r) { r.intensityFactor = 1.5f; }},
  };
  LuminaireData base;
  ASSERT_TRUE(Read(JoinLines(DistinctLines()), base));
  for (const Case& c : cases) {
    for (const char* lineEnd : {"\n", "\r\n"}) {
      std::vector<std::string> lines = DistinctLines();
      lines[c.line - 1] = c.text;
      LuminaireData record;
      ASSERT_TRUE(Read(JoinLines(lines, lineEnd), record)) << c.name;
      LuminaireData expected = base;
      c.change(expected);
      EXPECT_EQ(Dump(record), Dump(expected)) << c.name;
    }
  }
}

// A file with `cPlaneCount` C-angles, three gamma angles and `rows` rows of
// intensities, row r holding r*100, r*100+1, r*100+2.
std::vector<std::string> PlaneLines(int symmetry, int cPlaneCount, int rows) {
  LdtFixture fixture;
  fixture.symmetry = symmetry;
  fixture.cAngles.clear();
  for (int i = 0; i < cPlaneCount; ++i)
    fixture.cAngles.push_back(std::to_string(i * 360 / cPlaneCount));
  fixture.intensities.clear();
  for (int r = 0; r < rows; ++r) {
    fixture.intensities.push_back(
        {std::to_string(r * 100), std::to_string(r * 100 + 1), std::to_string(r * 100 + 2)});
  }
  return LdtLines(fixture);
}

TEST(ReadEulumdat, StoredPlanes) {
  struct Case {
    int symmetry;
    int cPlaneCount;
    int stored;
  };
  const Case cases[] = {
      {0, 1, 1}, {0, 4, 4},   {0, 24, 24}, {1, 1, 1},  {1, 24, 1},  {2, 1, 1},
      {2, 2, 2}, {2, 24, 13}, {2, 25, 13}, {3, 4, 3},  {3, 24, 13}, {3, 36, 19},
      {4, 1, 1}, {4, 3, 1},   {4, 4, 2},   {4, 24, 7}, {4, 25, 7},
  };
  for (const Case& c : cases) {
    const std::string where = "symmetry " + std::to_string(c.symmetry) + ", " +
                              std::to_string(c.cPlaneCount) + " C-planes";
    LuminaireData record;
    ASSERT_TRUE(Read(JoinLines(PlaneLines(c.symmetry, c.cPlaneCount, c.stored)), record)) << where;
    EXPECT_EQ(record.storedPlaneCount, c.stored) << where;
    EXPECT_EQ(record.cAngles.size(), static_cast<std::size_t>(c.cPlaneCount)) << where;
    ASSERT_EQ(record.intensities.size(), static_cast<std::size_t>(c.stored) * 3u) << where;
    for (int r = 0; r < c.stored; ++r) {
      const auto base = static_cast<float>(r * 100);
      EXPECT_EQ(BitsOf(record.IntensityRow(r)), BitsOf({base, base + 1, base + 2}))
          << where << ", row " << r;
    }
    // One row more is ignored; one intensity less fails.
    LuminaireData longer;
    ASSERT_TRUE(Read(JoinLines(PlaneLines(c.symmetry, c.cPlaneCount, c.stored + 1)), longer))
        << where;
    EXPECT_EQ(Dump(longer), Dump(record)) << where;
    std::vector<std::string> shorter = PlaneLines(c.symmetry, c.cPlaneCount, c.stored);
    shorter.pop_back();
    EXPECT_FALSE(Read(JoinLines(shorter))) << where;
  }
}

// Symmetry indicators outside 0 to 4, too few C-planes for the planes in use,
// and symmetry 3 without a multiple of 4 C-planes fail, however complete the
// file: the check comes after the gamma angles have been read.
TEST(ReadEulumdat, PlaneRulesFailAfterTheGammaAngles) {
  struct Case {
    int symmetry;
    int cPlaneCount;
  };
  const Case cases[] = {
      {7, 24}, {5, 4}, {-1, 4}, {2147483647, 1}, {-2147483647 - 1, 1},
      {0, 0},  {1, 0}, {2, 0},  {4, 0},          {3, 0},
      {3, 1},  {3, 2}, {3, 3},  {3, 5},          {3, 6},
      {3, 25},
  };
  for (const Case& c : cases) {
    const std::string where = "symmetry " + std::to_string(c.symmetry) + ", " +
                              std::to_string(c.cPlaneCount) + " C-planes";
    // More rows than any symmetry could ask for.
    std::vector<std::string> lines = PlaneLines(c.symmetry, c.cPlaneCount, c.cPlaneCount + 2);
    LuminaireData record;
    EXPECT_FALSE(Read(JoinLines(lines), record)) << where;
    EXPECT_EQ(BitsOf(record.gammaAngles), BitsOf({0.0f, 45.0f, 90.0f})) << where;
    EXPECT_TRUE(record.intensities.empty()) << where;
  }
  // The same counts with a valid symmetry read.
  EXPECT_TRUE(Read(JoinLines(PlaneLines(4, 24, 26))));
  EXPECT_TRUE(Read(JoinLines(PlaneLines(3, 4, 6))));
  EXPECT_TRUE(Read(JoinLines(PlaneLines(2, 1, 3))));
}

// Counts that ask for more values than the rest of the file could hold, or
// negative counts, fail before anything is reserved for them.
TEST(ReadEulumdat, ImpossibleCountsFailWithoutReserving) {
  struct Case {
    std::size_t line;  // 1-based file line
    const char* count;
  };
  const Case cases[] = {
      {26, "2147483647"}, {26, "715827883"}, {26, "-1"}, {26, "-2147483648"},
      {4, "2147483647"},  {4, "1073741824"}, {4, "-1"},  {4, "-2147483648"},
      {6, "2147483647"},  {6, "1073741824"}, {6, "-1"},  {6, "-2147483648"},
      {4, "4294967297"},  // wraps to 1: the file holds one C-angle and reads
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = LdtLines(LdtFixture{});
    lines[c.line - 1] = c.count;
    const bool ok = Read(JoinLines(lines) + std::string(2048, '\n'));
    EXPECT_EQ(ok, std::string(c.count) == "4294967297") << "line " << c.line << ": " << c.count;
  }

  // 65536 C-planes and 65536 gamma angles are all in the file, but their
  // 2^32 intensities are not; 2^32 is 0 in 32-bit arithmetic.
  LdtFixture fixture;
  fixture.symmetry = 0;
  fixture.cAngles.assign(65536, "0");
  fixture.gammaAngles.assign(65536, "0");
  fixture.intensities = {};
  LuminaireData record;
  EXPECT_FALSE(Read(JoinLines(LdtLines(fixture)) + std::string(4096, '\n'), record));
  EXPECT_EQ(record.gammaAngles.size(), 65536u);
}

TEST(ReadEulumdat, OnlyRegularFiles) {
#ifdef _WIN32
  GTEST_SKIP() << "needs FIFOs, symbolic links and /dev, which Windows lacks or reserves to "
                  "administrators; windows_test has the Windows cases";
#else
  TempDir dir;
  const std::string file = dir / "lamp.ldt";
  WriteFile(file, JoinLines(LdtLines(LdtFixture{})));
  std::filesystem::create_symlink(file, dir / "link.ldt");
  std::filesystem::create_directory(dir / "folder.ldt");
  std::filesystem::create_symlink(dir / "folder.ldt", dir / "folderlink.ldt");
  std::filesystem::create_symlink(dir / "missing.ldt", dir / "dangling.ldt");
  ASSERT_EQ(::mkfifo((dir / "fifo.ldt").c_str(), 0600), 0);

  struct Case {
    std::string path;
    bool readable;
  };
  const Case cases[] = {
      {file, true},
      {dir / "link.ldt", true},
      {dir / "missing.ldt", false},
      {dir / "dangling.ldt", false},
      {dir / "folder.ldt", false},
      {dir / "folderlink.ldt", false},
      {dir / "fifo.ldt", false},  // would wait for a writer if opened blocking
      {"/dev/null", false},
      {"/dev/zero", false},
      {"", false},
  };
  for (const Case& c : cases) {
    LuminaireData record;
    EXPECT_EQ(ReadPath(c.path, record), c.readable) << c.path;
  }
#endif
}

}  // namespace
}  // namespace candorix::test

namespace candorix::test {
namespace {

// Why a read stops, and at which line: one small file per reason.
TEST(ReadEulumdat, RefusalReasons) {
  const std::vector<std::string> valid = LdtLines(LdtFixture{});
  const auto first = [&](std::size_t count) {
    return JoinLines({valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(count)});
  };
  const auto with = [&](std::size_t line, const std::string& text) {
    std::vector<std::string> lines = valid;
    lines[line - 1] = text;
    return JoinLines(lines);
  };
  LdtFixture threePlanes;
  threePlanes.symmetry = 2;
  threePlanes.cAngles = {"0", "90", "180", "270"};
  threePlanes.intensities.assign(3, {"1", "2", "3"});
  const std::vector<std::string> fourAngles = LdtLines(threePlanes);
  std::vector<std::string> lastMissing = fourAngles;
  lastMissing.pop_back();
  LdtFixture sixPlanes;
  sixPlanes.symmetry = 3;
  sixPlanes.cAngles = {"0", "60", "120", "180", "240", "300"};
  sixPlanes.intensities.assign(4, {"1", "2", "3"});

  struct Case {
    std::string bytes;
    ReadError error;
    std::int64_t line;
    std::string reason;
  };
  const Case cases[] = {
      {"", ReadError::kEndsBefore, 1, "the file ends before the company identification"},
      {first(5), ReadError::kEndsBefore, 6,
       "the file ends before the number of intensities per C-plane"},
      {first(31), ReadError::kEndsBefore, 32, "the file ends before the wattage of lamp set 1"},
      {first(36), ReadError::kEndsBefore, 37, "the file ends before direct ratio 5"},
      {JoinLines({fourAngles.begin(), fourAngles.begin() + 44}), ReadError::kEndsBefore, 45,
       "the file ends before C-plane angle 3"},
      {first(42), ReadError::kTooManyValues, 4,
       "number of C-planes 1 asks for more lines than the file has"},
      {first(45), ReadError::kEndsBefore, 46, "the file ends before gamma angle 3"},
      {first(48), ReadError::kEndsBefore, 49, "the file ends before intensity 3 of C-plane 1"},
      {JoinLines(lastMissing), ReadError::kEndsBefore, 58,
       "the file ends before intensity 3 of C-plane 3"},
      {with(3, "7"), ReadError::kBadSymmetry, 3, "symmetry indicator 7 is not 0 to 4"},
      {with(4, "-3"), ReadError::kNegativeCount, 4, "number of C-planes -3 is negative"},
      {with(6, "-1"), ReadError::kNegativeCount, 6,
       "number of intensities per C-plane -1 is negative"},
      {with(26, "1000000"), ReadError::kTooManyValues, 26,
       "number of lamp sets 1000000 asks for more lines than the file has"},
      {with(4, "0"), ReadError::kTooFewCPlanes, 4, "symmetry 1 needs at least 1 C-plane, not 0"},
      {JoinLines(LdtLines(sixPlanes)), ReadError::kSymmetryThreePlanes, 4,
       "symmetry 3 needs a positive multiple of 4 C-planes, not 6"},
  };
  for (const Case& c : cases) {
    LuminaireData record;
    const ReadResult result = record.ParseEulumdat(c.bytes);
    EXPECT_FALSE(result) << c.reason;
    EXPECT_EQ(result.error, c.error) << c.reason;
    EXPECT_EQ(result.line, c.line) << c.reason;
    EXPECT_EQ(result.reason, c.reason);
    EXPECT_EQ(result.systemError, 0) << c.reason;
    EXPECT_FALSE(Read(c.bytes)) << c.reason;  // the same from a file
  }

  // A file that is in the way or missing has no line.
  TempDir dir;
  LuminaireData record;
  ReadResult result = record.ReadEulumdat(dir / "missing.ldt");
  EXPECT_EQ(result.error, ReadError::kSystem);
#ifdef _WIN32
  EXPECT_EQ(result.systemError, 2);  // ERROR_FILE_NOT_FOUND, in the system's own words
  EXPECT_FALSE(result.reason.empty());
#else
  EXPECT_EQ(result.systemError, ENOENT);
  EXPECT_EQ(result.reason, "No such file or directory");
#endif
  EXPECT_EQ(result.line, 0);
  result = record.ReadEulumdat(dir.path().string());
  EXPECT_EQ(result.error, ReadError::kNotRegularFile);
  EXPECT_EQ(result.reason, "not a regular file");
  EXPECT_EQ(result.line, 0);
}

// The bytes of `text` as UTF-16, each character taken as one code unit.
std::string Utf16(std::string_view text, bool littleEndian) {
  std::string out;
  for (const char c : text) {
    out += littleEndian ? std::string{c, '\0'} : std::string{'\0', c};
  }
  return out;
}

// A zip archive's first local header, for an entry named `name`.
std::string ZipStart(const std::string& name) {
  std::string header("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10);
  header += std::string(16, '\x01');  // time, date, CRC and sizes
  header += static_cast<char>(name.size());
  header += std::string(3, '\0');
  return header + name + std::string(40, '\x7f');
}

// A file of another kind is refused for what it is, with no line, before
// any of its lines is taken for an EULUMDAT value; the same from memory and
// from a file.
TEST(ReadEulumdat, FilesOfOtherKinds) {
  const std::string ldt = JoinLines(LdtLines(LdtFixture{}));
  const std::string ldtCrLf = JoinLines(LdtLines(LdtFixture{}), "\r\n");
  const std::string ies =
      "IESNA:LM-63-1995\r\n[TEST] T-1\r\n[MANUFAC] ACME\r\nTILT=NONE\r\n"
      "1 -1 1 3 1 1 2 0.5 0.5 0\r\n1.0 1 10\r\n0 45 90\r\n0\r\n100 50 0\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    ReadError error;
    std::string reason;
  };
  const std::string lm63 = "an LM-63 (IES) file, not EULUMDAT";
  const std::string utf16 = "UTF-16 text; save the file as ASCII or UTF-8";
  const Case cases[] = {
      {"LM-63-1995", ies, ReadError::kLm63File, lm63},
      {"LM-63-2019", "IES:LM-63-2019\n[TEST] 1\nTILT=NONE\n1 1000 1 3 1 1 2 0.5 0.5 0\n",
       ReadError::kLm63File, lm63},
      {"LM-63 with a byte-order mark", "\xEF\xBB\xBF" + ies, ReadError::kLm63File, lm63},
      // LM-63-1986 has no first line of its own, only keywords before TILT=.
      {"LM-63-1986", "Luminaire XY\nTest lab\nTILT=NONE\n1 1000 1 3 1 1 2 0 0 0\n1 1 10\n",
       ReadError::kLm63File, lm63},
      {"UTF-16LE with a byte-order mark", "\xFF\xFE" + Utf16(ldt, true), ReadError::kUtf16Text,
       utf16},
      {"UTF-16BE with a byte-order mark", "\xFE\xFF" + Utf16(ldtCrLf, false), ReadError::kUtf16Text,
       utf16},
      {"UTF-16LE without one", Utf16(ldtCrLf, true), ReadError::kUtf16Text, utf16},
      {"UTF-16BE without one", Utf16(ldt, false), ReadError::kUtf16Text, utf16},
      {"a byte-order mark and three characters",
       std::string("\xFE\xFF\0"
                   "1\0"
                   "2\0"
                   "3",
                   8),
       ReadError::kUtf16Text, utf16},
      {"CR line ends", JoinLines(LdtLines(LdtFixture{}), "\r"), ReadError::kCrOnlyLineEnds,
       "lines end in CR only"},
      {"CR line ends, one LF at the end", JoinLines(LdtLines(LdtFixture{}), "\r") + "\n",
       ReadError::kCrOnlyLineEnds, "lines end in CR only"},
      {"XML", "<?xml version=\"1.0\"?>\n<luminaire/>\n", ReadError::kXmlFile,
       "an XML file, not EULUMDAT"},
      {"XML without a declaration", "<Sensor>\r\n  <!-- To be defined -->\r\n</Sensor>",
       ReadError::kXmlFile, "an XML file, not EULUMDAT"},
      {"GLDF", ZipStart("product.xml"), ReadError::kGldfFile,
       "a GLDF file (a zip archive), not EULUMDAT"},
      {"another zip", ZipStart("ldc/lamp.ldt"), ReadError::kZipArchive,
       "a zip archive, not EULUMDAT"},
  };
  for (const Case& c : cases) {
    LuminaireData record;
    const ReadResult result = record.ParseEulumdat(c.bytes);
    EXPECT_EQ(result.error, c.error) << c.what;
    EXPECT_EQ(result.reason, c.reason) << c.what;
    EXPECT_EQ(result.line, 0) << c.what;
    EXPECT_FALSE(Read(c.bytes)) << c.what;  // and the same from a file
  }

  // Files that only look like those at a glance are EULUMDAT files.
  const std::vector<std::string> lines = LdtLines(LdtFixture{});
  const auto with = [&](std::size_t line, const std::string& text) {
    std::vector<std::string> changed = lines;
    changed[line - 1] = text;
    return JoinLines(changed, "\r\n");
  };
  const std::string alike[] = {
      with(1, "IES Lighting Ltd"), with(1, "<ACME>"),
      with(9, "Spot TILT=30"),     with(9, "<b>Spot</b>"),
      with(1, "ACME\rLighting"),   JoinLines(lines, "\r\r\n"),
      "\xEF\xBB\xBF" + ldt,        with(1, std::string("PK\x03", 3)),
  };
  for (const std::string& bytes : alike) EXPECT_TRUE(Read(bytes)) << bytes.substr(0, 20);

  // A stream that hands out a few bytes a time is looked at as far.
  struct Trickle {
    std::string bytes;
    std::size_t at = 0;
    static std::int64_t Read(void* context, char* buffer, std::size_t capacity) {
      auto& self = *static_cast<Trickle*>(context);
      const std::size_t n = std::min({capacity, std::size_t{7}, self.bytes.size() - self.at});
      self.bytes.copy(buffer, n, self.at);
      self.at += n;
      return static_cast<std::int64_t>(n);
    }
  };
  for (const Case& c : cases) {
    Trickle source{c.bytes};
    LuminaireData record;
    const ReadResult result = record.ReadEulumdat(ByteSource{Trickle::Read, &source});
    EXPECT_EQ(result.error, c.error) << c.what << ", a few bytes a time";
  }
  Trickle source{ldtCrLf};
  LuminaireData record;
  EXPECT_TRUE(record.ReadEulumdat(ByteSource{Trickle::Read, &source}));
}

// A stream that fails part of the way: the system's reason at the line the
// read had reached, whatever it had read before.
TEST(ReadEulumdat, StreamReadError) {
  struct FailingSource {
    std::string bytes;
    bool sent = false;
    static std::int64_t Read(void* context, char* buffer, std::size_t capacity) {
      auto& self = *static_cast<FailingSource*>(context);
      if (self.sent) return -EIO;
      self.sent = true;
      const std::size_t n = std::min(capacity, self.bytes.size());
      self.bytes.copy(buffer, n);
      return static_cast<std::int64_t>(n);
    }
  };
  const std::vector<std::string> lines = LdtLines(LdtFixture{});
  FailingSource source{JoinLines({lines.begin(), lines.begin() + 30}) + "1"};
  LuminaireData record;
  const ReadResult result = record.ReadEulumdat(ByteSource{FailingSource::Read, &source, 100000});
  EXPECT_EQ(result.error, ReadError::kSystem);
  EXPECT_EQ(result.systemError, EIO);
  EXPECT_EQ(result.reason, "Input/output error");
  EXPECT_EQ(result.line, 31);
}

}  // namespace
}  // namespace candorix::test

// LuminaireData::ParseLm63 and ReadLm63: small LM-63 files of every edition
// and layout against the exact records they give, and every refusal with
// its line and reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "candorix/luminaire_data.h"
#include "failing_allocator.h"
#include "record_difference.h"

namespace candorix::test {
namespace {

// The lines of a small LM-63 file, to be changed by a test. Its default has
// one horizontal angle, three vertical ones and 1000 lm of lamps, so that
// candela and cd/klm are the same numbers.
struct Ies {
  std::string first = "IESNA:LM-63-2002";
  std::vector<std::string> labels = {"[TEST] T-1",      "[TESTLAB] Lab",  "[ISSUEDATE] 2024-01-02",
                                     "[MANUFAC] Maker", "[LUMCAT] CAT-1", "[LUMINAIRE] Downlight",
                                     "[LAMP] LED 10W"};
  std::string tilt = "TILT=NONE";
  // In order: number of lamps, lumens per lamp, multiplier, number of vertical angles, number of
  // horizontal angles, photometric type, units type, then width, length and height of the opening.
  // The two counts are plain text and do not follow the members below, so a test that changes how
  // many angles there are must change this line too.
  std::string lineA = "1 1000 1 3 1 1 2 0.1 0.2 0";
  // The ballast factor, the second factor, whose use depends on the edition, and the input watts.
  std::string lineB = "1 1 10";
  std::string vertical = "0 45 90";
  std::string horizontal = "0";
  // One string per line of the file. More strings than the counts call for put further lines after
  // the last value, which is how a test adds trailing text.
  std::vector<std::string> candela = {"100 50 0"};

  // Lines 1 to 9 are the first line, the labels and TILT=; line A is 10.
  std::string Text(std::string_view lineEnd = "\r\n") const {
    std::string text;
    const auto add = [&](const std::string& line) {
      text += line;
      text += lineEnd;
    };
    if (!first.empty()) add(first);
    for (const std::string& label : labels) add(label);
    add(tilt);
    add(lineA);
    add(lineB);
    add(vertical);
    add(horizontal);
    for (const std::string& row : candela) add(row);
    return text;
  }
};

// The parentheses of the call keep the commas of the list together. A bare braced list inside
// EXPECT_EQ would be split by the preprocessor into several macro arguments.
std::vector<float> Floats(std::initializer_list<float> values) { return values; }

// What a read of `bytes` gives in memory, after checking that a stream
// handing them out a byte at a time gives the same.
ReadResult Parse(const std::string& bytes, LuminaireData& record, Lm63Details& details) {
  // The in-memory read fills the caller's record and details. The streamed one below goes into
  // objects of its own and serves for comparison only.
  const ReadResult result = record.ParseLm63(bytes, details);
  struct Bytes {
    std::string_view rest;
    static std::int64_t Read(void* context, char* buffer, std::size_t capacity) {
      auto& self = *static_cast<Bytes*>(context);
      // A return of 0 tells the reader that the data have ended. Handing out one byte per call
      // puts a read boundary inside each longer number, keyword and CR LF pair, so state lost
      // between two reads would show up as a difference.
      if (self.rest.empty() || capacity == 0) return 0;
      buffer[0] = self.rest.front();
      self.rest.remove_prefix(1);
      return 1;
    }
  } source{bytes};
  LuminaireData streamed;
  Lm63Details streamedDetails;
  // The size is passed along so that counts too large for the file are refused with the same error
  // and line as in memory; without a size such a read ends later, with another error. The streamed
  // record is fresh, so when a test parses into a used record, this comparison also shows that
  // nothing of the earlier read is left in it.
  const ReadResult again =
      streamed.ReadLm63(ByteSource{Bytes::Read, &source, bytes.size()}, streamedDetails);
  // These are EXPECT checks because the function returns a value, and GoogleTest's ASSERT macros
  // work only in functions that return void.
  EXPECT_EQ(again.error, result.error);
  EXPECT_EQ(again.line, result.line);
  EXPECT_EQ(again.reason, result.reason);
  // Records are compared after a success only. What a refused read leaves in the record is not
  // pinned down here.
  if (result) {
    EXPECT_EQ(RecordDifference(streamed, record), "");
    EXPECT_EQ(streamedDetails.notes, details.notes);
  }
  return result;
}

TEST(ReadLm63, TheDefaultFileGivesTheRecord) {
  LuminaireData r;
  Lm63Details d;
  const ReadResult result = Parse(Ies{}.Text(), r, d);
  ASSERT_TRUE(result) << result.line << ": " << result.reason;
  EXPECT_EQ(d.edition, 2002);
  EXPECT_EQ(r.companyId, "Maker");
  EXPECT_EQ(r.reportNumber, "T-1");
  EXPECT_EQ(r.luminaireName, "Downlight");
  EXPECT_EQ(r.luminaireNumber, "CAT-1");
  // Neither read function is given a name for its input, so the file name stays empty.
  EXPECT_EQ(r.fileName, "");
  EXPECT_EQ(r.dateUser, "2024-01-02");
  EXPECT_EQ(r.typeIndicator, 1);
  EXPECT_EQ(r.symmetry, 1);
  EXPECT_EQ(r.cPlaneCount, 1);
  // A single plane has no spacing, hence 0, while the vertical angles 0, 45 and 90 are evenly
  // spaced and give a step of 45.
  EXPECT_EQ(r.cPlaneStep, 0.0f);
  EXPECT_EQ(r.gammaCount, 3);
  EXPECT_EQ(r.gammaStep, 45.0f);
  EXPECT_EQ(r.storedPlaneCount, 1);
  EXPECT_EQ(r.cAngles, Floats({0}));
  EXPECT_EQ(r.gammaAngles, Floats({0, 45, 90}));
  EXPECT_EQ(r.intensities, Floats({100, 50, 0}));
  ASSERT_EQ(r.lampSetCount, 1);
  ASSERT_EQ(r.lampSets.size(), 1u);
  EXPECT_EQ(r.lampSets[0].lampCount, 1);
  EXPECT_EQ(r.lampSets[0].lampType, "LED 10W");
  // The flux of the whole set: 1 lamp of 1000 lm.
  EXPECT_EQ(r.lampSets[0].totalFlux, 1000.0f);
  EXPECT_EQ(r.lampSets[0].wattage, 10.0f);
  EXPECT_EQ(r.intensityFactor, 1.0f);
  // LM-63's length is line 16, its width line 17.
  EXPECT_EQ(r.areaLength, 200);
  // The opening is written in metres, width before length: 0.1 gives a width of 100 mm and 0.2 a
  // length of 200 mm.
  EXPECT_EQ(r.areaWidth, 100);
  EXPECT_EQ(r.areaHeightC0, 0);
  EXPECT_EQ(r.luminaireLength, 0);
  EXPECT_EQ(r.tilt, 0.0f);
  EXPECT_EQ(r.directRatios, (std::array<float, 10>{}));
  EXPECT_TRUE(d.notes.empty());
  EXPECT_FALSE(d.tiltIncluded);
  EXPECT_EQ(d.tiltLine, 9);
  EXPECT_EQ(d.keywords.size(), 7u);
  EXPECT_EQ(d.keywords[1].name, "TESTLAB");
  EXPECT_EQ(d.keywords[1].text, "Lab");
  EXPECT_EQ(d.keywords[1].line, 3);
}

// Each edition by its first line: the keywords it uses (a 1986 file's
// label lines are free text, but one in the form of a keyword is read as
// one), and the second number of the ballast line, which 1986 and 1991
// apply as a factor.
TEST(ReadLm63, Editions) {
  struct Case {
    std::string first;
    std::vector<std::string> labels;
    std::int32_t edition;
    std::string company;
    std::string date;
    float intensity;  // of the first candela value, 100 as written, ballast line "1 2 10"
  };
  // The 2002 case has both dates, and [ISSUEDATE] wins over the [DATE] that comes after it. The
  // 2019 case has blanks after its first line, which must not keep the edition from being
  // recognised.
  const std::vector<Case> cases = {
      {"", {"Free text of a 1986 file", "[MANUFAC] M86"}, 1986, "M86", "", 200},
      {"IESNA91", {"[TEST] 1", "[MANUFAC] M91", "[DATE] 1991"}, 1991, "M91", "1991", 200},
      {"IESNA:LM-63-1995",
       {"[TEST] 1", "[MANUFAC] M95", "[DATE] 1995-05"},
       1995,
       "M95",
       "1995-05",
       100},
      {"IESNA:LM-63-2002",
       {"[TEST] 1", "[TESTLAB] L", "[ISSUEDATE] 2002-02", "[DATE] old", "[MANUFAC] M02"},
       2002,
       "M02",
       "2002-02",
       100},
      {"IES:LM-63-2019  ",
       {"[TEST] 1", "[TESTLAB] L", "[ISSUEDATE] 2019-09", "[MANUFAC] M19", "[FILEGENINFO] sim"},
       2019,
       "M19",
       "2019-09",
       100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edition);
    Ies ies;
    ies.first = c.first;
    ies.labels = c.labels;
    // The second factor is 2 so that its use can be seen: 100 as written becomes 200 in the 1986
    // and 1991 cases and stays 100 from 1995 on. The details hold the 2 in either case.
    ies.lineB = "1 2 10";
    LuminaireData r;
    Lm63Details d;
    const ReadResult result = Parse(ies.Text(), r, d);
    ASSERT_TRUE(result) << result.line << ": " << result.reason;
    EXPECT_EQ(d.edition, c.edition);
    EXPECT_EQ(r.companyId, c.company);
    EXPECT_EQ(r.dateUser, c.date);
    EXPECT_EQ(r.intensities[0], c.intensity);
    EXPECT_EQ(d.secondFactor, 2.0f);
    // Each label line gives one entry, the free text of the 1986 case included. That holds because
    // no case has a [MORE] line, which would be joined to the entry before it.
    EXPECT_EQ(d.keywords.size(), c.labels.size());
  }
  // A 1986 file's label lines are kept as text without a keyword.
  Ies ies;
  ies.first = "";
  ies.labels = {"Free text"};
  LuminaireData r;
  Lm63Details d;
  ASSERT_TRUE(Parse(ies.Text(), r, d));
  ASSERT_EQ(d.keywords.size(), 1u);
  EXPECT_EQ(d.keywords[0].name, "");
  EXPECT_EQ(d.keywords[0].text, "Free text");
  EXPECT_EQ(d.keywords[0].line, 1);
}

// Numbers may be separated by blanks, tabs, commas and line ends anywhere.
TEST(ReadLm63, AnyLayoutOfTheNumbersGivesTheSameRecord) {
  LuminaireData expected;
  Lm63Details details;
  ASSERT_TRUE(Parse(Ies{}.Text(), expected, details));
  // The same 20 numbers as the default file, in the same order. No line end follows them, so in
  // the layouts made from this string the last value is ended by the end of the data.
  const std::string numbers = "1 1000 1 3 1 1 2 0.1 0.2 0 1 1 10 0 45 90 0 100 50 0";
  std::vector<std::string> layouts;
  layouts.push_back(numbers);  // all on one line
  std::string each;            // one per line, LF only
  std::string commas;
  for (const char c : numbers) {
    each += c == ' ' ? '\n' : c;
    commas += c == ' ' ? ',' : c;
  }
  layouts.push_back(each);
  layouts.push_back(commas);
  // Mixes the separators, adds an empty line and breaks lines in the middle of the angles. The
  // numbers are spelled differently too: .1 for 0.1, 2e-1 for 0.2, 0. for 0 and 1E1 for 10.
  layouts.push_back("  1\t1000 ,1 3\r\n\r\n1 1 2 .1 2e-1 0. 1 1 1E1\n0 45\n90 0 100 50 0");
  for (const std::string& layout : layouts) {
    SCOPED_TRACE(layout);
    // These lines repeat the default labels, so a difference between the records can come only
    // from the layout of the numbers.
    const std::string text =
        "IESNA:LM-63-2002\r\n[TEST] T-1\r\n[TESTLAB] Lab\r\n[ISSUEDATE] 2024-01-02\r\n"
        "[MANUFAC] Maker\r\n[LUMCAT] CAT-1\r\n[LUMINAIRE] Downlight\r\n[LAMP] LED 10W\r\n"
        "TILT=NONE\r\n" +
        layout;
    LuminaireData r;
    Lm63Details d;
    const ReadResult result = Parse(text, r, d);
    ASSERT_TRUE(result) << result.line << ": " << result.reason;
    EXPECT_EQ(RecordDifference(r, expected), "");
  }
}

// The horizontal angles give the symmetry and the C-planes of the full
// circle; the rows EULUMDAT stores follow its order for that symmetry.
TEST(ReadLm63, HorizontalAnglesGiveTheSymmetry) {
  struct Case {
    std::string horizontal;
    std::vector<std::string> candela;  // one value per row (one vertical angle)
    std::int32_t symmetry;
    std::vector<float> cAngles;
    std::vector<float> stored;  // the candela value of each stored row
  };
  // Planes up to 180 are mirrored at 360 - C: for "0 30 180", C30 also gives C330. Planes from 90
  // to 270 are mirrored at 180 - C: for "90 120 180 270", C120 gives C60 and C180 gives C0, so C0,
  // C60, C90, C120, C180 and C270 hold 3, 2, 1, 2, 3 and 4. A plane at 360 repeats C0 and is
  // dropped, which leaves "0 360" with one plane.
  const std::vector<Case> cases = {
      {"0", {"1"}, 1, {0}, {1}},
      {"0 90", {"1", "2"}, 4, {0, 90, 180, 270}, {1, 2}},
      {"0 45 90", {"1", "2", "3"}, 4, {0, 45, 90, 135, 180, 225, 270, 315}, {1, 2, 3}},
      {"0 90 180", {"1", "2", "3"}, 2, {0, 90, 180, 270}, {1, 2, 3}},
      {"0 30 180", {"1", "2", "3"}, 2, {0, 30, 180, 330}, {1, 2, 3}},
      // Symmetry 3 stores C270 through C0 to C90: the LM-63 rows backwards.
      {"90 180 270", {"1", "2", "3"}, 3, {0, 90, 180, 270}, {3, 2, 1}},
      {"90 135 180 225 270",
       {"1", "2", "3", "4", "5"},
       3,
       {0, 45, 90, 135, 180, 225, 270, 315},
       {5, 4, 3, 2, 1}},
      // 180 not in the middle: the full circle, mirrored.
      {"90 120 180 270", {"1", "2", "3", "4"}, 0, {0, 60, 90, 120, 180, 270}, {3, 2, 1, 2, 3, 4}},
      {"0 180 360", {"1", "2", "1"}, 0, {0, 180}, {1, 2}},
      {"0 360", {"7", "7"}, 0, {0}, {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.horizontal);
    Ies ies;
    // The horizontal count is taken from the number of rows, and the vertical count is 1. With
    // 1000 lm and factors of 1, a stored intensity equals the value written, so it tells which row
    // it came from.
    ies.lineA = "1 1000 1 1 " + std::to_string(c.candela.size()) + " 1 2 0 0 0";
    ies.vertical = "0";
    ies.horizontal = c.horizontal;
    ies.candela = c.candela;
    LuminaireData r;
    Lm63Details d;
    const ReadResult result = Parse(ies.Text(), r, d);
    ASSERT_TRUE(result) << result.line << ": " << result.reason;
    EXPECT_EQ(r.symmetry, c.symmetry);
    EXPECT_EQ(r.cPlaneCount, static_cast<std::int32_t>(c.cAngles.size()));
    EXPECT_EQ(r.cAngles, c.cAngles);
    EXPECT_EQ(r.intensities, c.stored);
    EXPECT_EQ(r.storedPlaneCount, static_cast<std::int32_t>(c.stored.size()));
    EXPECT_TRUE(d.notes.empty());
    // What the EULUMDAT reader would accept: the writer's own check.
    std::string ldt;
    EXPECT_TRUE(r.FormatEulumdat(ldt));
  }
}

TEST(ReadLm63, AClosingPlaneThatDiffersIsNoted) {
  Ies ies;
  // The multiplier is 2, and the note speaks of candela after it is applied: 10 and 10.5 become 20
  // and 21, a difference of 1 cd. The stored planes are 20 and 40, and the 21 at 360 degrees is
  // not kept.
  ies.lineA = "1 1000 2 1 3 1 2 0 0 0";
  ies.vertical = "0";
  ies.horizontal = "0 180 360";
  ies.candela = {"10", "20", "10.5"};
  LuminaireData r;
  Lm63Details d;
  ASSERT_TRUE(Parse(ies.Text(), r, d));
  EXPECT_EQ(r.intensities, Floats({20, 40}));
  EXPECT_EQ(d.notes, std::vector<std::string>{
                         "the candela values at 360 degrees differ from those at 0 by up to 1 cd; "
                         "EULUMDAT holds that plane once, with the values at 0"});
}

// What follows the last candela value is not read, but anything other than
// separators is noted with the line it starts on: how many numbers, or the
// first word that is no number. The default file's candela values are on
// line 14.
TEST(ReadLm63, WhatFollowsTheLastValueIsNoted) {
  struct Case {
    std::string name;
    std::vector<std::string> candela;
    std::string note;  // empty for none
    // The defaults of these two members let a case stop after its note; only the case with the
    // short horizontal count sets them.
    std::string horizontal = "0";
    std::vector<float> intensities = {100, 50, 0};
  };
  const std::string prefix = "the file goes on after its last candela value: from line ";
  const std::vector<Case> cases = {
      {"nothing after", {"100 50 0"}, ""},
      {"separators, a NUL's line and 0x1A after",
       {"100 50 0 ,", "", " \t,\f\v ", std::string("\0 12 text\t", 10), "\x1a 12 text"},
       ""},
      {"a stray 0x1A's text", {"100 50 0\x1a", "junk"}, ""},
      {"a NUL ends a line's text only",
       {"100 50 0", std::string("\0 text", 6), "7"},
       prefix + "16, 1 more number that no count calls for is not read"},
      {"one value more than the counts",
       {"100 50 0 25"},
       prefix + "14, 1 more number that no count calls for is not read"},
      // Two planes with a count of one: the second plane's angle is read as
      // the first candela value, and the note is what shows it.
      {"a horizontal count one short",
       {"100 50 0", "80 40 0"},
       prefix + "14, 4 more numbers that no count calls for are not read",
       "0 180",
       {180, 100, 50}},
      {"numbers over lines",
       {"100 50 0", "", "1 2e3 -3", "4,.5"},
       prefix + "16, 5 more numbers that no count calls for are not read"},
      {"text after",
       {"100 50 0", "[END] 1 2"},
       prefix + "15, what follows is not read: \"[END]\", which is no number"},
      {"numbers then text",
       {"100 50 0 7", "8 end\x01 9"},
       prefix + "14, what follows is not read: 2 numbers, then \"end\\x01\" on line 15, which "
                "is no number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ies ies;
    ies.candela = c.candela;
    ies.horizontal = c.horizontal;
    LuminaireData r;
    Lm63Details d;
    const ReadResult result = Parse(ies.Text(), r, d);
    ASSERT_TRUE(result) << result.line << ": " << result.reason;
    // Trailing content never changes the intensities or fails the read; it shows in the notes
    // alone.
    EXPECT_EQ(r.intensities, c.intensities);
    EXPECT_EQ(d.notes,
              c.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.note});
  }
}

// A read that fails after the last candela value fails the file: what
// follows could not be looked at.
TEST(ReadLm63, AReadErrorAfterTheLastValueIsRefused) {
  const std::string text = Ies{}.Text();
  struct Failing {
    std::string_view rest;
    static std::int64_t Read(void* context, char* buffer, std::size_t capacity) {
      auto& self = *static_cast<Failing*>(context);
      // A failing source returns the negated errno value, and the result carries it as a positive
      // systemError. The error comes only after the whole text has been handed out, when the
      // record's values are already complete.
      if (self.rest.empty()) return -EIO;
      const std::size_t n = std::min(capacity, self.rest.size());
      std::copy_n(self.rest.data(), n, buffer);
      self.rest.remove_prefix(n);
      return static_cast<std::int64_t>(n);
    }
  } source{text};
  LuminaireData r;
  Lm63Details d;
  // ReadLm63 is called directly because Parse starts from bytes in memory, where no read can fail.
  const ReadResult result = r.ReadLm63(ByteSource{Failing::Read, &source}, d);
  EXPECT_EQ(result.error, ReadError::kSystem);
  EXPECT_EQ(result.systemError, EIO);
  EXPECT_EQ(result.line, 15);
}

// Relative photometry: cd/klm of the lamps' flux, with the multiplier and
// the ballast factor applied once.
TEST(ReadLm63, MultiplierAndBallastFactorApplyOnce) {
  Ies ies;
  ies.lineA = "2 250 4 3 1 1 2 0 0 0";  // 500 lm of lamps, multiplier 4
  ies.lineB = "0.5 1 12.5";             // ballast factor 0.5
  ies.candela = {"100 50 0"};           // 200, 100 and 0 cd
  LuminaireData r;
  Lm63Details d;
  ASSERT_TRUE(Parse(ies.Text(), r, d));
  // 100 as written, times 4 and 0.5, is 200 cd, and 200 cd over 500 lm is 400 cd/klm.
  EXPECT_EQ(r.intensities, Floats({400, 200, 0}));
  EXPECT_EQ(r.lampSets[0].lampCount, 2);
  EXPECT_EQ(r.lampSets[0].totalFlux, 500.0f);
  EXPECT_EQ(r.lampSets[0].wattage, 12.5f);
  // The multiplier and ballast factor are already in the intensities. Any value but 1 here would
  // have a user of the record apply them a second time.
  EXPECT_EQ(r.intensityFactor, 1.0f);
  EXPECT_EQ(d.multiplier, 4.0f);
  EXPECT_EQ(d.ballastFactor, 0.5f);
}

// Absolute photometry: the flux is the distribution's, by the zonal
// method; a sphere of 100 cd in every direction gives 400 pi lm, half of
// it downward.
TEST(ReadLm63, AbsolutePhotometryTakesTheFluxOfTheDistribution) {
  Ies ies;
  // A lumen value of -1 marks absolute photometry. The multiplier 2 and the ballast factor 0.5
  // cancel out, so the values stay at 100 cd.
  ies.lineA = "2 -1 2 3 1 1 2 0 0 0";
  ies.lineB = "0.5 1 30";
  ies.vertical = "0 90 180";
  ies.candela = {"100 100 100"};
  LuminaireData r;
  Lm63Details d;
  ASSERT_TRUE(Parse(ies.Text(), r, d));
  const auto flux = static_cast<float>(400.0 * std::numbers::pi);
  // The negative lamp count is how EULUMDAT marks absolute photometry; its size is still the
  // number of lamps.
  EXPECT_EQ(r.lampSets[0].lampCount, -2);
  EXPECT_FLOAT_EQ(r.lampSets[0].totalFlux, flux);
  // The intensities are relative to the computed flux: 100 cd over about 1256.64 lm is about 79.6
  // cd/klm.
  EXPECT_FLOAT_EQ(r.intensities[0], 100.0f * 1000.0f / flux);
  EXPECT_EQ(r.lightOutputRatio, 100.0f);
  EXPECT_FLOAT_EQ(r.downwardFluxFraction, 50.0f);
  ASSERT_EQ(d.notes.size(), 1u);
  // The prefix pins the leading digits of 400 pi, 1256.637, and leaves the rest of the sentence
  // free.
  EXPECT_TRUE(d.notes[0].starts_with("absolute photometry: the flux, 1256.63"));
  EXPECT_EQ(d.lumensPerLamp, -1.0f);
}

TEST(ReadLm63, RelativePhotometryGivesTheLightOutputRatio) {
  Ies ies;
  ies.lineA = "1 1000 1 3 1 1 2 0 0 0";
  ies.vertical = "0 90 180";
  ies.candela = {"100 100 100"};
  LuminaireData r;
  Lm63Details d;
  ASSERT_TRUE(Parse(ies.Text(), r, d));
  // A sphere of 100 cd gives about 1256.64 lm against 1000 lm of lamps, a ratio of about 125.66
  // percent. A ratio above 100 is kept as it is, not capped.
  EXPECT_FLOAT_EQ(r.lightOutputRatio, static_cast<float>(40.0 * std::numbers::pi));
  EXPECT_FLOAT_EQ(r.downwardFluxFraction, 50.0f);
}

// The luminous opening in millimetres, from feet or metres; a negative
// width is a circle, which EULUMDAT gives as a width of 0.
TEST(ReadLm63, LuminousOpening) {
  struct Case {
    std::string opening;  // units, width, length, height
    std::int32_t areaLength;
    std::int32_t areaWidth;
    std::int32_t height;
    std::size_t notes;
  };
  // Feet are rounded to whole millimetres: 1 ft is 304.8 mm and gives 305, 0.5 ft is 152.4 mm and
  // gives 152. A circle takes its diameter from the width and stores it as the length. A positive
  // length that contradicts the circle is dropped with a note, as -0.3 with 0.2 gives 300 by 0. A
  // negative length beside a positive width counts by its size, again with a note.
  const std::vector<Case> cases = {
      {"2 0.15 0.6 0.05", 600, 150, 50, 0}, {"1 0.5 1 0", 305, 152, 0, 0},
      {"2 -0.56 -0.56 0", 560, 0, 0, 0},    {"2 -0.3 0 0.1", 300, 0, 100, 0},
      {"2 -0.3 0.2 0", 300, 0, 0, 1},       {"2 0.2 -0.3 0", 300, 200, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opening);
    Ies ies;
    const std::size_t space = c.opening.find(' ');
    ies.lineA = "1 1000 1 3 1 1 " + c.opening.substr(0, space) + c.opening.substr(space);
    LuminaireData r;
    Lm63Details d;
    ASSERT_TRUE(Parse(ies.Text(), r, d));
    EXPECT_EQ(r.areaLength, c.areaLength);
    EXPECT_EQ(r.areaWidth, c.areaWidth);
    EXPECT_EQ(r.areaHeightC0, c.height);
    // LM-63 has one height for the opening, so the C0 and C270 heights of the record are the same.
    EXPECT_EQ(r.areaHeightC270, c.height);
    EXPECT_EQ(d.notes.size(), c.notes);
  }
}

TEST(ReadLm63, KeywordsFillTheTextsCutWithANote) {
  Ies ies;
  const std::string name(100, 'n');
  // The labels have no [TEST], [TESTLAB] or [ISSUEDATE], yet the file is read, and the notes speak
  // only of the name that was cut. In a 2002 file [DATE] gives the date when there is no
  // [ISSUEDATE].
  ies.labels = {"[MANUFAC]\tMaker",   "[MORE] and Sons", "[LUMINAIRE] " + name, "[_USER] own",
                "[DATE] only a date", "[LAMP]   \t ",    "[MORE] LED"};
  LuminaireData r;
  Lm63Details d;
  ASSERT_TRUE(Parse(ies.Text(), r, d));
  // A [MORE] line continues the keyword before it: joined by a blank in the record's field, by a
  // line feed in the details.
  EXPECT_EQ(r.companyId, "Maker and Sons");
  EXPECT_EQ(r.luminaireName, name.substr(0, 79));
  EXPECT_EQ(r.dateUser, "only a date");
  EXPECT_EQ(r.lampSets[0].lampType, "LED");
  // Seven label lines give five entries, since the two [MORE] lines are merged into [MANUFAC] and
  // [LAMP].
  ASSERT_EQ(d.keywords.size(), 5u);
  EXPECT_EQ(d.keywords[0].text, "Maker\nand Sons");
  EXPECT_EQ(d.keywords[4].text, "\nLED");  // an empty [LAMP] line adds no blank to the field
  EXPECT_EQ(d.keywords[2].name, "_USER");
  EXPECT_EQ(d.notes, std::vector<std::string>{
                         "[LUMINAIRE]: the luminaire name holds the first 79 of its 100 bytes"});
}

TEST(ReadLm63, TiltIncludeIsKept) {
  Ies ies;
  ies.tilt = "TILT=INCLUDE";
  // The tilt block stands between TILT= and the header numbers: the geometry, the number of
  // angles, the angles, then as many factors.
  ies.lineA = "1\r\n3\r\n0 45 90\r\n1 1 1\r\n" + ies.lineA;
  LuminaireData r;
  Lm63Details d;
  ASSERT_TRUE(Parse(ies.Text(), r, d));
  EXPECT_TRUE(d.tiltIncluded);
  EXPECT_EQ(d.tiltGeometry, 1);
  EXPECT_EQ(d.tiltAngles, Floats({0, 45, 90}));
  EXPECT_EQ(d.tiltFactors, Floats({1, 1, 1}));
  EXPECT_TRUE(CheckEulumdatForm(d));
  EXPECT_EQ(r.intensities, Floats({100, 50, 0}));

  // Cuts off the first tilt block at the start of the header numbers and puts a new one in front:
  // geometry 2, two angles, 0 and 45, with the factors 1 and 0.875. The record and details are
  // used again, so the factors must be replaced, not appended. 0.875 is exact in binary, which
  // allows the plain comparison.
  ies.lineA = "2 2 0 45 1 0.875 " + ies.lineA.substr(ies.lineA.find("1 1000"));
  ASSERT_TRUE(Parse(ies.Text(), r, d));
  EXPECT_EQ(d.tiltFactors, Floats({1, 0.875f}));
  // Reading a file with such factors succeeds; the refusal comes from this separate check of the
  // details, and it names the TILT= line.
  const ReadResult check = CheckEulumdatForm(d);
  EXPECT_EQ(check.error, ReadError::kNoEulumdatForm);
  EXPECT_EQ(check.line, 9);
  EXPECT_EQ(check.reason,
            "tilt factor 2, 0.875 at 45 degrees, has no EULUMDAT form: only tilt factors of 1 "
            "convert");
}

// Every refusal: its error, its line and its reason. Lines 1 to 8 are the
// first line and the labels, 9 TILT=, 10 and 11 the header numbers, 12 the
// vertical angles, 13 the horizontal ones, 14 on the candela values.
TEST(ReadLm63, Refusals) {
  struct Case {
    std::string name;
    std::string text;
    ReadError error;
    std::int64_t line;
    std::string reason;
  };
  // Builds the text of a default file after one change, so that a case shows just what makes it
  // fail.
  const auto with = [](auto change) {
    Ies ies;
    change(ies);
    return ies.Text();
  };
  const std::string whole = Ies{}.Text();
  const std::vector<Case> cases = {
      {"empty", "", ReadError::kEndsBefore, 1, "the file ends before the TILT= line"},
      {"no TILT", "IESNA:LM-63-2002\r\n[TEST] x\r\n", ReadError::kEndsBefore, 3,
       "the file ends before the TILT= line"},
      {"ends in line A", whole.substr(0, whole.find("1 1000 1") + 8), ReadError::kEndsBefore, 10,
       "the file ends before the number of vertical angles"},
      {"one value short", with([](Ies& i) { i.candela = {"100 50"}; }), ReadError::kEndsBefore, 15,
       "the file ends before candela value 3 of horizontal angle 1"},
      {"0x1A ends the file", with([](Ies& i) { i.candela = {"100 50 \x1a 0"}; }),
       ReadError::kEndsBefore, 14, "the file ends before candela value 3 of horizontal angle 1"},
      {"no number", with([](Ies& i) { i.vertical = "0 4x5 90"; }), ReadError::kNotANumber, 12,
       "vertical angle 2 is no number: \"4x5\""},
      {"a control byte shown", with([](Ies& i) { i.vertical = "0 4\x01 90"; }),
       ReadError::kNotANumber, 12, "vertical angle 2 is no number: \"4\\x01\""},
      {"decimal comma", with([](Ies& i) { i.lineB = "1 1 10;5"; }), ReadError::kNotANumber, 11,
       "the input watts is no number: \"10;5\""},
      {"beyond a float", with([](Ies& i) { i.candela = {"100 1e39 0"}; }), ReadError::kNotFinite,
       14, "candela value 2 of horizontal angle 1 is beyond the range of a float: \"1e39\""},
      {"beyond a double", with([](Ies& i) { i.vertical = "0 45 1e999"; }), ReadError::kNotFinite,
       12, "vertical angle 3 is beyond the range of a float: \"1e999\""},
      {"nan", with([](Ies& i) { i.candela = {"100 NaN 0"}; }), ReadError::kNotFinite, 14,
       "candela value 2 of horizontal angle 1 is not finite: \"NaN\""},
      {"inf", with([](Ies& i) { i.lineB = "1 1 -inf"; }), ReadError::kNotFinite, 11,
       "the input watts is not finite: \"-inf\""},
      {"type B", with([](Ies& i) { i.lineA = "1 1000 1 3 1 2 2 0 0 0"; }),
       ReadError::kNoEulumdatForm, 10,
       "photometric type 2 (type B) has no EULUMDAT form: EULUMDAT holds type C only"},
      {"type A", with([](Ies& i) { i.lineA = "1 1000 1 3 1 3 2 0 0 0"; }),
       ReadError::kNoEulumdatForm, 10,
       "photometric type 3 (type A) has no EULUMDAT form: EULUMDAT holds type C only"},
      {"type 0", with([](Ies& i) { i.lineA = "1 1000 1 3 1 0 2 0 0 0"; }), ReadError::kInconsistent,
       10, "the photometric type 0 is not 1, 2 or 3"},
      {"units 3", with([](Ies& i) { i.lineA = "1 1000 1 3 1 1 3 0 0 0"; }),
       ReadError::kInconsistent, 10, "the units type 3 is not 1 (feet) or 2 (metres)"},
      {"tilt file", with([](Ies& i) { i.tilt = "TILT=lamp.tlt "; }), ReadError::kTiltFile, 9,
       "the tilt data are in the file \"lamp.tlt\", which is not read: include them with "
       "TILT=INCLUDE"},
      {"tilt nothing", with([](Ies& i) { i.tilt = "TILT="; }), ReadError::kTiltFile, 9,
       "TILT= names no tilt data"},
      {"tilt geometry", with([](Ies& i) { i.tilt = "TILT=INCLUDE\r\n4 0"; }),
       ReadError::kInconsistent, 10, "the lamp-to-luminaire geometry 4 is not 1, 2 or 3"},
      {"tilt angles", with([](Ies& i) { i.tilt = "TILT=INCLUDE\r\n1 1000000"; }),
       ReadError::kTooManyValues, 10,
       "the number of tilt angles 1000000 asks for more values than the file has"},
      {"half a count", with([](Ies& i) { i.lineA = "1 1000 1 3.5 1 1 2 0 0 0"; }),
       ReadError::kInconsistent, 10, "the number of vertical angles 3.5 is not a whole number"},
      {"negative count", with([](Ies& i) { i.lineA = "1 1000 1 -3 1 1 2 0 0 0"; }),
       ReadError::kNegativeCount, 10, "the number of vertical angles -3 is negative"},
      {"no angles", with([](Ies& i) { i.lineA = "1 1000 1 3 0 1 2 0 0 0"; }),
       ReadError::kInconsistent, 10, "the number of horizontal angles 0 is not 1 or more"},
      {"no lamps", with([](Ies& i) { i.lineA = "0 1000 1 3 1 1 2 0 0 0"; }),
       ReadError::kInconsistent, 10, "the number of lamps 0 is not 1 or more"},
      {"too many angles", with([](Ies& i) { i.lineA = "1 1000 1 2000000000 1 1 2 0 0 0"; }),
       ReadError::kTooManyValues, 10,
       "the number of vertical angles 2000000000 asks for more values than the file has"},
      {"too many values", with([](Ies& i) { i.lineA = "1 1000 1 3 10 1 2 0 0 0"; }),
       ReadError::kTooManyValues, 10, "30 candela values ask for more values than the file has"},
      {"no lumens", with([](Ies& i) { i.lineA = "1 0 1 3 1 1 2 0 0 0"; }), ReadError::kInconsistent,
       10, "the lumens per lamp 0 are neither positive nor -1 (absolute photometry)"},
      {"vertical order", with([](Ies& i) { i.vertical = "0 50 45"; }), ReadError::kInconsistent, 12,
       "vertical angle 3, 45, is not above vertical angle 2, 50"},
      {"vertical range", with([](Ies& i) { i.vertical = "0 45 180.5"; }), ReadError::kInconsistent,
       12, "vertical angle 3, 180.5, is outside 0 to 180"},
      {"horizontal range", with([](Ies& i) {
         // The count and the rows are changed along with the angles, so the file is consistent
         // apart from its range and only the angles can be refused.
         i.lineA = "1 1000 1 3 2 1 2 0 0 0";
         i.horizontal = "0 270";
         i.candela = {"1 1 1", "1 1 1"};
       }),
       ReadError::kInconsistent, 13,
       "the horizontal angles from 0 to 270 are none of 0, 0 to 90, 0 to 180, 90 to 270 and 0 "
       "to 360"},
      {"one plane not at 0", with([](Ies& i) { i.horizontal = "90"; }), ReadError::kInconsistent,
       13,
       "the horizontal angles from 90 to 90 are none of 0, 0 to 90, 0 to 180, 90 to 270 and 0 to "
       "360"},
      {"90 to 270 without 180", with([](Ies& i) {
         i.lineA = "1 1000 1 3 2 1 2 0 0 0";
         // C0 of the full circle is the mirror image of the plane at 180, so without that plane
         // there is nothing to fill it from.
         i.horizontal = "90 270";
         i.candela = {"1 1 1", "1 1 1"};
       }),
       ReadError::kInconsistent, 13,
       "the horizontal angles from 90 to 270 have no 180, so the EULUMDAT form would have no C0 "
       "plane"},
      {"absolute without light", with([](Ies& i) {
         i.lineA = "1 -1 1 3 1 1 2 0 0 0";
         i.candela = {"0 0 0"};
       }),
       ReadError::kInconsistent, 14,
       "absolute photometry whose candela values give a flux of 0 lm, which cd/klm cannot be "
       "relative to"},
      {"opening too large", with([](Ies& i) { i.lineA = "1 1000 1 3 1 1 2 1e7 0 0"; }),
       ReadError::kInconsistent, 10,
       "the luminous opening is beyond the millimetres EULUMDAT holds"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LuminaireData r;
    Lm63Details d;
    const ReadResult result = Parse(c.text, r, d);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.line, c.line);
    EXPECT_EQ(result.reason, c.reason);
  }
}

// Counts are believed only as far as the values arrive: a stream of unknown
// size claiming two billion angles ends early having held little.
TEST(ReadLm63, MemoryFollowsTheValuesRead) {
  Ies ies;
  // The counts multiply to 2,000,000,000,000 values, while the text has a few dozen bytes.
  ies.lineA = "1 1000 1 2000000000 1000 1 2 0 0 0";
  const std::string text = ies.Text();
  struct Whole {
    std::string_view rest;
    static std::int64_t Read(void* context, char* buffer, std::size_t capacity) {
      auto& self = *static_cast<Whole*>(context);
      const std::size_t n = std::min(capacity, self.rest.size());
      std::copy_n(self.rest.data(), n, buffer);
      self.rest.remove_prefix(n);
      return static_cast<std::int64_t>(n);
    }
  } source{text};
  LuminaireData r;
  Lm63Details d;
  ReadResult result;
  {
    // The budget is 1 MiB, where the claimed vertical angles alone would take 8 GB as floats. The
    // source is given without a size, so the reader cannot refuse the count at once and has to
    // grow its storage as values come in.
    const AllocationBudget budget(std::size_t{1} << 20);
    result = r.ReadLm63(ByteSource{Whole::Read, &source}, d);
    EXPECT_FALSE(budget.Exceeded());
  }
  EXPECT_EQ(result.error, ReadError::kEndsBefore);
  // After the two header lines seven numbers remain, 0 45 90 0 100 50 0, and all are taken as
  // vertical angles, so the eighth is the one not found. They do not ascend, yet the early end is
  // what gets reported: the order is checked only once all the angles are there.
  EXPECT_EQ(result.reason, "the file ends before vertical angle 8");
}

TEST(ReadLm63, DetectInputFormat) {
  struct Case {
    std::string head;
    InputFormat format;
  };
  // TILT= counts only at the start of a line, so "A TILT=NONE" does not make a file LM-63, while a
  // line of its own does even after lines that look like EULUMDAT. A UTF-8 byte order mark before
  // the first line is passed over. EULUMDAT is the answer whenever no sign of LM-63 is found, even
  // for empty input, so it does not mean that the file is valid EULUMDAT.
  const std::vector<Case> cases = {
      {"IESNA:LM-63-2002\r\n", InputFormat::kLm63},
      {"\xEF\xBB\xBFIES:LM-63-2019\r\n", InputFormat::kLm63},
      {"IESNA91\n", InputFormat::kLm63},
      {"A 1986 file\r\nmore text\r\nTILT=NONE\r\n1 1000", InputFormat::kLm63},
      {"TILT=NONE\n", InputFormat::kLm63},
      {"Company\r\n1\r\n2\r\nTILT=NONE\r\n", InputFormat::kLm63},
      {"Company\r\n1\r\n2\r\nA TILT=NONE\r\n", InputFormat::kEulumdat},
      {"PK\x03\x04 TILT=NONE", InputFormat::kEulumdat},
      {"Company\n 3 \n", InputFormat::kEulumdat},
      {"", InputFormat::kEulumdat},
      {"just text", InputFormat::kEulumdat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    EXPECT_EQ(DetectInputFormat(c.head), c.format);
  }
}

}  // namespace
}  // namespace candorix::test

// The conversion of a file as every front end calls it: each kind of failure
// as its typed outcome (stage, code, system error, line, file, outputs
// written), and the library's path functions on the same halves.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "candorix/gldf.h"
#include "candorix/luminaire_data.h"
#include "candorix/output_options.h"
#include "convert_file.h"
#include "test_support.h"
#include "zip_fixture.h"

namespace candorix::test {
namespace {

namespace fs = std::filesystem;
using platform::FileError;
using platform::Outcome;
using platform::Stage;

// Drives platform::ConvertFile over files laid out in temporary directories and compares the
// Outcome it fills, the callbacks it makes and the files it leaves. The number of lamp sets given
// here decides how many LM-63 outputs an input yields, which is how the tests reach partial
// success. Obstacles such as directories and links are put at output names before the call. The
// last tests ask the library's own functions for the same names, codes and bytes.
std::string WithLampSets(std::size_t count) {
  LdtFixture fixture;
  fixture.lampSets.assign(count, {"1", "LED", "1000", "3000", "80", "10"});
  return JoinLines(LdtLines(fixture), "\r\n");
}

// Filled by position in the table below, so a field added or moved here must be changed in each
// row too.
struct Case {
  const char* what;
  std::function<void(const TempDir&)> setup;
  std::string input;  // relative to the directory
  Stage stage;
  ReadError readError;
  FileError writeError;
  // An errno value where the system itself refused, as ENOENT for a missing input; 0 where the
  // converter made the refusal, as for a directory.
  int systemError;
  std::int64_t line;
  // The input when reading failed, the output that could not be written when writing failed, and
  // the last output after success: lamp.i02 for three lamp sets.
  std::string path;  // the file concerned, relative to the directory
  // Stays 0 until the input has been read, since the number of lamp sets is not known before. A
  // failed output still reports the full count, as in 3 planned and 1 written.
  std::int32_t outputCount;
  std::int32_t written;
  std::string reason;
};

void Lamp(const TempDir& dir, std::size_t lampSets = 1) {
  WriteFile(dir / "lamp.ldt", WithLampSets(lampSets));
}

TEST(ConvertFile, EachFailureHasItsCodes) {
  const std::string longName(252, 'n');  // with ".ies" one byte over NAME_MAX
  const std::vector<Case> cases = {
      {"one output", [](const TempDir& d) { Lamp(d); }, "lamp.ldt", Stage::kDone, ReadError::kNone,
       FileError::kNone, 0, 0, "lamp.ies", 1, 1, ""},
      {"three outputs", [](const TempDir& d) { Lamp(d, 3); }, "lamp.ldt", Stage::kDone,
       ReadError::kNone, FileError::kNone, 0, 0, "lamp.i02", 3, 3, ""},
      {"missing input", [](const TempDir&) {}, "lamp.ldt", Stage::kInput, ReadError::kSystem,
       FileError::kNone, ENOENT, 0, "lamp.ldt", 0, 0, "No such file or directory"},
      {"directory as input", [](const TempDir& d) { fs::create_directory(d / "lamp.ldt"); },
       "lamp.ldt", Stage::kInput, ReadError::kNotRegularFile, FileError::kNone, 0, 0, "lamp.ldt", 0,
       0, "not a regular file"},
      {"FIFO as input",
       [](const TempDir& d) { ASSERT_EQ(::mkfifo((d / "lamp.ldt").c_str(), 0600), 0); }, "lamp.ldt",
       Stage::kInput, ReadError::kNotRegularFile, FileError::kNone, 0, 0, "lamp.ldt", 0, 0,
       "not a regular file"},
      {"refused bytes", [](const TempDir& d) { WriteFile(d / "lamp.ldt", "Maker\r\n1\r\n"); },
       "lamp.ldt", Stage::kInput, ReadError::kEndsBefore, FileError::kNone, 0, 3, "lamp.ldt", 0, 0,
       "the file ends before the symmetry indicator"},
      {"output is a directory",
       [](const TempDir& d) {
         Lamp(d);
         fs::create_directory(d / "lamp.ies");
       },
       "lamp.ldt", Stage::kOutput, ReadError::kNone, FileError::kNotRegularFile, 0, 0, "lamp.ies",
       1, 0, "not a regular file"},
      {"output links to a missing file",
       [](const TempDir& d) {
         Lamp(d);
         // The target is relative to the directory of the link and is never created, so the link
         // dangles.
         fs::create_symlink("nowhere.ies", d / "lamp.ies");
       },
       "lamp.ldt", Stage::kOutput, ReadError::kNone, FileError::kLinkToMissingFile, 0, 0,
       "lamp.ies", 1, 0, "a link to a missing file"},
      {"output is the input", [](const TempDir& d) { WriteFile(d / "lamp.ies", WithLampSets(1)); },
       "lamp.ies", Stage::kOutput, ReadError::kNone, FileError::kInputFile, 0, 0, "lamp.ies", 1, 0,
       "leads to the input file"},
      {"second of three outputs",
       [](const TempDir& d) {
         Lamp(d, 3);
         // Blocks only the second name. lamp.i00 is written before it is reached, which gives 1
         // written of 3.
         fs::create_directory(d / "lamp.i01");
       },
       "lamp.ldt", Stage::kOutput, ReadError::kNone, FileError::kNotRegularFile, 0, 0, "lamp.i01",
       3, 1, "not a regular file"},
      {"output name too long for the system",
       [&longName](const TempDir& d) { WriteFile(d / (longName + ".l"), WithLampSets(1)); },
       longName + ".l", Stage::kOutput, ReadError::kNone, FileError::kSystem, ENAMETOOLONG, 0,
       longName + ".ies", 1, 0, "File name too long"},
  };
  Outcome outcome;  // reused, as a front end converting many files does
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each row, so outputs and obstacles of one cannot affect the next.
    TempDir dir;
    // An ASSERT failing inside a setup leaves only that lambda; the conversion below still runs.
    c.setup(dir);
    const bool done = platform::ConvertFile(dir / c.input, OutputOptions{}, outcome);
    EXPECT_EQ(done, c.stage == Stage::kDone);
    EXPECT_EQ(outcome.stage, c.stage);
    EXPECT_EQ(outcome.readError, c.readError);
    EXPECT_EQ(outcome.writeError, c.writeError);
    EXPECT_EQ(outcome.systemError, c.systemError);
    EXPECT_EQ(outcome.line, c.line);
    EXPECT_EQ(outcome.path, dir / c.path);
    EXPECT_EQ(outcome.outputCount, c.outputCount);
    EXPECT_EQ(outcome.written, c.written);
    EXPECT_EQ(outcome.Reason(), c.reason);
  }
}

// Each output announced once it is in place and before the next is begun,
// in order, with the name the outcome then holds.
TEST(ConvertFile, AnnouncesEachOutputWhenItIsInPlace) {
  TempDir dir;
  Lamp(dir, 3);
  // Makes the third output fail, so the test also shows that an output which was not written is
  // not announced.
  fs::create_directory(dir / "lamp.i02");
  struct Seen {
    std::vector<std::string> names;
    std::vector<bool> present;
  } seen;
  // The lambda captures nothing and reaches its state through the context pointer, so seen must
  // outlive the call.
  const platform::Announcer announcer{[](void* context, std::string_view output) {
                                        auto* s = static_cast<Seen*>(context);
                                        s->names.emplace_back(output);
                                        // Looks at the disk during the callback; a check after the
                                        // conversion could not tell whether the file was there
                                        // when announced.
                                        s->present.push_back(fs::is_regular_file(fs::path(output)));
                                      },
                                      &seen};
  Outcome outcome;
  EXPECT_FALSE(platform::ConvertFile(dir / "lamp.ldt", OutputOptions{}, outcome, &announcer));
  EXPECT_EQ(seen.names, (std::vector<std::string>{dir / "lamp.i00", dir / "lamp.i01"}));
  EXPECT_EQ(seen.present, (std::vector<bool>{true, true}));
  EXPECT_EQ(outcome.written, 2);
  EXPECT_EQ(outcome.path, dir / "lamp.i02");
}

// A container: each member reported with its own outcome once its outputs
// are announced, the next converted after one that failed, and the
// container's outcome counting them; no output over the container itself.
TEST(ConvertFile, ConvertsEachMemberOfAContainer) {
  TempDir dir;
  // One member for each course: a gives two outputs, b is refused when read, c meets a directory
  // at its output name, d meets a link to the container, and e succeeds after three failures.
  WriteFile(dir / "p.gldf",
            ZipArchiveBytes({ZipEntry("a.ldt", WithLampSets(2)), ZipEntry("b.ldt", "Maker\r\n"),
                             ZipEntry("c.ldt", WithLampSets(1)), ZipEntry("d.ldt", WithLampSets(1)),
                             ZipEntry("e.ldt", WithLampSets(1))}));
  fs::create_directory(dir / "p.gldf_c.ies");
  // The relative target resolves to the container beside the link, so writing through it would
  // overwrite the archive being read.
  fs::create_symlink("p.gldf", dir / "p.gldf_d.ies");
  // Both callbacks append to this one list, so it shows how announcements and member reports
  // interleave.
  struct Seen {
    std::vector<std::string> events;
  } seen;
  const platform::Announcer announcer{
      [](void* context, std::string_view output) {
        static_cast<Seen*>(context)->events.push_back("written " + std::string(output));
      },
      &seen};
  const platform::MemberReporter reporter{
      [](void* context, std::string_view member, const Outcome& outcome) {
        // Writes the stage as a number, then written/planned, path and reason. In the expected
        // texts 0 is done, 1 input and 2 output; a successful member has an empty reason, hence
        // the space at the end of its line.
        static_cast<Seen*>(context)->events.push_back(
            std::string(member) + ": " + std::to_string(static_cast<int>(outcome.stage)) + " " +
            std::to_string(outcome.written) + "/" + std::to_string(outcome.outputCount) + " " +
            outcome.path + " " + std::string(outcome.Reason()));
      },
      &seen};
  Outcome outcome;
  EXPECT_FALSE(
      platform::ConvertFile(dir / "p.gldf", OutputOptions{}, outcome, &announcer, &reporter));
  // Joining an empty name gives the directory with its trailing separator, ready to be put before
  // file names.
  const std::string d = dir / "";
  EXPECT_EQ(
      seen.events,
      (std::vector<std::string>{
          "written " + d + "p.gldf_a.i00",
          "written " + d + "p.gldf_a.i01",
          d + "p.gldf/a.ldt: 0 2/2 " + d + "p.gldf_a.i01 ",
          d + "p.gldf/b.ldt: 1 0/0 " + d + "p.gldf/b.ldt the file ends before the type indicator",
          d + "p.gldf/c.ldt: 2 0/1 " + d + "p.gldf_c.ies not a regular file",
          d + "p.gldf/d.ldt: 2 0/1 " + d + "p.gldf_d.ies leads to the input file",
          "written " + d + "p.gldf_e.ies",
          d + "p.gldf/e.ldt: 0 1/1 " + d + "p.gldf_e.ies ",
      }));
  EXPECT_EQ(outcome.stage, Stage::kMembers);
  EXPECT_TRUE(outcome.container);
  EXPECT_EQ(outcome.memberCount, 5);
  EXPECT_EQ(outcome.membersConverted, 2);
  // Sums over the members: 2 + 0 + 1 + 1 + 1 planned. Written is 2 from a and 1 from e, while
  // membersConverted counts members, not files.
  EXPECT_EQ(outcome.outputCount, 5);
  EXPECT_EQ(outcome.written, 3);
  EXPECT_EQ(outcome.path, dir / "p.gldf");
  EXPECT_EQ(outcome.Reason(), "3 of 5 members could not be converted");
  // The link must survive as a link, neither followed nor replaced by a regular file.
  EXPECT_TRUE(fs::is_symlink(dir / "p.gldf_d.ies"));
}

// No output of a container replaces another of its outputs: where two
// members' outputs would take one name (ignoring case, as Windows and macOS
// do), the later one is numbered, as the page numbers its zip's entries; a
// member that fails takes no name. The library's ContainerOutputPaths gives
// the names of the files written, for the container read.
TEST(ConvertFile, EachOutputOfAContainerHasANameOfItsOwn) {
  const std::string ldt = WithLampSets(1);
  std::string ies;
  {
    LuminaireData record;
    ASSERT_TRUE(record.ParseEulumdat(ldt));
    ASSERT_TRUE(record.FormatIes(ies, "lamp.ldt", 0));
  }
  // In the first row ldc/a.ldt already has the member path ldc_a (2).ldt, because ldc/A.LDT took
  // that name ignoring case. Its output ldc_a (2).ies then meets the one given to ldc/a.ies and is
  // numbered again, hence (2) (2). In the third row b.ldt holds LM-63 and so turns into EULUMDAT,
  // and the cut c.IES leaves its name free for c.ldt.
  const struct NameCase {
    const char* what;
    std::vector<ZipEntry> entries;
    Lm63Edition edition;
    // False as soon as one member fails, even when the others are written.
    bool done;
    // A member that fails keeps its place with an empty list, so the lists stay aligned with the
    // members by index.
    std::vector<std::vector<std::string>> outputs;  // per member
  } cases[] = {
      {"names equal but for case, and an .ies member holding EULUMDAT",
       {ZipEntry("ldc/A.LDT", ldt), ZipEntry("ldc/a.ies", ldt), ZipEntry("ldc/a.ldt", ldt)},
       Lm63Edition::k1995,
       true,
       {{"p.gldf_ldc_A.ies"}, {"p.gldf_ldc_a (2).ies"}, {"p.gldf_ldc_a (2) (2).ies"}}},
      {"lamp-set numbers meeting another member's name",
       {ZipEntry("a.ldt", WithLampSets(2)), ZipEntry("a_00.ldt", ldt)},
       Lm63Edition::k2019,
       true,
       {{"p.gldf_a_00.ies", "p.gldf_a_01.ies"}, {"p.gldf_a_00 (2).ies"}}},
      {"LM-63 members' EULUMDAT outputs, and a member that fails",
       {ZipEntry("B.IES", ies), ZipEntry("b.ldt", ies), ZipEntry("c.IES", ldt.substr(0, 40)),
        ZipEntry("c.ldt", ldt), ZipEntry("d.ldt", WithLampSets(3))},
       Lm63Edition::k2002,
       false,
       {{"p.gldf_B.ldt"},
        {"p.gldf_b (2).ldt"},
        {},
        {"p.gldf_c.ies"},
        {"p.gldf_d_00.ies", "p.gldf_d_01.ies", "p.gldf_d_02.ies"}}},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / "p.gldf", ZipArchiveBytes(c.entries));
    std::vector<std::string> announced;
    const platform::Announcer announcer{
        [](void* context, std::string_view output) {
          static_cast<std::vector<std::string>*>(context)->push_back(std::string(output));
        },
        &announced};
    OutputOptions options;
    // The edition also shapes the names: with k2002 and k2019 several lamp sets give _00.ies and
    // _01.ies, where the default options above gave .i00 and .i01.
    options.lm63 = c.edition;
    Outcome outcome;
    EXPECT_EQ(platform::ConvertFile(dir / "p.gldf", options, outcome, &announcer), c.done);
    // The announcer sees one flat sequence, so the lists per member are joined in member order.
    std::vector<std::string> expected;
    for (const std::vector<std::string>& member : c.outputs) {
      for (const std::string& name : member) expected.push_back(dir / name);
    }
    EXPECT_EQ(announced, expected);
    for (const std::string& path : expected) EXPECT_TRUE(fs::is_regular_file(path)) << path;

    std::vector<ContainerMember> members;
    // Reads the container again after the conversion, so the names the library predicts are
    // compared with those already written.
    ASSERT_TRUE(ReadContainer(dir / "p.gldf", members));
    std::vector<std::vector<std::string>> perMember;
    for (const std::vector<std::string>& member : c.outputs) {
      perMember.emplace_back();
      for (const std::string& name : member) perMember.back().push_back(dir / name);
    }
    // Needs the same options as the conversion, since the edition changes the names.
    EXPECT_EQ(ContainerOutputPaths(members, options), perMember);
  }
}

// ReadEulumdat(path) and WriteIes give the same codes as the conversion.
TEST(ConvertFile, LibraryPathFunctionsShareItsCodes) {
  TempDir dir;
  fs::create_directory(dir / "folder.ldt");
  LuminaireData record;
  ReadResult read = record.ReadEulumdat(dir / "missing.ldt");
  EXPECT_EQ(read.error, ReadError::kSystem);
  EXPECT_EQ(read.systemError, ENOENT);
  EXPECT_EQ(read.reason, "No such file or directory");
  // The same record is used after a failed read; each call returns a fresh result, so systemError
  // is 0 again here.
  read = record.ReadEulumdat(dir / "folder.ldt");
  EXPECT_EQ(read.error, ReadError::kNotRegularFile);
  EXPECT_EQ(read.systemError, 0);
  EXPECT_EQ(read.reason, "not a regular file");

  Lamp(dir, 2);
  ASSERT_TRUE(record.ReadEulumdat(dir / "lamp.ldt"));
  // Index 1 picks the second of the two lamp sets. FormatIes with the same label and index must
  // give exactly the bytes of the file.
  ASSERT_TRUE(record.WriteIes(dir / "out.ies", "lamp.ldt", 1));
  std::string expected;
  ASSERT_TRUE(record.FormatIes(expected, "lamp.ldt", 1));
  EXPECT_EQ(ReadFile(dir / "out.ies"), expected);
  // Here the existing directory is the output path; the write must fail and leave it in place.
  EXPECT_FALSE(record.WriteIes(dir / "folder.ldt", "lamp.ldt", 0));
  EXPECT_TRUE(fs::is_directory(dir / "folder.ldt"));
}

}  // namespace
}  // namespace candorix::test

// The whole program through the real binary: naming the output files, the
// console lines, the exit status and the files on disk afterwards.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "candorix/luminaire_data.h"
#include "test_support.h"

namespace candorix::test {
namespace {

namespace fs = std::filesystem;

// Every entry below `root`, relative to it, sorted; directories end in "/",
// symbolic links show their target as "name -> target".
std::vector<std::string> AllEntries(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = entry.path().lexically_relative(root).generic_string();
    if (entry.is_symlink()) {
      name += " -> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      name += '/';
    }
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// An EULUMDAT file with `count` lamp sets that differ in flux and wattage.
std::string LdtWithLampSets(std::size_t count) {
  LdtFixture fixture;
  fixture.lampSets.clear();
  for (std::size_t i = 0; i < count; ++i) {
    fixture.lampSets.push_back({"1", "LED " + std::to_string(i), std::to_string(1000 + i), "3000K",
                                "80", std::to_string(i)});
  }
  return JoinLines(LdtLines(fixture));
}

// The paths named by "IESNA file %s written" lines, in order.
std::vector<std::string> AnnouncedFiles(const std::string& out) {
  static const std::string kBefore = "IESNA file ";
  static const std::string kAfter = " written";
  std::vector<std::string> paths;
  std::size_t start = 0;
  for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = out.substr(start, end - start);
    if (line.starts_with(kBefore) && line.ends_with(kAfter)) {
      paths.push_back(line.substr(kBefore.size(), line.size() - kBefore.size() - kAfter.size()));
    }
  }
  return paths;
}

// Each announced file holds exactly what the writer makes of lamp set k, in
// announcement order, quoting `argument` as the source.
void ExpectConversions(const TempDir& dir, const std::string& argument, const std::string& out) {
  LuminaireData record;
  const std::string input = fs::path(argument).is_absolute() ? argument : dir / argument;
  ASSERT_TRUE(record.ReadEulumdat(input)) << argument;
  TempDir reference;
  const std::vector<std::string> announced = AnnouncedFiles(out);
  for (std::size_t k = 0; k < announced.size(); ++k) {
    const std::string expected = reference / "expected.ies";
    ASSERT_TRUE(record.WriteIes(expected, argument, static_cast<std::int32_t>(k)));
    const fs::path written =
        fs::path(announced[k]).is_absolute() ? announced[k] : dir / announced[k];
    EXPECT_EQ(ReadFile(written.string()), ReadFile(expected)) << announced[k];
  }
}

struct NamingCase {
  std::string argument;  // the input path, relative to the run's directory
  std::size_t lampSets;
  std::vector<std::string> dirs;   // created before the run
  std::string out;                 // exact standard output
  std::vector<std::string> after;  // every entry afterwards
};

TEST(Driver, NamesOutputFilesAfterTheInput) {
  const std::vector<NamingCase> cases = {
      {"abc123.ldt", 1, {}, "IESNA file abc123.ies written\n", {"abc123.ies", "abc123.ldt"}},
      {"name.ldt",
       3,
       {},
       "IESNA file name.i00 written\nIESNA file name.i01 written\nIESNA file name.i02 written\n",
       {"name.i00", "name.i01", "name.i02", "name.ldt"}},
      {"pair.ldt",
       2,
       {},
       "IESNA file pair.i00 written\nIESNA file pair.i01 written\n",
       {"pair.i00", "pair.i01", "pair.ldt"}},
      {"data/lamp.ldt",
       1,
       {"data"},
       "IESNA file data/lamp.ies written\n",
       {"data/", "data/lamp.ies", "data/lamp.ldt"}},
#ifndef _WIN32  // windows_test has these rows as Windows reads them
      // On Linux the drive and the backslashes are bytes of one file name.
      {"c:\\dir\\lamp.ldt",
       1,
       {},
       "IESNA file c:\\dir\\lamp.ies written\n",
       {"c:\\dir\\lamp.ies", "c:\\dir\\lamp.ldt"}},
#endif
      {"rev1.2/lamp",
       1,
       {"rev1.2"},
       "IESNA file rev1.2/lamp.ies written\n",
       {"rev1.2/", "rev1.2/lamp", "rev1.2/lamp.ies"}},
#ifndef _WIN32
      // A backslash separates too, so the dot before it starts no extension.
      {"rev1.2\\lamp",
       1,
       {},
       "IESNA file rev1.2\\lamp.ies written\n",
       {"rev1.2\\lamp", "rev1.2\\lamp.ies"}},
#endif
      {"lamp", 1, {}, "IESNA file lamp.ies written\n", {"lamp", "lamp.ies"}},
      {".ldt", 1, {}, "IESNA file .ies written\n", {".ies", ".ldt"}},
#ifndef _WIN32  // Windows drops a trailing dot from a file name
      {"abc.", 1, {}, "IESNA file abc.ies written\n", {"abc.", "abc.ies"}},
      // Control characters are shown as escapes, in the message and in the
      // output's [OTHER] line (see ExpectConversions), never raw.
      {"a\nIESNA file forged.ies written\x1b[2K.ldt",
       1,
       {},
       "IESNA file a\\nIESNA file forged.ies written\\x1b[2K.ies written\n",
       {"a\nIESNA file forged.ies written\x1b[2K.ies",
        "a\nIESNA file forged.ies written\x1b[2K.ldt"}},
#endif
      {"lamp.old.ldt",
       1,
       {},
       "IESNA file lamp.old.ies written\n",
       {"lamp.old.ies", "lamp.old.ldt"}},
#ifndef _WIN32
      {"a/b\\c.d/lamp.ldt",
       1,
       {"a", "a/b\\c.d"},
       "IESNA file a/b\\c.d/lamp.ies written\n",
       {"a/", "a/b\\c.d/", "a/b\\c.d/lamp.ies", "a/b\\c.d/lamp.ldt"}},
#endif
      {"./sub/../lamp.ldt",
       1,
       {"sub"},
       "IESNA file ./sub/../lamp.ies written\n",
       {"lamp.ies", "lamp.ldt", "sub/"}},
      // No lamp set: nothing to write and nothing to say.
      {"none.ldt", 0, {}, "", {"none.ldt"}},
  };
  for (const NamingCase& c : cases) {
    TempDir dir;
    for (const std::string& d : c.dirs) fs::create_directory(dir / d);
    WriteFile(dir / c.argument, LdtWithLampSets(c.lampSets));
    const RunResult run = RunCandorixBinary({c.argument}, dir.path());
    EXPECT_EQ(run.out, c.out) << c.argument;
    EXPECT_EQ(run.err, "") << c.argument;
    EXPECT_EQ(run.status, 0) << c.argument;
    EXPECT_EQ(AllEntries(dir.path()), c.after) << c.argument;
    if (c.argument.find('\n') == std::string::npos) {
      ExpectConversions(dir, c.argument, run.out);
    } else {
      // The message names the file by its escapes: the one output, read by
      // its real name, quotes the input the same way.
      const std::string ies = ReadFile(dir / c.after.front());
      EXPECT_NE(ies.find("\r\n[OTHER]\t\tEULUMDAT file: a\\nIESNA file forged.ies "
                         "written\\x1b[2K.ldt\r\nTILT=NONE\r\n"),
                std::string::npos)
          << ies;
    }
  }
}

TEST(Driver, AbsolutePathAndExistingOutputReplaced) {
  TempDir dir;
  const std::string input = dir / "lamp.ldt";
  WriteFile(input, LdtWithLampSets(1));
  WriteFile(dir / "lamp.ies", "an older conversion");
  const RunResult run = RunCandorixBinary({input}, fs::temp_directory_path());
  EXPECT_EQ(run.out, "IESNA file " + (dir / "lamp.ies") + " written\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"lamp.ies", "lamp.ldt"}));
  ExpectConversions(dir, input, run.out);
}

TEST(Driver, HundredAndOneLampSets) {
  TempDir dir;
  WriteFile(dir / "name.ldt", LdtWithLampSets(101));
  const RunResult run = RunCandorixBinary({"name.ldt"}, dir.path());
  EXPECT_EQ(run.status, 0);
  const std::vector<std::string> announced = AnnouncedFiles(run.out);
  ASSERT_EQ(announced.size(), 101u);
  EXPECT_EQ(announced[0], "name.i00");
  EXPECT_EQ(announced[9], "name.i09");
  EXPECT_EQ(announced[10], "name.i10");
  EXPECT_EQ(announced[99], "name.i99");
  EXPECT_EQ(announced[100], "name.i100");
  std::string joined;
  for (const std::string& path : announced) joined += "IESNA file " + path + " written\n";
  EXPECT_EQ(run.out, joined);
  EXPECT_EQ(dir.Entries().size(), 102u);
  ExpectConversions(dir, "name.ldt", run.out);
}

// Six nested directories of 60 characters: a relative path of over 370.
TEST(Driver, PathLongerThan300Characters) {
  TempDir dir;
  std::string relative;
  for (char c = 'a'; c < 'g'; ++c) {
    relative += std::string(60, c) + "/";
    fs::create_directory(dir / relative);
  }
  const std::string argument = relative + "lamp.ldt";
  ASSERT_GT(argument.size(), 300u);
  WriteFile(dir / argument, LdtWithLampSets(2));
  const RunResult run = RunCandorixBinary({argument}, dir.path());
  EXPECT_EQ(run.out, "IESNA file " + relative + "lamp.i00 written\nIESNA file " + relative +
                         "lamp.i01 written\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(fs::is_regular_file(dir / (relative + "lamp.i00")));
  EXPECT_TRUE(fs::is_regular_file(dir / (relative + "lamp.i01")));
  ExpectConversions(dir, argument, run.out);
}

TEST(Driver, StopsAtTheFirstFileThatCannotBeWritten) {
  TempDir dir;
  WriteFile(dir / "name.ldt", LdtWithLampSets(3));
  fs::create_directory(dir / "name.i01");
  const RunResult run = RunCandorixBinary({"name.ldt"}, dir.path());
  EXPECT_EQ(run.out, "IESNA file name.i00 written\nCould not write IESNA file name.i01\n");
  EXPECT_EQ(run.err, "candorix: name.i01: not a regular file\n");
  EXPECT_EQ(run.status, 1);
  // name.i02 is never attempted; the directory in the way stays empty.
  EXPECT_EQ(AllEntries(dir.path()),
            (std::vector<std::string>{"name.i00", "name.i01/", "name.ldt"}));
  ExpectConversions(dir, "name.ldt", run.out);
}

struct OverwriteCase {
  const char* what;
  std::string argument;
  std::size_t lampSets;
  std::string real;                  // the file that holds the input's bytes
  void (*link)(const TempDir& dir);  // makes other names for it, or nothing
  std::string out;
  std::string err;
  std::vector<std::string> after;
};

// An output name that leads to the input file is refused, whatever the link.
TEST(Driver, NeverOverwritesTheInput) {
  const std::vector<OverwriteCase> cases = {
      {"input named like its output",
       "lamp.ies",
       1,
       "lamp.ies",
       nullptr,
       "Could not write IESNA file lamp.ies\n",
       "candorix: lamp.ies: leads to the input file\n",
       {"lamp.ies"}},
      {"input named like its second output",
       "lamp.i01",
       3,
       "lamp.i01",
       nullptr,
       "IESNA file lamp.i00 written\nCould not write IESNA file lamp.i01\n",
       "candorix: lamp.i01: leads to the input file\n",
       {"lamp.i00", "lamp.i01"}},
#ifndef _WIN32  // std::filesystem makes no symbolic links on Windows
      {"output is a symbolic link to the input",
       "lamp.ldt",
       1,
       "lamp.ldt",
       [](const TempDir& dir) { fs::create_symlink("lamp.ldt", dir / "lamp.ies"); },
       "Could not write IESNA file lamp.ies\n",
       "candorix: lamp.ies: leads to the input file\n",
       {"lamp.ies -> lamp.ldt", "lamp.ldt"}},
      {"output is a link to a link to the input",
       "lamp.ldt",
       1,
       "lamp.ldt",
       [](const TempDir& dir) {
         fs::create_symlink("lamp.ldt", dir / "hop");
         fs::create_symlink("hop", dir / "lamp.ies");
       },
       "Could not write IESNA file lamp.ies\n",
       "candorix: lamp.ies: leads to the input file\n",
       {"hop -> lamp.ldt", "lamp.ies -> hop", "lamp.ldt"}},
#endif
      {"output is a hard link to the input",
       "lamp.ldt",
       1,
       "lamp.ldt",
       [](const TempDir& dir) { fs::create_hard_link(dir / "lamp.ldt", dir / "lamp.ies"); },
       "Could not write IESNA file lamp.ies\n",
       "candorix: lamp.ies: leads to the input file\n",
       {"lamp.ies", "lamp.ldt"}},
#ifndef _WIN32
      {"input is a symbolic link to the output's name",
       "lamp.ldt",
       1,
       "lamp.ies",
       [](const TempDir& dir) { fs::create_symlink("lamp.ies", dir / "lamp.ldt"); },
       "Could not write IESNA file lamp.ies\n",
       "candorix: lamp.ies: leads to the input file\n",
       {"lamp.ies", "lamp.ldt -> lamp.ies"}},
#endif
  };
  for (const OverwriteCase& c : cases) {
    TempDir dir;
    fs::create_directories((dir.path() / c.real).parent_path());
    const std::string bytes = LdtWithLampSets(c.lampSets);
    WriteFile(dir / c.real, bytes);
    if (c.link != nullptr) c.link(dir);
    const RunResult run = RunCandorixBinary({c.argument}, dir.path());
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(ReadFile(dir / c.real), bytes) << c.what;
    EXPECT_EQ(AllEntries(dir.path()), c.after) << c.what;
    ExpectConversions(dir, c.argument, run.out);
  }
}

// A symmetry-0 file of `planes` C-planes with `gammas` gamma angles each,
// every intensity `value`: an output of about 4 bytes per intensity.
std::string LargeLdt(int planes, int gammas, const std::string& value) {
  LdtFixture fixture;
  fixture.symmetry = 0;
  fixture.cAngles.clear();
  fixture.gammaAngles.clear();
  fixture.intensities.clear();
  for (int c = 0; c < planes; ++c) fixture.cAngles.push_back(std::to_string(c * 360 / planes));
  for (int g = 0; g < gammas; ++g) fixture.gammaAngles.push_back(std::to_string(g * 180 / gammas));
  std::string text = JoinLines(LdtLines(fixture));
  const std::string line = value + "\n";
  const auto count = static_cast<std::size_t>(planes) * static_cast<std::size_t>(gammas);
  text.reserve(text.size() + count * line.size());
  for (std::size_t i = 0; i < count; ++i) text += line;
  return text;
}

// Wherever standard output goes, the files are written and the status says
// so; no message lands in an output file.
TEST(Driver, StandardOutputThatCannotBeWrittenStopsNothing) {
  struct Case {
    const char* what;
    ChildStdout standardOutput;
    std::string stdoutFile;
  };
  const Case cases[] = {
      {"closed", ChildStdout::kClosed, ""},
      {"a pipe nobody reads", ChildStdout::kBrokenPipe, ""},
#ifndef _WIN32  // no full device on Windows; windows_test has the redirection there
      {"a full device", ChildStdout::kFull, ""},
      // The shell truncates the first output name and hands it over as
      // standard output; the file is then replaced by its conversion.
      {"redirected into the first output name", ChildStdout::kIntoFile, "name.i00"},
      {"redirected into the last output name", ChildStdout::kIntoFile, "name.i02"},
#endif
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "name.ldt", LdtWithLampSets(3));
    ChildLimits limits;
    limits.standardOutput = c.standardOutput;
    limits.stdoutFile = c.stdoutFile;
    const LimitedRunResult run = RunCandorixLimited({"name.ldt"}, dir.path(), limits);
    EXPECT_EQ(run.signal, 0) << c.what;
    EXPECT_EQ(run.run.status, 0) << c.what;
    EXPECT_EQ(run.run.err, "") << c.what;
    EXPECT_EQ(dir.Entries(),
              (std::vector<std::string>{"name.i00", "name.i01", "name.i02", "name.ldt"}))
        << c.what;
    ExpectConversions(dir, "name.ldt",
                      "IESNA file name.i00 written\nIESNA file name.i01 written\n"
                      "IESNA file name.i02 written\n");
  }
}

// Two runs at once into one name, as a parallel batch over a.ldt and a.LDT
// does: each replaces a.ies whole, so it always holds one complete
// conversion, never a mix of the two.
TEST(Driver, ConcurrentRunsIntoOneNameLeaveOneCompleteConversion) {
#ifdef _WIN32
  // Windows names ignore case: a.LDT would be a.ldt, so another extension.
  const std::string second = "a.eul";
#else
  const std::string second = "a.LDT";
#endif
  TempDir dir;
  WriteFile(dir / "a.ldt", LargeLdt(100, 5000, "1"));
  WriteFile(dir / second, LargeLdt(100, 5000, "2"));
  std::vector<std::string> expected;
  for (const std::string& input : {std::string("a.ldt"), second}) {
    const RunResult alone = RunCandorixBinary({input}, dir.path());
    ASSERT_EQ(alone.out, "IESNA file a.ies written\n");
    expected.push_back(ReadFile(dir / "a.ies"));
  }
  ASSERT_NE(expected[0], expected[1]);
  ASSERT_GT(expected[0].size(), std::size_t{1} << 20);
  for (int round = 0; round < 20; ++round) {
    CandorixProcess lower({"a.ldt"}, dir.path(), {});
    CandorixProcess upper({second}, dir.path(), {});
    for (CandorixProcess* process : {&lower, &upper}) {
      const LimitedRunResult run = process->Wait();
      EXPECT_EQ(run.run.out, "IESNA file a.ies written\n") << round;
      EXPECT_EQ(run.run.status, 0) << round;
    }
    const std::string result = ReadFile(dir / "a.ies");
    EXPECT_TRUE(result == expected[0] || result == expected[1])
        << "round " << round << ": a.ies of " << result.size() << " bytes is neither conversion";
    std::vector<std::string> entries = {second, "a.ies", "a.ldt"};
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(dir.Entries(), entries) << round;
  }
}

}  // namespace
}  // namespace candorix::test

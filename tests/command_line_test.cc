// The command line of the real candorix binary: exact output and status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "candorix/luminaire_data.h"
#include "candorix/output_path.h"
#include "candorix/version.h"
#include "record_difference.h"
#include "test_support.h"

namespace candorix::test {
namespace {

constexpr char kUsage[] =
    "CANDORIX - Photometric Data File Conversion Utility\n"
    "\n"
    "Version:   1.00C\n"
    "Released:  May 23, 2002\n"
    "Author:    The Candorix developers\n"
    "\n"
    "Purpose:   This freeware utility program converts EULUMDAT photometric\n"
    "           data files into equivalent IESNA LM-63-1995 data files.\n"
    "\n"
    "Usage:     CANDORIX <filename>\n"
    "\n"
    "           where <filename> is the file name of an EULUMDAT file.\n"
    "\n"
    "Result:    If the EULUMDAT file contains only one lamp description the\n"
    "           equivalent LM-63-1995 file is named \"filename.ies\". If it\n"
    "           contains more than one lamp description, each equivalent\n"
    "           LM-63-1995 file is named \"filename.i$$\", where \"$$\" is the\n"
    "           lamp number.\n"
    "\n"
    "Example:   \"CANDORIX abc123.ldt\" produces the LM-63 file \"abc123.ies\".\n";

constexpr char kHelp[] =
    "Usage: candorix [--lm63=EDITION] [--] FILE...\n"
    "       candorix -? | --help | --version\n"
    "\n"
    "Converts each EULUMDAT file (.ldt) into IESNA LM-63 files next to it,\n"
    "one per lamp set: FILE.ies for one, FILE.i00, FILE.i01, ... for several.\n"
    "An IESNA LM-63 file of any edition (told by its content, not its name)\n"
    "becomes one EULUMDAT file next to it, FILE.ldt.\n"
    "A GLDF container or any zip archive has each of its EULUMDAT and LM-63\n"
    "members (named .ldt or .ies) converted so, each output next to the\n"
    "container named after it and the member: product.gldf_ldc_lamp.ies.\n"
    "The files are converted in order; a file that fails does not stop the rest.\n"
    "\n"
    "  --lm63=EDITION  the edition of the outputs: 1995 (the default), 2002 or\n"
    "             2019; also --lm63 EDITION. With 2002 and 2019 several lamp sets\n"
    "             give FILE_00.ies, FILE_01.ies, ...\n"
    "  -?         the short usage text, on standard error\n"
    "  --help     this help\n"
    "  --version  the version and the licence\n"
    "  --         what follows is file names only, even -? or --help\n"
    "\n"
    "Standard output has one line per output file, \"IESNA file PATH written\"\n"
    "(\"EULUMDAT file PATH written\"), or \"Could not read file PATH\" or\n"
    "\"Could not write IESNA file PATH\" (\"Could not write EULUMDAT file PATH\").\n"
    "After each failure standard error says why, as \"candorix: PATH:LINE: REASON\"\n"
    "(without LINE when there is none). A member's PATH is the container's, \"/\"\n"
    "and the member's name.\n"
    "\n"
    "Exit status: 0 when every file was converted (or a help, usage or version\n"
    "text was shown), 1 when any file could not be read or any output could not\n"
    "be written.\n"
    "\n"
    "The manual: man candorix (docs/command-line.md in the sources).\n";

constexpr char kVersion[] =
    "candorix " CANDORIX_VERSION_STRING
    "\n"
    "Copyright (c) 2026 The Candorix developers. MIT License: free to use, change and pass on,"
    " with no warranty.\n";

// Standard error as expected. Windows words the system's reasons itself:
// there each "No such file or directory" line only has to name its argument.
void ExpectReasons(const std::string& err, const std::string& expected, const std::string& where) {
#ifdef _WIN32
  const std::string kSystemReason = ": No such file or directory";
  std::size_t e = 0;
  std::size_t a = 0;
  while (e < expected.size() && a < err.size()) {
    const std::size_t eEnd = expected.find('\n', e);
    const std::size_t aEnd = err.find('\n', a);
    if (eEnd == std::string::npos || aEnd == std::string::npos) break;
    const std::string want = expected.substr(e, eEnd - e);
    const std::string got = err.substr(a, aEnd - a);
    if (want.ends_with(kSystemReason)) {
      const std::string prefix = want.substr(0, want.size() - kSystemReason.size()) + ": ";
      EXPECT_TRUE(got.starts_with(prefix) && got.size() > prefix.size()) << where << ": " << got;
    } else {
      EXPECT_EQ(got, want) << where;
    }
    e = eEnd + 1;
    a = aEnd + 1;
  }
  EXPECT_TRUE(e == expected.size() && a == err.size()) << where << ": " << err;
#else
  EXPECT_EQ(err, expected) << where;
#endif
}

// Each row runs in a fresh directory holding a readable lamp.ldt, its first
// half (short.ldt), a file that isn't EULUMDAT (bad.ldt) and an empty folder;
// nothing may be added. Inputs that are no regular file: hostile_input_test. A refusal says why on
// standard error, with the line where reading stopped when there is one.
TEST(CommandLine, UsageAndReadFailures) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
  };
  const Case cases[] = {
      {{}, "", kUsage, 0},
      {{"--"}, "", kUsage, 0},
      {{"-?"}, "", kUsage, 0},
      // The first request before "--" is answered, wherever it stands, and
      // nothing is converted.
      {{"-?", "lamp.ldt"}, "", kUsage, 0},
      {{"lamp.ldt", "-?"}, "", kUsage, 0},
      {{"lamp.ldt", "--help", "-?"}, kHelp, "", 0},
      {{"--help"}, kHelp, "", 0},
      {{"--version"}, kVersion, "", 0},
      {{"--help", "lamp.ldt"}, kHelp, "", 0},
      {{"--version", "--help"}, kVersion, "", 0},
      {{"--", "--"}, "Could not read file --\n", "candorix: --: No such file or directory\n", 1},
      {{"--", "--help"},
       "Could not read file --help\n",
       "candorix: --help: No such file or directory\n",
       1},
      {{"--", "--version", "--"},
       "Could not read file --version\nCould not read file --\n",
       "candorix: --version: No such file or directory\ncandorix: --: No such file or directory\n",
       1},
      {{"--Version"},
       "Could not read file --Version\n",
       "candorix: --Version: No such file or directory\n",
       1},
      {{"--help="},
       "Could not read file --help=\n",
       "candorix: --help=: No such file or directory\n",
       1},
      {{"-?x"}, "Could not read file -?x\n", "candorix: -?x: No such file or directory\n", 1},
      {{"/?"}, "Could not read file /?\n", "candorix: /?: No such file or directory\n", 1},
      {{"-"}, "Could not read file -\n", "candorix: -: No such file or directory\n", 1},
      {{""}, "Could not read file \n", "candorix: : No such file or directory\n", 1},
      {{"missing.ldt"},
       "Could not read file missing.ldt\n",
       "candorix: missing.ldt: No such file or directory\n",
       1},
#ifndef _WIN32  // Windows file names ignore case: LAMP.LDT is lamp.ldt there
      {{"LAMP.LDT"},
       "Could not read file LAMP.LDT\n",
       "candorix: LAMP.LDT: No such file or directory\n",
       1},
#endif
      {{"bad.ldt"},
       "Could not read file bad.ldt\n",
       "candorix: bad.ldt: an XML file, not EULUMDAT\n",
       1},
      {{"short.ldt"},
       "Could not read file short.ldt\n",
       "candorix: short.ldt:20: the file ends before the height of the luminous area at C180\n",
       1},
#ifndef _WIN32  // no control characters in Windows names
      // Shown as escapes, so that no name can forge or erase a line.
      {{"no\nIESNA file forged.ies written\x1b[2K\x7f.ldt"},
       "Could not read file no\\nIESNA file forged.ies written\\x1b[2K\\x7f.ldt\n",
       "candorix: no\\nIESNA file forged.ies written\\x1b[2K\\x7f.ldt: No such file or directory\n",
       1},
#endif
      {{"with blank.ldt"},
       "Could not read file with blank.ldt\n",
       "candorix: with blank.ldt: No such file or directory\n",
       1},
      {{"*.ldt"}, "Could not read file *.ldt\n", "candorix: *.ldt: No such file or directory\n", 1},
  };
  for (const Case& c : cases) {
    std::string where = "arguments:";
    for (const std::string& arg : c.args) where += " [" + arg + "]";
    TempDir dir;
    const std::string lamp = JoinLines(LdtLines(LdtFixture{}));
    WriteFile(dir / "lamp.ldt", lamp);
    WriteFile(dir / "short.ldt", lamp.substr(0, lamp.size() / 2));
    WriteFile(dir / "bad.ldt", "<?xml version=\"1.0\"?>\n<luminaire/>\n");
    std::filesystem::create_directory(dir / "folder");
    const RunResult run = RunCandorixBinary(c.args, dir.path());
    EXPECT_EQ(run.out, c.out) << where;
    ExpectReasons(run.err, c.err, where);
    EXPECT_EQ(run.status, c.status) << where;
    EXPECT_EQ(dir.Entries(),
              (std::vector<std::string>{"bad.ldt", "folder", "lamp.ldt", "short.ldt"}))
        << where;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder")) << where;
  }
}

// --lm63 chooses every output's edition, wherever it stands before "--",
// in either form; the last one counts. Its outputs are FormatIes's, named
// _00.ies, _01.ies for several lamp sets in 2002 and 2019. A value that
// names no edition converts nothing: status 1 and why on standard error.
TEST(CommandLine, Lm63Edition) {
  LdtFixture two;
  two.lampSets.assign(2, {"1", "LED", "1000", "3000K", "80", "10"});
  const std::string one = JoinLines(LdtLines(LdtFixture{}));
  const std::string several = JoinLines(LdtLines(two));
  struct Case {
    std::vector<std::string> args;
    int edition;  // 0: refused
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{"--lm63=2019", "a.ldt"}, 2019, "IESNA file a.ies written\n", ""},
      {{"a.ldt", "--lm63", "2002"}, 2002, "IESNA file a.ies written\n", ""},
      {{"--lm63=1995", "a.ldt"}, 1995, "IESNA file a.ies written\n", ""},
      {{"--lm63=2002", "--lm63", "2019", "b.ldt"},
       2019,
       "IESNA file b_00.ies written\nIESNA file b_01.ies written\n",
       ""},
      {{"--lm63=1995", "b.ldt"}, 1995, "IESNA file b.i00 written\nIESNA file b.i01 written\n", ""},
      {{"--lm63=2000", "a.ldt"},
       0,
       "",
       "candorix: --lm63 takes 1995, 2002 or 2019, not \"2000\"\n"},
      {{"--lm63=", "a.ldt"}, 0, "", "candorix: --lm63 takes 1995, 2002 or 2019, not \"\"\n"},
      {{"--lm63", "--", "a.ldt"}, 0, "", "candorix: --lm63 takes 1995, 2002 or 2019, not \"--\"\n"},
      {{"a.ldt", "--lm63"}, 0, "", "candorix: --lm63 takes 1995, 2002 or 2019\n"},
      {{"--lm63=2019", "--help"}, 0, kHelp, ""},
  };
  for (const Case& c : cases) {
    std::string where = "arguments:";
    for (const std::string& arg : c.args) where += " [" + arg + "]";
    TempDir dir;
    WriteFile(dir / "a.ldt", one);
    WriteFile(dir / "b.ldt", several);
    const RunResult run = RunCandorixBinary(c.args, dir.path());
    EXPECT_EQ(run.out, c.out) << where;
    EXPECT_EQ(run.err, c.err) << where;
    EXPECT_EQ(run.status, c.edition == 0 && c.out.empty() ? 1 : 0) << where;
    if (c.edition == 0) {
      EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"a.ldt", "b.ldt"})) << where;
      continue;
    }
    OutputOptions options;
    options.lm63 = static_cast<Lm63Edition>(c.edition);
    const bool isA = std::find(c.args.begin(), c.args.end(), "a.ldt") != c.args.end();
    LuminaireData record;
    ASSERT_TRUE(record.ParseEulumdat(isA ? one : several));
    for (std::int32_t i = 0; i < record.lampSetCount; ++i) {
      const std::string name = OutputPath(isA ? "a.ldt" : "b.ldt", i, record.lampSetCount, options);
      std::string expected;
      ASSERT_TRUE(record.FormatIes(expected, isA ? "a.ldt" : "b.ldt", i, options));
      EXPECT_EQ(ReadFile(dir / name), expected) << where << ": " << name;
    }
  }
  // After "--" it is a file name.
  TempDir dir;
  WriteFile(dir / "--lm63=2019", one);
  const RunResult run = RunCandorixBinary({"--", "--lm63=2019"}, dir.path());
  EXPECT_EQ(run.out, "IESNA file --lm63=2019.ies written\n");
  EXPECT_TRUE(ReadFile(dir / "--lm63=2019.ies").starts_with("IESNA:LM-63-1995\r\n"));
}

// Only the exact "-?" asks for the usage text; anything like it is a file name.
TEST(CommandLine, NearUsageArgumentsAreFileNames) {
#ifdef _WIN32
  GTEST_SKIP() << "'?' is not allowed in a Windows file name";
#endif
  TempDir dir;
  WriteFile(dir / "-?x", JoinLines(LdtLines(LdtFixture{})));
  WriteFile(dir / "-x.ldt", JoinLines(LdtLines(LdtFixture{})));
  WriteFile(dir / "-", JoinLines(LdtLines(LdtFixture{})));
  const RunResult run = RunCandorixBinary({"-?x", "-x.ldt", "-"}, dir.path());
  EXPECT_EQ(run.out,
            "IESNA file -?x.ies written\nIESNA file -x.ies written\nIESNA file -.ies written\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Entries(),
            (std::vector<std::string>{"-", "-.ies", "-?x", "-?x.ies", "-x.ies", "-x.ldt"}));
}

// Several files are converted in order, each exactly as a run of its own
// converts it: the same messages, reasons and files, a failure stopping
// only its own file, and status 1 when any file failed.
TEST(CommandLine, SeveralFilesAsOneRunEach) {
  const std::string lamp = JoinLines(LdtLines(LdtFixture{}));
  LdtFixture three;
  three.lampSets.assign(3, {"1", "LED", "1000", "3000K", "80", "10"});
  // Each run's directory: two readable files, one with three lamp sets, a
  // short one and a folder in the way of one's output.
  const auto prepare = [&](const TempDir& dir) {
    WriteFile(dir / "a.ldt", lamp);
    WriteFile(dir / "b.ldt", JoinLines(LdtLines(three)));
    WriteFile(dir / "short.ldt", lamp.substr(0, lamp.size() / 2));
    WriteFile(dir / "blocked.ldt", lamp);
    std::filesystem::create_directory(dir / "blocked.ies");
  };
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const Case cases[] = {
      {{"a.ldt", "b.ldt"}, 0},
      {{"a.ldt", "short.ldt", "b.ldt"}, 1},
      {{"short.ldt", "missing.ldt", "blocked.ldt", "a.ldt"}, 1},
      {{"a.ldt", "a.ldt"}, 0},
      {{"--", "b.ldt", "blocked.ldt"}, 1},
      {{"a.ldt", "--", "b.ldt"}, 0},
  };
  for (const Case& c : cases) {
    std::string where = "arguments:";
    for (const std::string& arg : c.args) where += " [" + arg + "]";
    TempDir together;
    TempDir alone;
    prepare(together);
    prepare(alone);
    const RunResult run = RunCandorixBinary(c.args, together.path());
    RunResult expected;
    int failed = 0;
    for (const std::string& arg : c.args) {
      if (arg == "--") continue;
      const RunResult one = RunCandorixBinary({arg}, alone.path());
      expected.out += one.out;
      expected.err += one.err;
      failed += one.status;
    }
    EXPECT_EQ(run.out, expected.out) << where;
    EXPECT_EQ(run.err, expected.err) << where;
    EXPECT_EQ(run.status, c.status) << where;
    EXPECT_EQ(c.status, failed == 0 ? 0 : 1) << where;
    ASSERT_EQ(together.Entries(), alone.Entries()) << where;
    for (const std::string& name : together.Entries()) {
      if (std::filesystem::is_regular_file(together.path() / name)) {
        EXPECT_EQ(ReadFile(together / name), ReadFile(alone / name)) << where << ": " << name;
      }
    }
  }
}

// An LM-63 file, told by its content, becomes one EULUMDAT file beside it
// that reads as the record the LM-63 file gave; the messages name it, a
// refusal says why and where, and the notes of what was cut go to standard
// error.
TEST(CommandLine, Lm63FilesBecomeEulumdat) {
  const std::string ies =
      "IESNA:LM-63-2002\r\n[TEST] T-1\r\n[MANUFAC] Maker\r\n[LUMINAIRE] " + std::string(90, 'n') +
      "\r\nTILT=NONE\r\n1 1000 1 3 1 1 2 0.1 0.2 0\r\n1 1 10\r\n0 45 90\r\n0\r\n100 50 0\r\n";
  const std::string typeB =
      "IESNA:LM-63-2002\r\nTILT=NONE\r\n1 1000 1 3 1 2 2 0 0 0\r\n1 1 10\r\n0 45 90\r\n0\r\n1 2 3\r\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
  };
  const std::string cut = "[LUMINAIRE]: the luminaire name holds the first 79 of its 90 bytes\n";
  const Case cases[] = {
      {{"lamp.ies"}, "EULUMDAT file lamp.ldt written\n", "candorix: lamp.ies: " + cut, 0},
      // By content, not by name: lamp.txt is LM-63, the .ldt file EULUMDAT.
      {{"lamp.txt", "worked.ldt"},
       "EULUMDAT file lamp.ldt written\nIESNA file worked.ies written\n",
       "candorix: lamp.txt: " + cut,
       0},
      {{"typeb.ies"},
       "Could not read file typeb.ies\n",
       "candorix: typeb.ies:3: photometric type 2 (type B) has no EULUMDAT form: EULUMDAT holds "
       "type C only\n",
       1},
      // An LM-63 file named .ldt would give itself.
      {{"named.ldt"},
       "Could not write EULUMDAT file named.ldt\n",
       "candorix: named.ldt: " + cut + "candorix: named.ldt: leads to the input file\n",
       1},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "lamp.ies", ies);
    WriteFile(dir / "lamp.txt", ies);
    WriteFile(dir / "named.ldt", ies);
    WriteFile(dir / "typeb.ies", typeB);
    WriteFile(dir / "worked.ldt", JoinLines(LdtLines(LdtFixture{})));
    const RunResult run = RunCandorixBinary(c.args, dir.path());
    EXPECT_EQ(run.out, c.out) << c.args[0];
    EXPECT_EQ(run.err, c.err) << c.args[0];
    EXPECT_EQ(run.status, c.status) << c.args[0];
    if (c.status == 0) {
      LuminaireData expected;
      ASSERT_TRUE(expected.ParseLm63(ies));
      LuminaireData written;
      ASSERT_TRUE(written.ParseEulumdat(ReadFile(dir / "lamp.ldt")));
      EXPECT_EQ(RecordDifference(written, expected), "");
    }
  }
  // The file is the one FormatEulumdat makes.
  TempDir dir;
  WriteFile(dir / "lamp.ies", ies);
  ASSERT_EQ(RunCandorixBinary({"lamp.ies"}, dir.path()).status, 0);
  LuminaireData record;
  ASSERT_TRUE(record.ParseLm63(ies));
  std::string ldt;
  ASSERT_TRUE(record.FormatEulumdat(ldt));
  EXPECT_EQ(ReadFile(dir / "lamp.ldt"), ldt);
}

// A help or version that standard output can't take is no success.
TEST(CommandLine, HelpAndVersionFailWhenStandardOutputFails) {
  struct Case {
    const char* what;
    ChildStdout standardOutput;
    const char* reason;
  };
  const Case cases[] = {
#ifndef _WIN32  // no full device on Windows
      {"a full device", ChildStdout::kFull, "No space left on device"},
      {"a pipe nobody reads", ChildStdout::kBrokenPipe, "Broken pipe"},
#else
      {"a pipe nobody reads", ChildStdout::kBrokenPipe, nullptr},
#endif
  };
  for (const Case& c : cases) {
    for (const char* request : {"--help", "--version"}) {
      TempDir dir;
      ChildLimits limits;
      limits.standardOutput = c.standardOutput;
      const LimitedRunResult run = RunCandorixLimited({request}, dir.path(), limits);
      EXPECT_EQ(run.signal, 0) << c.what << " " << request;
      EXPECT_EQ(run.run.status, 1) << c.what << " " << request;
      const std::string prefix = "candorix: standard output: ";
      if (c.reason != nullptr) {
        EXPECT_EQ(run.run.err, prefix + c.reason + "\n") << c.what << " " << request;
      } else {
        EXPECT_TRUE(run.run.err.starts_with(prefix)) << c.what << " " << request << run.run.err;
      }
    }
  }
}

}  // namespace
}  // namespace candorix::test

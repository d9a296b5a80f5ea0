// The command line of the real candorix binary: exact output and status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "candorix/version.h"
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

constexpr char kVersion[] =
    "candorix " CANDORIX_VERSION_STRING
    "\n"
    "Copyright (c) 2026 The Candorix developers. MIT License: free to use, change and pass on,"
    " with no warranty.\n";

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
      {{"lamp.ldt", "lamp.ldt"}, "", kUsage, 0},
      {{"-?"}, "", kUsage, 0},
      {{"-?", "lamp.ldt"}, "", kUsage, 0},
      {{"lamp.ldt", "-?"}, "", kUsage, 0},
      {{"--help"}, kUsage, "", 0},
      {{"--version"}, kVersion, "", 0},
      {{"--help", "lamp.ldt"}, "", kUsage, 0},
      {{"--version", "--help"}, "", kUsage, 0},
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
       "candorix: bad.ldt:3: the file ends before the symmetry indicator\n",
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
#ifdef _WIN32
    // Windows words the system's reasons itself: one line naming the argument.
    const std::string kSystemReason = ": No such file or directory\n";
    if (c.err.ends_with(kSystemReason)) {
      const std::string prefix = c.err.substr(0, c.err.size() - kSystemReason.size()) + ": ";
      EXPECT_TRUE(run.err.starts_with(prefix) && run.err.size() > prefix.size() + 1 &&
                  run.err.find('\n') == run.err.size() - 1)
          << where << ": " << run.err;
    } else {
      EXPECT_EQ(run.err, c.err) << where;
    }
#else
    EXPECT_EQ(run.err, c.err) << where;
#endif
    EXPECT_EQ(run.status, c.status) << where;
    EXPECT_EQ(dir.Entries(),
              (std::vector<std::string>{"bad.ldt", "folder", "lamp.ldt", "short.ldt"}))
        << where;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder")) << where;
  }
}

// Only the exact "-?" asks for the usage text; anything like it is a file name.
TEST(CommandLine, NearUsageArgumentsAreFileNames) {
#ifdef _WIN32
  GTEST_SKIP() << "'?' is not allowed in a Windows file name";
#endif
  TempDir dir;
  WriteFile(dir / "-?x", JoinLines(LdtLines(LdtFixture{})));
  const RunResult run = RunCandorixBinary({"-?x"}, dir.path());
  EXPECT_EQ(run.out, "IESNA file -?x.ies written\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"-?x", "-?x.ies"}));
}

}  // namespace
}  // namespace candorix::test

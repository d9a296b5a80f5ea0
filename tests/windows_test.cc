// What only Windows has, through the real candorix.exe and the Windows file
// layer: Unicode names, drive letters and backslashes, paths longer than 260
// characters, names that ignore case, hard links, read-only files, files held
// open, device names and memory limits.
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "candorix/luminaire_data.h"
#include "candorix/output_path.h"
#include "files.h"
#include "test_support.h"

namespace candorix::test {
namespace {

namespace fs = std::filesystem;

// Every entry below `root`, relative to it in UTF-8 with '/', sorted;
// directories end in "/".
std::vector<std::string> Entries(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = Utf8String(entry.path().lexically_relative(root).generic_u8string());
    if (entry.is_directory()) name += '/';
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Lamp(std::size_t lampSets = 1) {
  LdtFixture fixture;
  fixture.lampSets.clear();
  for (std::size_t i = 0; i < lampSets; ++i) {
    fixture.lampSets.push_back({"1", "LED " + std::to_string(i), std::to_string(1000 + i), "3000K",
                                "80", std::to_string(10 + i)});
  }
  return JoinLines(LdtLines(fixture));
}

// What the program must write for lamp set `index` of `bytes` read as `source`.
std::string Expected(const std::string& bytes, const std::string& source, std::int32_t index) {
  LuminaireData record;
  std::string out;
  if (!record.ParseEulumdat(bytes) || !record.FormatIes(out, source, index)) return "(refused)";
  return out;
}

// Where a name given to a program running in `dir` leads.
fs::path Resolve(const fs::path& dir, const std::string& name) {
  const fs::path path = Utf8Path(name);
  return path.is_absolute() ? path : dir / path.relative_path();
}

struct NameCase {
  std::string what;
  std::vector<std::string> dirs;   // created first, UTF-8, relative to the run's directory
  std::string input;               // the input file, relative to the run's directory
  std::string argument;            // as typed; "<dir>" stands for the run's directory
  std::string out;                 // exact standard output, "<dir>" as above
  std::vector<std::string> after;  // every entry afterwards
};

TEST(Windows, NamesAsWindowsReadsThem) {
  const std::string bytes = Lamp();
  const std::vector<NameCase> cases = {
      {"Greek name",
       {},
       "λάμπα.ldt",
       "λάμπα.ldt",
       "IESNA file λάμπα.ies written\n",
       {"λάμπα.ies", "λάμπα.ldt"}},
      {"characters beyond the BMP",
       {},
       "灯具😀.LDT",
       "灯具😀.LDT",
       "IESNA file 灯具😀.ies written\n",
       {"灯具😀.LDT", "灯具😀.ies"}},
      {"backslash",
       {"sub"},
       "sub/lamp.ldt",
       "sub\\lamp.ldt",
       "IESNA file sub\\lamp.ies written\n",
       {"sub/", "sub/lamp.ies", "sub/lamp.ldt"}},
      {"both separators",
       {"a", "a/b.c"},
       "a/b.c/lamp",
       "a/b.c\\lamp",
       "IESNA file a/b.c\\lamp.ies written\n",
       {"a/", "a/b.c/", "a/b.c/lamp", "a/b.c/lamp.ies"}},
      {"a dot in a directory starts no extension",
       {"rev1.2"},
       "rev1.2/lamp",
       "rev1.2\\lamp",
       "IESNA file rev1.2\\lamp.ies written\n",
       {"rev1.2/", "rev1.2/lamp", "rev1.2/lamp.ies"}},
      {"drive letter and backslashes",
       {"Ω"},
       "Ω/lamp.ldt",
       "<dir>\\Ω\\lamp.ldt",
       "IESNA file <dir>\\Ω\\lamp.ies written\n",
       {"Ω/", "Ω/lamp.ies", "Ω/lamp.ldt"}},
      {"drive letter and slashes",
       {},
       "lamp.ldt",
       "<dir>/lamp.ldt",
       "IESNA file <dir>/lamp.ies written\n",
       {"lamp.ies", "lamp.ldt"}},
      {"drive-relative path",
       {},
       "lamp.ldt",
       "<drive>lamp.ldt",
       "IESNA file <drive>lamp.ies written\n",
       {"lamp.ies", "lamp.ldt"}},
      {"input named in another case",
       {},
       "lamp.ldt",
       "LAMP.LDT",
       "IESNA file LAMP.ies written\n",
       {"LAMP.ies", "lamp.ldt"}},
      {"device name", {}, "lamp.ldt", "NUL", "Could not read file NUL\n", {"lamp.ldt"}},
      {"device name with a folder",
       {},
       "lamp.ldt",
       ".\\nul",
       "Could not read file .\\nul\n",
       {"lamp.ldt"}},
      {"console", {}, "lamp.ldt", "CON", "Could not read file CON\n", {"lamp.ldt"}},
      {"folder as input",
       {"folder.ldt"},
       "lamp.ldt",
       "folder.ldt",
       "Could not read file folder.ldt\n",
       {"folder.ldt/", "lamp.ldt"}},
      {"a character Windows names can't hold",
       {},
       "lamp.ldt",
       "la*mp.ldt",
       "Could not read file la*mp.ldt\n",
       {"lamp.ldt"}},
  };
  for (const NameCase& c : cases) {
    TempDir dir;
    const std::string root = Utf8String(fs::path(dir.path()).make_preferred());
    const auto expand = [&](std::string text) {
      for (std::size_t at; (at = text.find("<dir>")) != std::string::npos;) {
        text.replace(at, 5, root);
      }
      for (std::size_t at; (at = text.find("<drive>")) != std::string::npos;) {
        text.replace(at, 7, root.substr(0, 2));
      }
      return text;
    };
    for (const std::string& d : c.dirs) fs::create_directory(dir.path() / Utf8Path(d));
    WriteFile(Utf8String(dir.path() / Utf8Path(c.input)), bytes);
    const std::string argument = expand(c.argument);
    const RunResult run = RunCandorixBinary({argument}, dir.path());
    EXPECT_EQ(run.out, expand(c.out)) << c.what;
    EXPECT_EQ(run.status, c.out.starts_with("IESNA") ? 0 : 1) << c.what;
    EXPECT_EQ(Entries(dir.path()), c.after) << c.what;
    EXPECT_EQ(ReadFile(Utf8String(dir.path() / Utf8Path(c.input))), bytes) << c.what;
    if (run.status == 0) {
      // The [OTHER] line quotes the argument in UTF-8, as on every system.
      const std::string written =
          ReadFile(Utf8String(Resolve(dir.path(), OutputPath(argument, 0, 1))));
      EXPECT_EQ(written, Expected(bytes, argument, 0)) << c.what;
      EXPECT_NE(written.find("[OTHER]\t\tEULUMDAT file: " + argument + "\r\n"), std::string::npos)
          << c.what;
    }
  }
}

// A path of more than 300 characters, absolute and relative: read, named
// and written in full.
TEST(Windows, PathsLongerThan260Characters) {
  TempDir dir;
  std::string relative;
  for (int i = 0; i < 12; ++i) relative += "folder-" + std::to_string(i) + "-abcdefghijklmnop\\";
  relative += "λάμπα with a long name.ldt";
  const std::wstring base = L"\\\\?\\" + dir.path().wstring();
  std::wstring folder = base;
  for (int i = 0; i < 12; ++i) {
    folder += L"\\folder-" + std::to_wstring(i) + L"-abcdefghijklmnop";
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr)) << i;
  }
  const std::string absolute = Utf8String(fs::path(dir.path()).make_preferred()) + "\\" + relative;
  ASSERT_GT(absolute.size(), 300u);
  const std::string bytes = Lamp(2);
  WriteFile(Utf8String(fs::path(base) / Utf8Path(relative)), bytes);

  for (const std::string& argument : {absolute, relative}) {
    const RunResult run = RunCandorixBinary({argument}, dir.path());
    const std::string stem = argument.substr(0, argument.size() - 4);
    EXPECT_EQ(run.out,
              "IESNA file " + stem + ".i00 written\nIESNA file " + stem + ".i01 written\n");
    EXPECT_EQ(run.status, 0);
    for (std::int32_t i = 0; i < 2; ++i) {
      const std::string name = relative.substr(0, relative.size() - 4) + ".i0" + std::to_string(i);
      EXPECT_EQ(ReadFile(Utf8String(fs::path(base) / Utf8Path(name))), Expected(bytes, argument, i))
          << argument;
    }
  }
  EXPECT_EQ(ReadFile(Utf8String(fs::path(base) / Utf8Path(relative))), bytes);
}

struct OutputCase {
  std::string what;
  std::function<void(const TempDir&)> setup;  // after lamp.ldt is written
  std::string out;                            // exact standard output
  std::vector<std::string> after;             // every entry afterwards
  std::string old;                            // what lamp.ies must still hold, when it must
  bool hidden = false;                        // whether lamp.ies is hidden afterwards
};

// The output name as Windows has it: never the input through another name,
// never a folder, replaced whole or left as it was, no temporary left.
TEST(Windows, OutputNames) {
  const std::string bytes = Lamp();
  const std::string kRefused = "Could not write IESNA file lamp.ies\n";
  const std::vector<OutputCase> cases = {
      {"an older conversion is replaced",
       [](const TempDir& dir) { WriteFile(dir / "lamp.ies", "old"); },
       "IESNA file lamp.ies written\n",
       {"lamp.ies", "lamp.ldt"},
       ""},
      {"a hidden older conversion stays hidden",
       [](const TempDir& dir) {
         WriteFile(dir / "lamp.ies", "old");
         ::SetFileAttributesW((dir.path() / "lamp.ies").c_str(), FILE_ATTRIBUTE_HIDDEN);
       },
       "IESNA file lamp.ies written\n",
       {"lamp.ies", "lamp.ldt"},
       "",
       true},
      {"a hard link to the input",
       [](const TempDir& dir) {
         fs::create_hard_link(dir.path() / "lamp.ldt", dir.path() / "lamp.ies");
       },
       kRefused,
       {"lamp.ies", "lamp.ldt"},
       ""},
      {"a folder",
       [](const TempDir& dir) { fs::create_directory(dir.path() / "lamp.ies"); },
       kRefused,
       {"lamp.ies/", "lamp.ldt"},
       ""},
      {"a read-only file",
       [](const TempDir& dir) {
         WriteFile(dir / "lamp.ies", "old");
         ::SetFileAttributesW((dir.path() / "lamp.ies").c_str(), FILE_ATTRIBUTE_READONLY);
       },
       kRefused,
       {"lamp.ies", "lamp.ldt"},
       "old"},
  };
  for (const OutputCase& c : cases) {
    TempDir dir;
    WriteFile(dir / "lamp.ldt", bytes);
    c.setup(dir);
    const RunResult run = RunCandorixBinary({"lamp.ldt"}, dir.path());
    EXPECT_EQ(run.out, c.out) << c.what;
    EXPECT_EQ(run.status, c.out == kRefused ? 1 : 0) << c.what;
    EXPECT_EQ(Entries(dir.path()), c.after) << c.what;
    EXPECT_EQ(ReadFile(dir / "lamp.ldt"), bytes) << c.what;
    if (run.status == 0) {
      EXPECT_EQ(ReadFile(dir / "lamp.ies"), Expected(bytes, "lamp.ldt", 0)) << c.what;
    }
    if (!c.old.empty()) {
      EXPECT_EQ(ReadFile(dir / "lamp.ies"), c.old) << c.what;
    }
    const DWORD attributes = ::GetFileAttributesW((dir.path() / "lamp.ies").c_str());
    EXPECT_EQ((attributes & FILE_ATTRIBUTE_HIDDEN) != 0, c.hidden) << c.what;
    ::SetFileAttributesW((dir.path() / "lamp.ies").c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

// An output another program holds open without letting it go (as an
// editor may) can't be replaced: the old bytes stay and no temporary is left.
TEST(Windows, OutputHeldOpenElsewhere) {
  TempDir dir;
  const std::string bytes = Lamp();
  WriteFile(dir / "lamp.ldt", bytes);
  WriteFile(dir / "lamp.ies", "old");
  const HANDLE held = ::CreateFileW((dir.path() / "lamp.ies").c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const RunResult run = RunCandorixBinary({"lamp.ldt"}, dir.path());
  ::CloseHandle(held);
  EXPECT_EQ(run.out, "Could not write IESNA file lamp.ies\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"lamp.ies", "lamp.ldt"}));
  EXPECT_EQ(ReadFile(dir / "lamp.ies"), "old");
}

// The file layer itself: identities from the volume and the file index, and
// names that are no files to replace.
TEST(Windows, FileLayerIdentityAndDevices) {
  TempDir dir;
  WriteFile(dir / "lamp.ldt", "lamp");
  WriteFile(dir / "other.ldt", "lamp");
  fs::create_hard_link(dir.path() / "lamp.ldt", dir.path() / "second.ies");
  platform::InputFile input;
  std::string reason;
  ASSERT_TRUE(input.Open(dir / "lamp.ldt", reason)) << reason;
  EXPECT_NE(input.Identity(), platform::FileIdentity{});
  EXPECT_EQ(input.Size(), 4u);

  struct Case {
    std::string name;
    std::string reason;  // empty when the name may be replaced
  };
  const Case cases[] = {
      {dir / "lamp.ldt", "leads to the input file"},
      {dir / "LAMP.LDT", "leads to the input file"},
      {dir / "second.ies", "leads to the input file"},
      {Utf8String(dir.path()) + "/./lamp.ldt", "leads to the input file"},
      {dir / "other.ldt", ""},
      {"NUL", "not a regular file"},
      {Utf8String(dir.path()) + "\\nul.ies", "not a regular file"},
      {Utf8String(dir.path()), "not a regular file"},
  };
  for (const Case& c : cases) {
    platform::OutputFile output;
    std::string why;
    const bool created = output.Create(c.name, input.Identity(), why);
    EXPECT_EQ(created, c.reason.empty()) << c.name;
    if (!c.reason.empty()) {
      EXPECT_EQ(why, c.reason) << c.name;
    }
  }
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"lamp.ldt", "other.ldt", "second.ies"}));
  EXPECT_EQ(ReadFile(dir / "lamp.ldt"), "lamp");
}

// A temporary is written beside the target and only a commit puts it in
// place; a replacement dropped midway leaves the old file and nothing else.
TEST(Windows, FileLayerReplacesWholeOrNotAtAll) {
  TempDir dir;
  WriteFile(dir / "lamp.ies", "old");
  {
    platform::OutputFile output;
    std::string reason;
    ASSERT_TRUE(output.Create(dir / "lamp.ies", {}, reason)) << reason;
    ASSERT_TRUE(output.Write("new", 3));
    EXPECT_EQ(ReadFile(dir / "lamp.ies"), "old");
    EXPECT_EQ(Entries(dir.path()).size(), 2u);  // the old file and the temporary
  }
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"lamp.ies"});
  EXPECT_EQ(ReadFile(dir / "lamp.ies"), "old");

  platform::OutputFile output;
  std::string reason;
  ASSERT_TRUE(output.Create(dir / "lamp.ies", {}, reason)) << reason;
  const std::string big(3 << 20, 'x');
  ASSERT_TRUE(output.Write(big.data(), big.size()));
  ASSERT_TRUE(output.Commit(reason)) << reason;
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"lamp.ies"});
  EXPECT_EQ(ReadFile(dir / "lamp.ies"), big);
}

// Memory that runs out is a refusal, not a crash: candorix.exe in a job
// whose memory limit the input's values exceed.
TEST(Windows, OutOfMemoryIsARefusal) {
  LdtFixture fixture;
  fixture.symmetry = 0;
  fixture.cAngles.clear();
  fixture.intensities.clear();
  fixture.gammaAngles.clear();
  for (int g = 0; g < 1000; ++g) fixture.gammaAngles.push_back("1");
  for (int c = 0; c < 4000; ++c) fixture.cAngles.push_back("1");
  fixture.intensities.assign(4000, std::vector<std::string>(1000, "1"));
  const std::string bytes = JoinLines(LdtLines(fixture));  // 4,000,000 values, 16 MB of floats

  TempDir dir;
  WriteFile(dir / "big.ldt", bytes);
  ChildLimits limits;
  limits.addressSpaceBytes = std::uint64_t{12} << 20;
  const LimitedRunResult limited = RunCandorixLimited({"big.ldt"}, dir.path(), limits);
  if (limited.run.status == 0) {
    GTEST_SKIP() << "the job's memory limit was not enforced (Wine does not enforce it)";
  }
  EXPECT_EQ(limited.run.status, 1);
  EXPECT_TRUE(limited.run.out == "Could not read file big.ldt\n" ||
              limited.run.out == "Could not write IESNA file big.ies\n")
      << limited.run.out;
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"big.ldt"});
}

}  // namespace
}  // namespace candorix::test

namespace candorix::test {
namespace {

// candorix.exe ended from outside (as Task Manager or taskkill /F do, with
// no chance to clean up) while a large output is being written: the earlier
// file is whole and the temporary file is gone, since it stays marked for
// deletion until it is complete.
// The threads of process `pid`, opened to be stopped and started again.
std::vector<HANDLE> ThreadsOf(DWORD pid) {
  std::vector<HANDLE> threads;
  const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return threads;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Thread32First(snapshot, &entry); more;
       more = ::Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != pid) continue;
    const HANDLE thread =
        ::OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, FALSE, entry.th32ThreadID);
    if (thread != nullptr) threads.push_back(thread);
  }
  ::CloseHandle(snapshot);
  return threads;
}

// Stops every thread and waits until each has stopped: SuspendThread only
// asks for it (under Wine the thread runs on until it takes the request),
// GetThreadContext returns once it has. Returns whether all have.
bool Stop(const std::vector<HANDLE>& threads) {
  bool stopped = !threads.empty();
  for (const HANDLE thread : threads) {
    CONTEXT context{};
    context.ContextFlags = CONTEXT_CONTROL;
    stopped = ::SuspendThread(thread) != static_cast<DWORD>(-1) &&
              ::GetThreadContext(thread, &context) && stopped;
  }
  return stopped;
}

void Start(const std::vector<HANDLE>& threads) {
  for (const HANDLE thread : threads) (void)::ResumeThread(thread);
}

// A process ended while it writes the new file: the file goes with it (it
// is marked for deletion while it is written) and the old one stays. Ending
// a process (TerminateProcess) only starts that; under Wine the process can
// run on for a while, past the write, into the instant between clearing the
// mark and the move (which leaves the file) or past the move. So it is
// stopped, seen stopped with part of the file written (an empty file may
// not be marked yet), and only then ended.
TEST(Windows, EndedWhileWritingLeavesTheOldFile) {
  LdtFixture fixture;
  fixture.symmetry = 0;
  fixture.cAngles.clear();
  fixture.gammaAngles.clear();
  fixture.intensities.clear();
  for (int c = 0; c < 1000; ++c) fixture.cAngles.push_back(std::to_string(c * 360 / 1000));
  for (int g = 0; g < 5000; ++g) fixture.gammaAngles.push_back(std::to_string(g * 180 / 5000));
  std::string input = JoinLines(LdtLines(fixture));
  for (int i = 0; i < 1000 * 5000; ++i) input += "1\n";  // an output of about 20 MB
  LuminaireData record;
  ASSERT_TRUE(record.ParseEulumdat(input));
  std::string output;
  ASSERT_TRUE(record.FormatIes(output, "big.ldt", 0));
  const auto complete = static_cast<std::int64_t>(output.size());
  output = {};
  TempDir dir;
  WriteFile(dir / "big.ldt", input);
  bool caught = false;
  for (int attempt = 0; attempt < 3 && !caught; ++attempt) {
    WriteFile(dir / "big.ies", "an older conversion");
    CandorixProcess process({"big.ldt"}, dir.path(), {});
    const auto pid = static_cast<DWORD>(process.pid());
    // The process (one thread) runs a few milliseconds at a time and is
    // looked at while it is stopped, so that a slow look (one Wine server
    // for every test running) can't let it run to the end unseen.
    std::vector<HANDLE> threads;
    while (threads.empty() && process.Running()) threads = ThreadsOf(pid);
    while (!caught && process.Running()) {
      ::Sleep(2);
      const bool stopped = Stop(threads);
      const std::int64_t size =
          SizeOfFileBeingWritten(process.pid(), dir.path(), {"big.ldt", "big.ies"});
      if (stopped && size > 0 && size < complete) {
        const HANDLE child = ::OpenProcess(PROCESS_TERMINATE, FALSE, pid);
        caught = child != nullptr && ::TerminateProcess(child, 99);
        if (child != nullptr) ::CloseHandle(child);
      }
      Start(threads);
    }
    for (const HANDLE thread : threads) ::CloseHandle(thread);
    const LimitedRunResult run = process.Wait();
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"big.ies", "big.ldt"}));
    if (caught) {
      EXPECT_EQ(run.run.status, 99);
      EXPECT_TRUE(ReadFile(dir / "big.ies") == "an older conversion");
    }
  }
  EXPECT_TRUE(caught) << "the output was never seen being written";
  EXPECT_TRUE(ReadFile(dir / "big.ldt") == input);
}

// Standard output redirected into the output name ("candorix lamp.ldt >
// lamp.ies" in a console): the redirection holds lamp.ies open, so it can't
// be replaced, and the program says so, with status 1.
TEST(Windows, RedirectedIntoTheOutputName) {
  TempDir dir;
  const std::string bytes = Lamp();
  WriteFile(dir / "lamp.ldt", bytes);
  ChildLimits limits;
  limits.standardOutput = ChildStdout::kIntoFile;
  limits.stdoutFile = "lamp.ies";
  const LimitedRunResult run = RunCandorixLimited({"lamp.ldt"}, dir.path(), limits);
  EXPECT_EQ(run.run.status, 1);
  EXPECT_TRUE(run.run.err.starts_with("candorix: lamp.ies: ")) << run.run.err;
  EXPECT_EQ(ReadFile(dir / "lamp.ies"), "Could not write IESNA file lamp.ies\n");
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"lamp.ies", "lamp.ldt"}));
  EXPECT_EQ(ReadFile(dir / "lamp.ldt"), bytes);
}

}  // namespace
}  // namespace candorix::test

// The command line's POSIX file layer: opening inputs, replacing outputs
// whole, and the process set-up for signals and standard descriptors.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "test_support.h"

namespace candorix::platform {
namespace {

namespace fs = std::filesystem;
using test::MakeSocket;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Every entry below `root`, relative to it, sorted; links show their target
// ("name -> target"), other files that are not regular their kind.
std::vector<std::string> Listing(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = entry.path().lexically_relative(root).string();
    const fs::file_status status = entry.symlink_status();
    if (fs::is_symlink(status)) {
      name += " -> " + fs::read_symlink(entry.path()).string();
    } else if (fs::is_directory(status)) {
      name += "/";
    } else if (fs::is_fifo(status)) {
      name += " (fifo)";
    } else if (fs::is_socket(status)) {
      name += " (socket)";
    }
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

FileIdentity IdentityOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// The whole replacement: Create, one Write, Commit.
bool ReplaceFile(const std::string& path, std::string_view bytes, const FileIdentity& input,
                 std::string& reason) {
  OutputFile output;
  if (!output.Create(path, input, reason)) return false;
  (void)output.Write(bytes.data(), bytes.size());
  return output.Commit(reason);
}

TEST(InputFile, OpensRegularFilesOnlyWithoutBlocking) {
  TempDir dir;
  WriteFile(dir / "lamp.ldt", "twelve bytes");
  fs::create_symlink("lamp.ldt", dir / "link.ldt");
  fs::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  MakeSocket(dir / "socket");
  struct Case {
    std::string path;
    bool opens;
    std::string reason;
  };
  const Case cases[] = {
      {dir / "lamp.ldt", true, ""},
      {dir / "link.ldt", true, ""},
      {dir / "missing.ldt", false, "No such file or directory"},
      {dir / "lamp.ldt/x", false, "Not a directory"},
      {dir / "folder", false, "not a regular file"},
      {dir / "fifo", false, "not a regular file"},  // no writer: an open that waited would hang
      {dir / "socket", false, "No such device or address"},
      {"/dev/null", false, "not a regular file"},
  };
  for (const Case& c : cases) {
    InputFile input;
    std::string reason;
    EXPECT_EQ(input.Open(c.path, reason), c.opens) << c.path;
    EXPECT_EQ(reason, c.reason) << c.path;
    if (c.opens) {
      EXPECT_EQ(input.Identity(), IdentityOf(dir / "lamp.ldt")) << c.path;
      EXPECT_EQ(input.Size(), 12u) << c.path;
    }
  }
}

TEST(InputFile, ReadsInPiecesToTheEnd) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes += std::to_string(i) + "\n";
  WriteFile(dir / "lamp.ldt", bytes);
  InputFile input;
  std::string reason;
  ASSERT_TRUE(input.Open(dir / "lamp.ldt", reason)) << reason;
  std::string got;
  char buffer[4093];
  for (std::int64_t n; (n = input.Read(buffer, sizeof buffer)) > 0;) {
    ASSERT_LE(n, static_cast<std::int64_t>(sizeof buffer));
    got.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(got, bytes);
  EXPECT_EQ(input.Read(buffer, sizeof buffer), 0);

  InputFile closed;  // never opened
  EXPECT_EQ(closed.Read(buffer, sizeof buffer), -EBADF);
}

struct ReplaceCase {
  const char* what;
  std::function<void(const TempDir&)> setup;
  std::string name;                  // the output name, relative to the directory
  bool replaced;
  std::string reason;
  std::vector<std::string> after;    // every entry afterwards: no temporary file
  std::string holder;                // the file holding the new bytes, when replaced
};

const std::function<void(const TempDir&)> kInput = [](const TempDir& dir) {
  WriteFile(dir / "lamp.ldt", "the input");
};

std::function<void(const TempDir&)> With(std::function<void(const TempDir&)> more) {
  return [=](const TempDir& dir) {
    kInput(dir);
    more(dir);
  };
}

TEST(OutputFile, ReplacesWholeOrRefuses) {
  const std::vector<ReplaceCase> cases = {
      {"a new name", kInput, "lamp.ies", true, "", {"lamp.ies", "lamp.ldt"}, "lamp.ies"},
      {"an existing file", With([](const TempDir& d) { WriteFile(d / "lamp.ies", "old"); }),
       "lamp.ies", true, "", {"lamp.ies", "lamp.ldt"}, "lamp.ies"},
      {"a link to a file: the link stays",
       With([](const TempDir& d) {
         WriteFile(d / "real.ies", "old");
         fs::create_symlink("real.ies", d / "lamp.ies");
       }),
       "lamp.ies", true, "", {"lamp.ies -> real.ies", "lamp.ldt", "real.ies"}, "real.ies"},
      {"a link to a link in another directory",
       With([](const TempDir& d) {
         fs::create_directories(d / "a/b");
         WriteFile(d / "a/b/real.ies", "old");
         fs::create_symlink("b/real.ies", d / "a/hop");
         fs::create_symlink("a/hop", d / "lamp.ies");
       }),
       "lamp.ies", true, "",
       {"a/", "a/b/", "a/b/real.ies", "a/hop -> b/real.ies", "lamp.ies -> a/hop", "lamp.ldt"},
       "a/b/real.ies"},
      {"a link with an absolute target",
       With([](const TempDir& d) {
         WriteFile(d / "real.ies", "old");
         fs::create_symlink(d / "real.ies", d / "lamp.ies");
       }),
       "lamp.ies", true, "", {}, "real.ies"},
      {"a link from a subdirectory, relative to it",
       With([](const TempDir& d) {
         fs::create_directory(d / "sub");
         WriteFile(d / "real.ies", "old");
         fs::create_symlink("../real.ies", d / "sub/lamp.ies");
       }),
       "sub/lamp.ies", true, "", {"lamp.ldt", "real.ies", "sub/", "sub/lamp.ies -> ../real.ies"},
       "real.ies"},
      // As on Windows, and unlike "> name" in a shell, no target is made.
      {"a dangling link",
       With([](const TempDir& d) { fs::create_symlink("real.ies", d / "lamp.ies"); }),
       "lamp.ies", false, "a link to a missing file", {"lamp.ies -> real.ies", "lamp.ldt"}, ""},
      {"a link to a dangling link",
       With([](const TempDir& d) {
         fs::create_symlink("real.ies", d / "hop");
         fs::create_symlink("hop", d / "lamp.ies");
       }),
       "lamp.ies", false, "a link to a missing file", {"hop -> real.ies", "lamp.ies -> hop", "lamp.ldt"}, ""},
      {"a dangling link into a missing directory",
       With([](const TempDir& d) { fs::create_symlink("none/real.ies", d / "lamp.ies"); }),
       "lamp.ies", false, "No such file or directory", {"lamp.ies -> none/real.ies", "lamp.ldt"}, ""},
      {"a link to a directory with a slash",
       With([](const TempDir& d) {
         fs::create_directory(d / "folder");
         fs::create_symlink("folder/", d / "lamp.ies");
       }),
       "lamp.ies", false, "not a regular file", {"folder/", "lamp.ies -> folder/", "lamp.ldt"}, ""},
      {"a link to itself",
       With([](const TempDir& d) { fs::create_symlink("lamp.ies", d / "lamp.ies"); }),
       "lamp.ies", false, "Too many levels of symbolic links", {"lamp.ies -> lamp.ies", "lamp.ldt"}, ""},
      // The temporary name keeps only the first 200 bytes of a long name.
      {"a name of 254 bytes", kInput, std::string(250, 'x') + ".ies", true, "",
       {"lamp.ldt", std::string(250, 'x') + ".ies"}, std::string(250, 'x') + ".ies"},
      {"a missing directory", kInput, "none/lamp.ies", false, "No such file or directory",
       {"lamp.ldt"}, ""},
      {"a directory", With([](const TempDir& d) { fs::create_directory(d / "lamp.ies"); }),
       "lamp.ies", false, "not a regular file", {"lamp.ies/", "lamp.ldt"}, ""},
      {"a FIFO", With([](const TempDir& d) { ASSERT_EQ(::mkfifo((d / "lamp.ies").c_str(), 0600), 0); }),
       "lamp.ies", false, "not a regular file", {"lamp.ies (fifo)", "lamp.ldt"}, ""},
      {"a link to a FIFO",
       With([](const TempDir& d) {
         ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);
         fs::create_symlink("fifo", d / "lamp.ies");
       }),
       "lamp.ies", false, "not a regular file", {"fifo (fifo)", "lamp.ies -> fifo", "lamp.ldt"}, ""},
      {"a socket", With([](const TempDir& d) { MakeSocket(d / "lamp.ies"); }), "lamp.ies", false,
       "not a regular file", {"lamp.ies (socket)", "lamp.ldt"}, ""},
      {"the input itself", kInput, "lamp.ldt", false, "leads to the input file", {"lamp.ldt"}, ""},
      {"a hard link to the input",
       With([](const TempDir& d) { fs::create_hard_link(d / "lamp.ldt", d / "lamp.ies"); }),
       "lamp.ies", false, "leads to the input file", {"lamp.ies", "lamp.ldt"}, ""},
      {"a link to a link to the input",
       With([](const TempDir& d) {
         fs::create_symlink("lamp.ldt", d / "hop");
         fs::create_symlink("hop", d / "lamp.ies");
       }),
       "lamp.ies", false, "leads to the input file", {"hop -> lamp.ldt", "lamp.ies -> hop", "lamp.ldt"}, ""},
  };
  const std::string bytes = "IESNA:LM-63-1995\r\nnew bytes\r\n";
  for (const ReplaceCase& c : cases) {
    TempDir dir;
    c.setup(dir);
    ASSERT_FALSE(HasFatalFailure()) << c.what;
    const std::vector<std::string> before = Listing(dir.path());
    std::string reason;
    const bool replaced = ReplaceFile(dir / c.name, bytes, IdentityOf(dir / "lamp.ldt"), reason);
    EXPECT_EQ(replaced, c.replaced) << c.what;
    EXPECT_EQ(reason, c.reason) << c.what;
    const std::vector<std::string> after = Listing(dir.path());
    if (!c.after.empty()) {
      EXPECT_EQ(after, c.after) << c.what;
    }
    for (const std::string& name : after) {
      EXPECT_NE(fs::path(name).filename().string().front(), '.') << c.what << ": " << name << " left";
    }
    if (!c.replaced) {
      EXPECT_EQ(after, before) << c.what;
    }
    if (!c.holder.empty()) {
      EXPECT_EQ(ReadFile(dir / c.holder), bytes) << c.what;
    }
    EXPECT_EQ(ReadFile(dir / "lamp.ldt"), "the input") << c.what;
  }
}

TEST(OutputFile, KeepsTheModeOfAReplacedFileAndTheUmaskForANewOne) {
  TempDir dir;
  WriteFile(dir / "kept.ies", "old");
  ASSERT_EQ(::chmod((dir / "kept.ies").c_str(), 0604), 0);
  const mode_t mask = ::umask(027);
  std::string reason;
  EXPECT_TRUE(ReplaceFile(dir / "kept.ies", "new", {}, reason)) << reason;
  EXPECT_TRUE(ReplaceFile(dir / "fresh.ies", "new", {}, reason)) << reason;
  ::umask(mask);
  EXPECT_EQ(ModeOf(dir / "kept.ies"), 0604u);
  EXPECT_EQ(ModeOf(dir / "fresh.ies"), 0640u);
  EXPECT_EQ(ReadFile(dir / "kept.ies"), "new");
}

// Written in pieces, the new file appears only at Commit; a replacement
// abandoned before it leaves the name as it was and no temporary file.
TEST(OutputFile, NothingChangesBeforeCommit) {
  TempDir dir;
  WriteFile(dir / "lamp.ies", "old contents");
  std::string reason;
  {
    OutputFile output;
    ASSERT_TRUE(output.Create(dir / "lamp.ies", {}, reason)) << reason;
    EXPECT_TRUE(output.Write("new ", 4));
    EXPECT_EQ(ReadFile(dir / "lamp.ies"), "old contents");
  }
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"lamp.ies"});
  EXPECT_EQ(ReadFile(dir / "lamp.ies"), "old contents");

  OutputFile output;
  ASSERT_TRUE(output.Create(dir / "lamp.ies", {}, reason)) << reason;
  EXPECT_TRUE(output.Write("new ", 4));
  EXPECT_TRUE(output.Write("contents", 8));
  EXPECT_EQ(ReadFile(dir / "lamp.ies"), "old contents");
  EXPECT_TRUE(output.Commit(reason)) << reason;
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"lamp.ies"});
  EXPECT_EQ(ReadFile(dir / "lamp.ies"), "new contents");
}

// The old contents stay when the new ones can't be written; nothing else is
// left. A file-size limit makes the write fail, in a child process so that
// the limit and the ignored SIGXFSZ stay there.
TEST(OutputFile, AFailedWriteLeavesTheOldFile) {
  TempDir dir;
  WriteFile(dir / "lamp.ies", "old contents");
  const pid_t child = ::fork();
  if (child == 0) {
    (void)std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    std::string reason;
    const bool replaced = ReplaceFile(dir / "lamp.ies", std::string(10000, 'x'), {}, reason);
    ::_exit(!replaced && reason == std::strerror(EFBIG) ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"lamp.ies"});
  EXPECT_EQ(ReadFile(dir / "lamp.ies"), "old contents");
}

// Runs `body` in a child after PrepareProcess, with default signal actions
// to start from; returns the child's wait status.
int InPreparedChild(const std::function<int()>& body, const std::function<void()>& before = {}) {
  const pid_t child = ::fork();
  if (child == 0) {
    for (const int s : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP}) (void)std::signal(s, SIG_DFL);
    if (before) before();
    PrepareProcess();
    ::_exit(body());
  }
  int status = -1;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  return status;
}

int Disposition(int signalNumber) {
  struct sigaction action {};
  (void)::sigaction(signalNumber, nullptr, &action);
  if (action.sa_handler == SIG_IGN) return 0;
  if (action.sa_handler == SIG_DFL) return 1;
  return 2;  // a handler
}

TEST(PrepareProcess, SignalsAndStandardDescriptors) {
  // SIGPIPE and SIGXFSZ ignored; the interrupting signals handled.
  int status = InPreparedChild([] {
    return Disposition(SIGPIPE) == 0 && Disposition(SIGXFSZ) == 0 && Disposition(SIGINT) == 2 &&
                   Disposition(SIGTERM) == 2 && Disposition(SIGHUP) == 2
               ? 0
               : 1;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  // A signal ignored at the start (nohup) stays ignored.
  status = InPreparedChild([] { return Disposition(SIGHUP) == 0 ? 0 : 1; },
                           [] { (void)std::signal(SIGHUP, SIG_IGN); });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  // A closed standard output is replaced, so the next file opened is not it.
  status = InPreparedChild(
      [] {
        const int fd = ::open("/dev/null", O_RDONLY);
        return fd > 2 && ::fcntl(1, F_GETFD) >= 0 ? 0 : 1;
      },
      [] {
        ::close(1);
        ::close(0);
      });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  // An interrupting signal with no file being written ends the process by
  // that signal.
  status = InPreparedChild([] {
    (void)::raise(SIGTERM);
    return 0;
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

}  // namespace
}  // namespace candorix::platform

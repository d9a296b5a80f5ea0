// The POSIX file layer: opening inputs, the output names it follows,
// replaces or refuses (links, special files, the input, the owner rules of
// shared directories, with real users), and the process set-up for signals
// and standard descriptors. Faults while writing: file_faults_test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>
#include <pwd.h>

#include <sys/xattr.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "candorix/luminaire_data.h"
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
  // Walks the tree without entering directories reached through links, the default of
  // recursive_directory_iterator, so a link to a directory is one entry. The iterator gives no
  // fixed order, hence the sort at the end.
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = entry.path().lexically_relative(root).string();
    // symlink_status looks at the entry itself. status() would follow the link, so a link would be
    // listed as the kind of its target and a dangling one as not found.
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

// stat follows links, so a link and its target give the same identity, and so do two hard links.
// If stat fails, the expectation is recorded and the zeroed fields are returned.
FileIdentity IdentityOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // An inode number is unique only within one device, so both numbers are needed to tell two files
  // apart.
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

// The mask 07777 drops the file type bits and keeps the permissions with the setuid, setgid and
// sticky bits, so the result compares directly with an octal literal such as 0604.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// The whole replacement: Create, one Write, Commit.
bool ReplaceFile(const std::string& path, std::string_view bytes, const FileIdentity& input,
                 std::string& reason) {
  // The local object is destroyed on every return, so a failed Create or Commit also goes through
  // its clean-up before the caller looks at the directory.
  OutputFile output;
  if (!output.Create(path, input, reason)) return false;
  (void)output.Write(bytes.data(), bytes.size());
  // The result of Write is dropped above, so the caller learns the outcome from Commit alone.
  return output.Commit(reason);
}

TEST(InputFile, OpensRegularFilesOnlyWithoutBlocking) {
  TempDir dir;
  WriteFile(dir / "lamp.ldt", "twelve bytes");
  fs::create_symlink("lamp.ldt", dir / "link.ldt");
  fs::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  MakeSocket(dir / "socket");
  fs::create_symlink("fifo", dir / "fifo-link");
  fs::create_symlink("/dev/zero", dir / "device-link");
  fs::create_symlink("none", dir / "dangling");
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
      {dir / "socket", false, "not a regular file"},
      {"/dev/null", false, "not a regular file"},
      {dir / "fifo-link", false, "not a regular file"},  // never opened, so no wait
      {dir / "device-link", false, "not a regular file"},
      {dir / "dangling", false, "No such file or directory"},
      {dir / "folder/", false, "not a regular file"},
      {"", false, "No such file or directory"},
      // The system would open lamp.ldt.
      {dir / "lamp.ldt" + std::string("\0.txt", 5), false, "a NUL byte in the path"},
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
  // The numbers 0 to 9999 have 10 + 180 + 2700 + 36000 = 38890 digits, and the newlines bring the
  // text to 48890 bytes. Since no line repeats, a lost, doubled or swapped piece changes the
  // result.
  for (int i = 0; i < 10000; ++i) bytes += std::to_string(i) + "\n";
  WriteFile(dir / "lamp.ldt", bytes);
  InputFile input;
  std::string reason;
  ASSERT_TRUE(input.Open(dir / "lamp.ldt", reason)) << reason;
  std::string got;
  // 4093 does not divide 48890: eleven full buffers take 45023 bytes and leave 3867, so at least
  // twelve reads are needed and they can't all be full.
  char buffer[4093];
  // The loop stops at 0 for the end and at a negative value for an error. An error halfway leaves
  // `got` too short, which the comparison below catches.
  for (std::int64_t n; (n = input.Read(buffer, sizeof buffer)) > 0;) {
    ASSERT_LE(n, static_cast<std::int64_t>(sizeof buffer));
    got.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(got, bytes);
  // Reading again after the end must give 0 once more, not an error.
  EXPECT_EQ(input.Read(buffer, sizeof buffer), 0);

  InputFile closed;  // never opened
  // Errors come back as the negated errno value, which keeps them apart from byte counts and from
  // the 0 of the end.
  EXPECT_EQ(closed.Read(buffer, sizeof buffer), -EBADF);
}

// One row of the replacement table. `setup` fills an empty directory, then `name` is written and
// the outcome compared with the other fields. An empty `after` skips the comparison of the
// listing, and an empty `holder` skips the check of the new bytes.
struct ReplaceCase {
  const char* what;
  std::function<void(const TempDir&)> setup;
  std::string name;  // the output name, relative to the directory
  bool replaced;
  std::string reason;
  std::vector<std::string> after;  // every entry afterwards: no temporary file
  std::string holder;              // the file holding the new bytes, when replaced
};

// Most rows need the input in place, because the test takes the identity of lamp.ldt and reads the
// file again at the end.
const std::function<void(const TempDir&)> kInput = [](const TempDir& dir) {
  WriteFile(dir / "lamp.ldt", "the input");
};

// Puts kInput before the row's own set-up. The order matters for the rows that make a hard link to
// lamp.ldt, which must exist by then.
std::function<void(const TempDir&)> With(std::function<void(const TempDir&)> more) {
  // Captured by copy, because the returned function outlives this call and its parameter.
  return [=](const TempDir& dir) {
    kInput(dir);
    more(dir);
  };
}

TEST(OutputFile, ReplacesWholeOrRefuses) {
  const std::vector<ReplaceCase> cases = {
      {"a new name", kInput, "lamp.ies", true, "", {"lamp.ies", "lamp.ldt"}, "lamp.ies"},
      {"an existing file",
       With([](const TempDir& d) { WriteFile(d / "lamp.ies", "old"); }),
       "lamp.ies",
       true,
       "",
       {"lamp.ies", "lamp.ldt"},
       "lamp.ies"},
      {"a link to a file: the link stays",
       With([](const TempDir& d) {
         WriteFile(d / "real.ies", "old");
         // The listing afterwards must still show the link, and the new bytes must be in real.ies.
         // Renaming a new file over the name lamp.ies would have replaced the link instead.
         fs::create_symlink("real.ies", d / "lamp.ies");
       }),
       "lamp.ies",
       true,
       "",
       {"lamp.ies -> real.ies", "lamp.ldt", "real.ies"},
       "real.ies"},
      {"a link to a link in another directory",
       With([](const TempDir& d) {
         fs::create_directories(d / "a/b");
         WriteFile(d / "a/b/real.ies", "old");
         // Each target is read from the directory of its own link: lamp.ies leads to a/hop, and
         // b/real.ies taken from a/ is a/b/real.ies. Resolved from the top directory, it would be
         // b/real.ies, which does not exist.
         fs::create_symlink("b/real.ies", d / "a/hop");
         fs::create_symlink("a/hop", d / "lamp.ies");
       }),
       "lamp.ies",
       true,
       "",
       {"a/", "a/b/", "a/b/real.ies", "a/hop -> b/real.ies", "lamp.ies -> a/hop", "lamp.ldt"},
       "a/b/real.ies"},
      {"a link with an absolute target",
       With([](const TempDir& d) {
         WriteFile(d / "real.ies", "old");
         // The target contains the path of the temporary directory, which differs from run to run.
         // That is why this row has no expected listing and relies on the holder's bytes.
         fs::create_symlink(d / "real.ies", d / "lamp.ies");
       }),
       "lamp.ies",
       true,
       "",
       {},
       "real.ies"},
      {"a link from a subdirectory, relative to it",
       With([](const TempDir& d) {
         fs::create_directory(d / "sub");
         WriteFile(d / "real.ies", "old");
         // From sub/, the target leads back up to real.ies at the top, so the new file belongs in
         // another directory than the one in the output name.
         fs::create_symlink("../real.ies", d / "sub/lamp.ies");
       }),
       "sub/lamp.ies",
       true,
       "",
       {"lamp.ldt", "real.ies", "sub/", "sub/lamp.ies -> ../real.ies"},
       "real.ies"},
      // As on Windows, and unlike "> name" in a shell, no target is made.
      {"a dangling link",
       With([](const TempDir& d) { fs::create_symlink("real.ies", d / "lamp.ies"); }),
       "lamp.ies",
       false,
       "a link to a missing file",
       {"lamp.ies -> real.ies", "lamp.ldt"},
       ""},
      {"a link to a dangling link",
       With([](const TempDir& d) {
         fs::create_symlink("real.ies", d / "hop");
         fs::create_symlink("hop", d / "lamp.ies");
       }),
       "lamp.ies",
       false,
       "a link to a missing file",
       {"hop -> real.ies", "lamp.ies -> hop", "lamp.ldt"},
       ""},
      {"a dangling link into a missing directory",
       With([](const TempDir& d) { fs::create_symlink("none/real.ies", d / "lamp.ies"); }),
       "lamp.ies",
       false,
       "No such file or directory",
       {"lamp.ies -> none/real.ies", "lamp.ldt"},
       ""},
      {"a link to a directory with a slash",
       With([](const TempDir& d) {
         fs::create_directory(d / "folder");
         fs::create_symlink("folder/", d / "lamp.ies");
       }),
       "lamp.ies",
       false,
       "not a regular file",
       {"folder/", "lamp.ies -> folder/", "lamp.ldt"},
       ""},
      {"a directory on the way through links",
       With([](const TempDir& d) {
         fs::create_directories(d / "a/b");
         fs::create_symlink("b", d / "a/hop");
         // The path resolves in steps: via leads to a/hop/, a/hop leads to b beside it, so
         // via/lamp.ies is a/b/lamp.ies. Both links lie in the directory part of the name, and
         // both must remain.
         fs::create_symlink("a/hop/", d / "via");
         WriteFile(d / "a/b/lamp.ies", "old");
       }),
       "via/lamp.ies",
       true,
       "",
       {"a/", "a/b/", "a/b/lamp.ies", "a/hop -> b", "lamp.ldt", "via -> a/hop/"},
       "a/b/lamp.ies"},
      {"a loop of links on the way",
       With([](const TempDir& d) {
         // The loop is in the directory part, so the name lamp.ies is never reached and the
         // failure must come from following the directories.
         fs::create_symlink("two", d / "one");
         fs::create_symlink("one", d / "two");
       }),
       "one/lamp.ies",
       false,
       "Too many levels of symbolic links",
       {"lamp.ldt", "one -> two", "two -> one"},
       ""},
      {"a link to itself",
       With([](const TempDir& d) { fs::create_symlink("lamp.ies", d / "lamp.ies"); }),
       "lamp.ies",
       false,
       "Too many levels of symbolic links",
       {"lamp.ies -> lamp.ies", "lamp.ldt"},
       ""},
      // The temporary name keeps only the first 200 bytes of a long name.
      {"a name of 254 bytes",
       kInput,
       std::string(250, 'x') + ".ies",
       true,
       "",
       {"lamp.ldt", std::string(250, 'x') + ".ies"},
       std::string(250, 'x') + ".ies"},
      {"a missing directory",
       kInput,
       "none/lamp.ies",
       false,
       "No such file or directory",
       {"lamp.ldt"},
       ""},
      {"a directory",
       With([](const TempDir& d) { fs::create_directory(d / "lamp.ies"); }),
       "lamp.ies",
       false,
       "not a regular file",
       {"lamp.ies/", "lamp.ldt"},
       ""},
      {"a FIFO",
       With([](const TempDir& d) { ASSERT_EQ(::mkfifo((d / "lamp.ies").c_str(), 0600), 0); }),
       "lamp.ies",
       false,
       "not a regular file",
       {"lamp.ies (fifo)", "lamp.ldt"},
       ""},
      {"a link to a FIFO",
       With([](const TempDir& d) {
         ASSERT_EQ(::mkfifo((d / "fifo").c_str(), 0600), 0);
         fs::create_symlink("fifo", d / "lamp.ies");
       }),
       "lamp.ies",
       false,
       "not a regular file",
       {"fifo (fifo)", "lamp.ies -> fifo", "lamp.ldt"},
       ""},
      {"a socket",
       With([](const TempDir& d) { MakeSocket(d / "lamp.ies"); }),
       "lamp.ies",
       false,
       "not a regular file",
       {"lamp.ies (socket)", "lamp.ldt"},
       ""},
      {"a link to a device",
       With([](const TempDir& d) { fs::create_symlink("/dev/null", d / "lamp.ies"); }),
       "lamp.ies",
       false,
       "not a regular file",
       {"lamp.ies -> /dev/null", "lamp.ldt"},
       ""},
      {"the input itself", kInput, "lamp.ldt", false, "leads to the input file", {"lamp.ldt"}, ""},
      {"a hard link to the input",
       With([](const TempDir& d) { fs::create_hard_link(d / "lamp.ldt", d / "lamp.ies"); }),
       "lamp.ies",
       false,
       "leads to the input file",
       {"lamp.ies", "lamp.ldt"},
       ""},
      {"the input, by a link to the output's name",
       [](const TempDir& d) {
         // This row does without With, since lamp.ldt has to be the link and lamp.ies the real
         // file. The identity of the input is taken through the link, so it equals that of
         // lamp.ies.
         WriteFile(d / "lamp.ies", "the input");
         fs::create_symlink("lamp.ies", d / "lamp.ldt");
       },
       "lamp.ies",
       false,
       "leads to the input file",
       {"lamp.ies", "lamp.ldt -> lamp.ies"},
       ""},
      {"a link to a link to the input",
       With([](const TempDir& d) {
         // Two links lie between the output name and the input, so comparing the name or the first
         // target would not be enough. Only the identity of the final file shows the clash.
         fs::create_symlink("lamp.ldt", d / "hop");
         fs::create_symlink("hop", d / "lamp.ies");
       }),
       "lamp.ies",
       false,
       "leads to the input file",
       {"hop -> lamp.ldt", "lamp.ies -> hop", "lamp.ldt"},
       ""},
  };
  const std::string bytes = "IESNA:LM-63-1995\r\nnew bytes\r\n";
  for (const ReplaceCase& c : cases) {
    // A new directory for each row, so that nothing one row leaves behind shows up in the listing
    // of the next.
    TempDir dir;
    c.setup(dir);
    ASSERT_FALSE(HasFatalFailure()) << c.what;
    // Taken after the set-up and before the replacement. A refusal must leave exactly this
    // listing, links and their targets included.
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
      EXPECT_NE(fs::path(name).filename().string().front(), '.')
          << c.what << ": " << name << " left";
    }
    if (!c.replaced) {
      EXPECT_EQ(after, before) << c.what;
    }
    if (!c.holder.empty()) {
      EXPECT_EQ(ReadFile(dir / c.holder), bytes) << c.what;
    }
    // Checked for every row, replaced or refused: whatever the output name leads to, the input
    // keeps its bytes.
    EXPECT_EQ(ReadFile(dir / "lamp.ldt"), "the input") << c.what;
  }
}

TEST(OutputFile, KeepsTheModeOfAReplacedFileAndTheUmaskForANewOne) {
  TempDir dir;
  WriteFile(dir / "kept.ies", "old");
  // 0604 is a mode the umask below would change: 0604 without the bits of 027 is 0600. A kept 0604
  // therefore shows that the mode was set on purpose and not left to the umask.
  ASSERT_EQ(::chmod((dir / "kept.ies").c_str(), 0604), 0);
  // The umask belongs to the whole process, so it is put back before the checks. The two calls in
  // between use EXPECT, not ASSERT, because an early return would leave 027 in force for later
  // tests.
  const mode_t mask = ::umask(027);
  std::string reason;
  EXPECT_TRUE(ReplaceFile(dir / "kept.ies", "new", {}, reason)) << reason;
  EXPECT_TRUE(ReplaceFile(dir / "fresh.ies", "new", {}, reason)) << reason;
  ::umask(mask);
  EXPECT_EQ(ModeOf(dir / "kept.ies"), 0604u);
  // A new file starts from 0666, and taking away 027 leaves 0640.
  EXPECT_EQ(ModeOf(dir / "fresh.ies"), 0640u);
  EXPECT_EQ(ReadFile(dir / "kept.ies"), "new");
}

// A path just short of the system's limit (PATH_MAX, 4096 bytes with its
// NUL): a replacement works wherever creating does, since every step names
// the file relative to its directory.
TEST(OutputFile, ReplacesAtTheLongestPath) {
  TempDir dir;
  std::string path = dir.path().string();
  // Each round adds 201 bytes, a slash and 200 letters, and runs only while more than 210 are
  // left. So 10 to 210 bytes remain for the last part, and the subtraction below can't wrap.
  while (4090 - path.size() > 210) {
    path.append("/").append(200, 'd');
    ASSERT_TRUE(fs::create_directory(path)) << path.size();
  }
  // The 5 bytes are the slash and ".ies". With 10 to 210 bytes left, the file name is 9 to 209
  // bytes long, within the usual limit of 255 for one name.
  const std::size_t length = 4090 - path.size() - 5;
  path.append("/").append(length, 'n').append(".ies");
  ASSERT_EQ(path.size(), 4090u);
  std::string reason;
  // The first call creates the name and the second replaces it, so both ways to Commit are tried
  // at this length.
  EXPECT_TRUE(ReplaceFile(path, "first", {}, reason)) << reason;
  EXPECT_TRUE(ReplaceFile(path, "second", {}, reason)) << reason;
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // Zero-filled and longer than the six bytes expected, so the buffer ends in a NUL and can be
  // turned into a string below.
  char bytes[16] = {};
  EXPECT_EQ(::read(fd, bytes, sizeof bytes), 6);
  ::close(fd);
  EXPECT_EQ(std::string(bytes), "second");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
    left.push_back(entry.path().filename().string());
  }
  // The last directory was made by this test and must hold the one file only. A temporary name
  // left by either call would be a second entry.
  EXPECT_EQ(left, std::vector<std::string>{fs::path(path).filename().string()});
}

// Written in pieces, the new file appears only at Commit; a replacement
// abandoned before it leaves the name as it was and no temporary file.
TEST(OutputFile, NothingChangesBeforeCommit) {
  TempDir dir;
  WriteFile(dir / "lamp.ies", "old contents");
  std::string reason;
  {
    // The inner block ends without a Commit, so the destructor has to clear away what was written.
    // The entries are checked after the block, because before it a temporary file may still exist.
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
  // All bytes have been handed over by now, yet a reader of the name still sees the old file
  // whole. The change is made by Commit alone.
  EXPECT_EQ(ReadFile(dir / "lamp.ies"), "old contents");
  EXPECT_TRUE(output.Commit(reason)) << reason;
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"lamp.ies"});
  EXPECT_EQ(ReadFile(dir / "lamp.ies"), "new contents");
}

// Create does not look up a name that is not there yet; one that appears
// before Commit (made by another run, or by anyone) is checked then, as
// Create would have checked it: replaced whole, or refused and left as it is.
TEST(OutputFile, ANameThatAppearsBeforeCommitIsCheckedThen) {
  {
    TempDir probe;
    // O_TMPFILE takes a directory and opens a file in it that has no name. Support depends on the
    // file system, so the probe uses a temporary directory like those of the cases.
    const int fd = ::open(probe.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) GTEST_SKIP() << "no unnamed files: the name is checked at Create";
    (void)::close(fd);
  }
  struct Case {
    const char* what;
    // Runs between Write and Commit, so Create has already succeeded for a name that did not
    // exist.
    std::function<void(const TempDir&)> appears;
    bool replaced;
    std::string reason;
    std::vector<std::string> after;  // every entry: no temporary file
    std::string holder;              // the file holding the new bytes, when replaced
    mode_t mode = 0;                 // the holder's, when not 0
  };
  std::vector<Case> cases = {
      {"a file, its mode kept",
       [](const TempDir& d) {
         WriteFile(d / "lamp.ies", "old");
         ::chmod((d / "lamp.ies").c_str(), 0600);
       },
       true,
       "",
       {"lamp.ies", "lamp.ldt"},
       "lamp.ies",
       0600},
      {"a link to a file in another directory: the new file made there",
       [](const TempDir& d) {
         fs::create_directory(d / "other");
         // The new bytes were written before this directory existed, so at Commit they have to
         // reach a directory other than the one Create worked with.
         WriteFile(d / "other/real.ies", "old");
         fs::create_symlink("other/real.ies", d / "lamp.ies");
       },
       true,
       "",
       {"lamp.ies -> other/real.ies", "lamp.ldt", "other/", "other/real.ies"},
       "other/real.ies"},
      {"a link to a missing file",
       [](const TempDir& d) { fs::create_symlink("real.ies", d / "lamp.ies"); },
       false,
       "a link to a missing file",
       {"lamp.ies -> real.ies", "lamp.ldt"},
       ""},
      {"a directory",
       [](const TempDir& d) { fs::create_directory(d / "lamp.ies"); },
       false,
       "not a regular file",
       {"lamp.ies/", "lamp.ldt"},
       ""},
      {"a hard link to the input",
       [](const TempDir& d) { fs::create_hard_link(d / "lamp.ldt", d / "lamp.ies"); },
       false,
       "leads to the input file",
       {"lamp.ies", "lamp.ldt"},
       ""},
  };
  // Only root can give a file to another user, so the row is added just for runs as root.
  if (::geteuid() == 0) {
    cases.push_back({"another user's file in a shared directory",
                     [](const TempDir& d) {
                       ::chmod(d.path().c_str(), 01777);
                       // The directory belongs to root here, and the file goes to user 65534, who
                       // is neither the running user nor the directory's owner. Together with mode
                       // 01777 that is the combination to be refused. chown takes the bare number,
                       // so no account is needed.
                       WriteFile(d / "lamp.ies", "old");
                       ::chown((d / "lamp.ies").c_str(), 65534, 65534);
                     },
                     false,
                     "a link or file of another user in a shared directory",
                     {"lamp.ies", "lamp.ldt"},
                     ""});
  }
  const std::string bytes = "IESNA:LM-63-1995\r\nnew bytes\r\n";
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "lamp.ldt", "the input");
    std::string reason;
    OutputFile output;
    ASSERT_TRUE(output.Create(dir / "lamp.ies", IdentityOf(dir / "lamp.ldt"), reason)) << reason;
    EXPECT_TRUE(output.Write(bytes.data(), bytes.size())) << c.what;
    c.appears(dir);
    // is_regular_file follows links and is false for a directory or a dangling link, so the old
    // contents are read only where there is a file to read.
    const bool file = fs::is_regular_file(dir / "lamp.ies");
    const std::string old = file ? ReadFile(dir / "lamp.ies") : "";
    EXPECT_EQ(output.Commit(reason), c.replaced) << c.what;
    EXPECT_EQ(reason, c.reason) << c.what;
    EXPECT_EQ(Listing(dir.path()), c.after) << c.what;
    if (c.replaced) {
      EXPECT_EQ(ReadFile(dir / c.holder), bytes) << c.what;
      if (c.mode != 0) {
        EXPECT_EQ(ModeOf(dir / c.holder), c.mode) << c.what;
      }
    } else if (file) {
      // For a refused file the bytes must be those found just before Commit, not merely some file
      // of that name.
      EXPECT_EQ(ReadFile(dir / "lamp.ies"), old) << c.what;
    }
    EXPECT_EQ(ReadFile(dir / "lamp.ldt"), "the input") << c.what;
  }
}

// Runs `body` in a child after PrepareProcess, with default signal actions
// to start from; returns the child's wait status.
int InPreparedChild(const std::function<int()>& body, const std::function<void()>& before = {}) {
  // The work is done in a child because PrepareProcess changes signal actions and descriptors for
  // the whole process, and one of the bodies ends it by a signal. The test process itself stays as
  // it was.
  const pid_t child = ::fork();
  if (child == 0) {
    // Signal actions are inherited, so a test run started with a signal ignored would pass that
    // on. The reset comes before `before`, which can then set an ignored signal on purpose.
    for (const int s : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP}) (void)std::signal(s, SIG_DFL);
    if (before) before();
    PrepareProcess();
    ::_exit(body());
  }
  int status = -1;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  return status;
}

// With a null new action, sigaction only reports the current one. The result is 0 for ignored, 1
// for the default and 2 for a handler.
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
        // open returns the lowest free number, so a result above 2 shows that 0, 1 and 2 are all
        // taken again. F_GETFD fails on a closed descriptor, which checks 1 directly.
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
    // raise returns only after a handler has run, so this line is reached only if the signal did
    // not end the process. The status would then be a normal exit and the check below would fail.
    return 0;
  });
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

}  // namespace
}  // namespace candorix::platform

namespace candorix::test {
namespace {

namespace fs = std::filesystem;

// The users and the group of the owner rules, made when missing (useradd
// and groupadd, as root): the running user, another user, a group the
// running user belongs to and another member of that group. Returns false
// when they can't be had. They are system users without a home or a shell,
// kept for the next run: removing them would pull them from under the
// suite's other copy running at the same time.
struct TestUsers {
  uid_t runner = 0, other = 0, member = 0;
  gid_t runnerGroup = 0, otherGroup = 0, shared = 0;
};

// system returns the wait status of the shell, which is 0 only when the command ran and exited
// with 0.
bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

bool MakeUsers(TestUsers& users) {
  // Another test process may be making them at the same moment: retried.
  for (int attempt = 0; attempt < 20; ++attempt) {
    // getpwnam keeps its answer in one static buffer: copied at once.
    const group* shared = ::getgrnam("candorix-shared");
    if (shared != nullptr) users.shared = shared->gr_gid;
    const passwd* runner = ::getpwnam("candorix-runner");
    if (runner != nullptr) {
      users.runner = runner->pw_uid;
      users.runnerGroup = runner->pw_gid;
    }
    const passwd* other = ::getpwnam("candorix-other");
    if (other != nullptr) {
      users.other = other->pw_uid;
      users.otherGroup = other->pw_gid;
    }
    const passwd* member = ::getpwnam("candorix-member");
    if (member != nullptr) users.member = member->pw_uid;
    if (shared != nullptr && runner != nullptr && other != nullptr && member != nullptr) {
      return true;
    }
    if (shared == nullptr) (void)Shell("groupadd --system candorix-shared 2>/dev/null");
    if (runner == nullptr) {
      (void)Shell(
          "useradd --system --user-group --no-create-home --shell /usr/sbin/nologin "
          "--groups candorix-shared candorix-runner 2>/dev/null");
    }
    if (other == nullptr) {
      (void)Shell(
          "useradd --system --user-group --no-create-home --shell /usr/sbin/nologin "
          "candorix-other 2>/dev/null");
    }
    if (member == nullptr) {
      (void)Shell(
          "useradd --system --user-group --no-create-home --shell /usr/sbin/nologin "
          "--groups candorix-shared candorix-member 2>/dev/null");
    }
    ::usleep(100000);
  }
  return false;
}

enum class Who { kRoot, kRunner, kOther };

struct OwnerCase {
  const char* what;
  Who runs;            // who runs candorix
  Who directoryOwner;  // of "dir", where lamp.ies is
  mode_t directoryMode;
  // lamp.ies: a link to ../target.ies (`link`), or a regular file; owned by
  // `owner`; `target` false for a dangling link.
  bool link;
  Who owner;
  bool target;
  std::string reason;  // empty when lamp.ies is written
};

TEST(OwnerRules, SharedDirectoriesAsTheKernelProtectsThem) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the users and to own files as them";
  TestUsers users;
  ASSERT_TRUE(MakeUsers(users)) << "useradd or groupadd failed";
  const auto uid = [&](Who who) {
    return who == Who::kRoot ? 0 : who == Who::kRunner ? users.runner : users.other;
  };
  const auto gid = [&](Who who) {
    return who == Who::kRoot ? 0 : who == Who::kRunner ? users.runnerGroup : users.otherGroup;
  };
  const std::string kForeign = "a link or file of another user in a shared directory";
  // The foreign refusal needs three things at once: the directory is sticky and writable by
  // everyone, the entry is not the running user's, and it is not the directory owner's. Mode 0777
  // lacks the sticky bit and 01775 the write bit for others, so the same link is followed there.
  const OwnerCase cases[] = {
      // /tmp: root follows no link another user planted, writes no file of theirs.
      {"root, another user's link in /tmp", Who::kRoot, Who::kRoot, 01777, true, Who::kOther, true,
       kForeign},
      {"root, another user's dangling link in /tmp", Who::kRoot, Who::kRoot, 01777, true,
       Who::kOther, false, kForeign},
      {"root, another user's file in /tmp", Who::kRoot, Who::kRoot, 01777, false, Who::kOther, true,
       kForeign},
      {"a user, another user's link in /tmp", Who::kRunner, Who::kRoot, 01777, true, Who::kOther,
       true, kForeign},
      {"a user, another user's file in /tmp", Who::kRunner, Who::kRoot, 01777, false, Who::kOther,
       true, kForeign},
      // What the kernel allows: one's own, the directory owner's, or no
      // sticky world-writable directory.
      {"root, its own link in /tmp", Who::kRoot, Who::kRoot, 01777, true, Who::kRoot, true, ""},
      {"a user, own link in /tmp", Who::kRunner, Who::kRoot, 01777, true, Who::kRunner, true, ""},
      {"a user, own file in /tmp", Who::kRunner, Who::kRoot, 01777, false, Who::kRunner, true, ""},
      {"a user, the directory owner's link", Who::kRunner, Who::kOther, 01777, true, Who::kOther,
       true, ""},
      {"root, the directory owner's file", Who::kRoot, Who::kOther, 01777, false, Who::kOther, true,
       ""},
      {"root, another user's link, not sticky", Who::kRoot, Who::kRoot, 0777, true, Who::kOther,
       true, ""},
      {"root, another user's link, sticky, not for everyone", Who::kRoot, Who::kRoot, 01775, true,
       Who::kOther, true, ""},
      {"a user, own dangling link in /tmp", Who::kRunner, Who::kRoot, 01777, true, Who::kRunner,
       false, "a link to a missing file"},
      // Allowed by the owner rules, but the sticky bit keeps another user's
      // file from being renamed over.
      {"a user, the directory owner's file", Who::kRunner, Who::kRoot, 01777, false, Who::kRoot,
       true, std::strerror(EPERM)},
  };
  // Run from above the directory and from within it.
  for (const OwnerCase& c : cases)
    for (const bool inside : {false, true}) {
      const std::string what = std::string(c.what) + (inside ? ", from within" : "");
      // Where the links lead: open to the user running candorix too.
      TempDir top;
      ASSERT_EQ(::chmod(top.path().c_str(), 0777), 0);
      const std::string dir = top / "dir";
      fs::create_directory(dir);
      ASSERT_EQ(::chown(dir.c_str(), uid(c.directoryOwner), gid(c.directoryOwner)), 0);
      // Set explicitly, because the mode given at creation is cut by the umask.
      ASSERT_EQ(::chmod(dir.c_str(), c.directoryMode), 0);
      const std::string old = "what was there\n";
      // What a link leads to belongs to the user running candorix.
      const std::string target = top / "target.ies";
      if (c.target) {
        WriteFile(target, old);
        ASSERT_EQ(::chown(target.c_str(), uid(c.runs), gid(c.runs)), 0);
        ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
      }
      const std::string output = dir + "/lamp.ies";
      if (c.link) {
        fs::create_symlink("../target.ies", output);
        // lchown changes the link itself. chown would follow it, giving away the target instead,
        // or failing where the link dangles.
        ASSERT_EQ(::lchown(output.c_str(), uid(c.owner), gid(c.owner)), 0);
      } else {
        WriteFile(output, old);
        ASSERT_EQ(::chown(output.c_str(), uid(c.owner), gid(c.owner)), 0);
        // Writable for everyone, so the file's permissions can't be what stops the runner. A
        // refusal in these rows comes from the owner rule or from the sticky bit.
        ASSERT_EQ(::chmod(output.c_str(), 0666), 0);
      }
      ChildLimits limits;
      if (c.runs == Who::kRunner) {
        // setpriv changes the user and group and then starts the program, and --init-groups adds
        // the runner's other groups. Rows run by root leave this empty.
        limits.startedBy = {"/usr/bin/setpriv", "--reuid=candorix-runner",
                            "--regid=candorix-runner", "--init-groups"};
      }
      const std::string input = JoinLines(LdtLines(LdtFixture{}));
      WriteFile(dir + "/lamp.ldt", input);
      ASSERT_EQ(::chown((dir + "/lamp.ldt").c_str(), uid(c.runs), gid(c.runs)), 0);
      // The program gets only the input name and puts .ies in place of .ldt, so its messages show
      // the output with the same directory part as given: "lamp.ies" from within, "dir/lamp.ies"
      // from above.
      const std::string shown = inside ? "lamp.ies" : "dir/lamp.ies";
      const RunResult converted = RunCandorixLimited({inside ? "lamp.ldt" : "dir/lamp.ldt"},
                                                     inside ? fs::path(dir) : top.path(), limits)
                                      .run;
      // With a link, the bytes have to arrive in target.ies outside the directory. Without one,
      // they arrive in lamp.ies itself.
      const std::string written = c.link ? target : output;
      if (c.reason.empty()) {
        EXPECT_EQ(converted.out, "IESNA file " + shown + " written\n") << what;
        EXPECT_EQ(converted.err, "") << what;
        EXPECT_EQ(converted.status, 0) << what;
        EXPECT_TRUE(ReadFile(written).starts_with("IESNA:LM-63-1995\r\n")) << what;
      } else {
        EXPECT_EQ(converted.out, "Could not write IESNA file " + shown + "\n") << what;
        EXPECT_EQ(converted.err, "candorix: " + shown + ": " + c.reason + "\n") << what;
        EXPECT_EQ(converted.status, 1) << what;
        if (c.target) {
          EXPECT_EQ(ReadFile(written), old) << what;
        }
        // For a dangling link this must stay false: a program that opened the name for writing
        // would have created target.ies through it.
        EXPECT_EQ(fs::exists(target), c.target) << what << ": the link's target was made";
        // A refusal must leave the kind of lamp.ies as it was, so a link is still a link and a
        // file still a file.
        EXPECT_EQ(c.link, fs::is_symlink(output)) << what;
      }
      std::vector<std::string> entries;
      for (const auto& entry : fs::directory_iterator(dir))
        entries.push_back(entry.path().filename());
      std::sort(entries.begin(), entries.end());
      // Holds for written and refused rows alike, so a temporary file left in the directory fails
      // the test either way.
      EXPECT_EQ(entries, (std::vector<std::string>{"lamp.ies", "lamp.ldt"})) << what;
    }
}

// A user who can't give a replaced file away still keeps its group where
// they belong to it, as writing in place would; where they don't, the
// group's permissions are no more than everyone's nor than the old group's.
TEST(OwnerRules, AReplacedFileKeepsItsGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the users and to own files as them";
  TestUsers users;
  ASSERT_TRUE(MakeUsers(users)) << "useradd or groupadd failed";
  struct Case {
    const char* what;
    gid_t group;  // of the file replaced, owned by root
    mode_t mode;
    gid_t keptGroup;
    mode_t keptMode;
  };
  const Case cases[] = {
      {"a group of the user", users.shared, 0664, users.shared, 0664},
      // Members of both groups had only the group's r: they get no more.
      {"a group the user is not in", 0, 0646, users.runnerGroup, 0646},
      {"a group the user is not in, more for the group", 0, 0666, users.runnerGroup, 0666},
      {"a group the user is not in, no access for others", 0, 0660, users.runnerGroup, 0600},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ASSERT_EQ(::chown(dir.path().c_str(), users.runner, users.runnerGroup), 0);
    WriteFile(dir / "lamp.ldt", JoinLines(LdtLines(LdtFixture{})));
    WriteFile(dir / "lamp.ies", "what was there\n");
    ASSERT_EQ(::chown((dir / "lamp.ies").c_str(), 0, c.group), 0);
    ASSERT_EQ(::chmod((dir / "lamp.ies").c_str(), c.mode), 0);
    ChildLimits limits;
    limits.startedBy = {"/usr/bin/setpriv", "--reuid=candorix-runner", "--regid=candorix-runner",
                        "--init-groups"};
    const RunResult run = RunCandorixLimited({"lamp.ldt"}, dir.path(), limits).run;
    if (c.mode == 0660) {
      // Not writable for the user: refused as a write in place would be.
      EXPECT_EQ(run.err, "candorix: lamp.ies: " + std::string(std::strerror(EACCES)) + "\n")
          << c.what;
      continue;
    }
    EXPECT_EQ(run.out, "IESNA file lamp.ies written\n") << c.what << ": " << run.err;
    struct stat info {};
    ASSERT_EQ(::stat((dir / "lamp.ies").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, users.runner) << c.what;
    EXPECT_EQ(info.st_gid, c.keptGroup) << c.what;
    EXPECT_EQ(info.st_mode & 07777, c.keptMode) << c.what;
  }
}

// The input is walked as an output is, under the same owner rules: in a
// sticky directory everyone may write, a link of neither the user nor the
// directory's owner, as the input's name or on the way to it, is refused
// before anything is opened. Here such a link leads to a file only root may
// read, which root would otherwise convert into a file everyone may read.
TEST(OwnerRules, InputPathsAsOutputs) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the users and to own files as them";
  TestUsers users;
  ASSERT_TRUE(MakeUsers(users)) << "useradd or groupadd failed";
  const std::string kForeign = "a link or file of another user in a shared directory";
  struct Case {
    const char* what;
    bool byRunner;  // else root converts
    bool onTheWay;  // "dir/in.ldt" through the link "dir" to the directory, else the link "in.ldt"
    uid_t linkOwner;
    uid_t directoryOwner;
    mode_t directoryMode;
    bool read;
  };
  const Case cases[] = {
      {"root, another user's link", false, false, users.other, 0, 01777, false},
      {"root, another user's link on the way", false, true, users.other, 0, 01777, false},
      {"a user, another user's link", true, false, users.other, 0, 01777, false},
      {"root, its own link", false, false, 0, 0, 01777, true},
      {"root, its own link on the way", false, true, 0, 0, 01777, true},
      {"a user, the directory owner's link", true, false, users.other, users.other, 01777, true},
      {"root, another user's link, not sticky", false, false, users.other, 0, 0777, true},
      {"root, another user's link, sticky, not for everyone", false, false, users.other, 0, 01775,
       true},
  };
  for (const Case& c : cases) {
    TempDir top;
    ASSERT_EQ(::chmod(top.path().c_str(), 0755), 0);
    const std::string shared = top / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(
        ::chown(shared.c_str(), c.directoryOwner, c.directoryOwner == 0 ? 0 : users.otherGroup), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.directoryMode), 0);
    fs::create_directory(top / "private");
    const std::string secret = top / "private/in.ldt";
    WriteFile(secret, JoinLines(LdtLines(LdtFixture{})));
    // Only root may read it, unless the runner converts: then it is theirs.
    ASSERT_EQ(::chown(secret.c_str(), c.byRunner ? users.runner : 0, 0), 0);
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    const std::string link = c.onTheWay ? shared + "/dir" : shared + "/in.ldt";
    fs::create_symlink(c.onTheWay ? "../private" : "../private/in.ldt", link);
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner == 0 ? 0 : users.otherGroup), 0);
    const std::string input = c.onTheWay ? "shared/dir/in.ldt" : "shared/in.ldt";
    ChildLimits limits;
    if (c.byRunner) {
      limits.startedBy = {"/usr/bin/setpriv", "--reuid=candorix-runner", "--regid=candorix-runner",
                          "--init-groups"};
    }
    const RunResult run = RunCandorixLimited({input}, top.path(), limits).run;
    const std::string output = c.onTheWay ? top / "private/in.ies" : shared + "/in.ies";
    if (c.read) {
      EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
      EXPECT_TRUE(fs::exists(output)) << c.what;
    } else {
      EXPECT_EQ(run.out, "Could not read file " + input + "\n") << c.what;
      EXPECT_EQ(run.err, "candorix: " + input + ": " + kForeign + "\n") << c.what;
      EXPECT_EQ(run.status, 1) << c.what;
      EXPECT_FALSE(fs::exists(shared + "/in.ies")) << c.what;
      EXPECT_FALSE(fs::exists(top / "private/in.ies")) << c.what;
    }
    // The library's ReadEulumdat(path) alike, as root.
    if (!c.byRunner) {
      LuminaireData record;
      const ReadResult result = record.ReadEulumdat(top / input);
      EXPECT_EQ(static_cast<bool>(result), c.read) << c.what;
      if (!c.read) {
        EXPECT_EQ(result.error, ReadError::kSystem) << c.what;
        EXPECT_EQ(result.systemError, EACCES) << c.what;
        EXPECT_EQ(result.reason, kForeign) << c.what;
      }
    }
  }
}

// The POSIX ACL `entries` (tag, permissions, id) as Linux stores it in
// system.posix_acl_access.
std::string Acl(std::initializer_list<std::array<std::uint32_t, 3>> entries) {
  std::string bytes;
  const auto put = [&](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(2, 4);
  for (const auto& [tag, permissions, id] : entries) {
    put(tag, 2);
    put(permissions, 2);
    put(id, 4);
  }
  return bytes;
}
constexpr std::uint32_t kUserOwner = 0x01, kUser = 0x02, kGroupOwner = 0x04, kMask = 0x10,
                        kOther = 0x20, kNoId = 0xFFFFFFFF;

// The value of the attribute `name` of `path`, or "(none)".
std::string Attribute(const std::string& path, const char* name) {
  std::string value(4096, '\0');
  const ssize_t size = ::getxattr(path.c_str(), name, value.data(), value.size());
  if (size < 0) return "(none)";
  value.resize(static_cast<std::size_t>(size));
  return value;
}

// Whether the user `name` may read `path`.
bool MayRead(const std::string& name, const std::string& path) {
  return Shell("/usr/bin/setpriv --reuid=" + name + " --regid=" + name +
               " --init-groups /bin/cat " + path + " >/dev/null 2>&1");
}

// What a replaced output keeps, as `> name` in a shell keeps it: owner,
// group, permission bits without setuid, setgid and sticky, the POSIX ACL
// (which keeps the group the ACL shut out from reading the new file) and
// the other extended attributes, whoever converts.
TEST(OwnerRules, WhatAReplacementKeeps) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the users and to own files as them";
  TestUsers users;
  ASSERT_TRUE(MakeUsers(users)) << "useradd or groupadd failed";
  {
    TempDir probe;
    WriteFile(probe / "f", "");
    const std::string acl =
        Acl({{kUserOwner, 6, kNoId}, {kGroupOwner, 4, kNoId}, {kOther, 4, kNoId}});
    if (::setxattr((probe / "f").c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) !=
            0 ||
        ::setxattr((probe / "f").c_str(), "user.test", "x", 1, 0) != 0) {
      GTEST_SKIP() << "no POSIX ACLs or user attributes on " << probe.path() << ": "
                   << std::strerror(errno);
    }
  }
  // user::rw- user:other:rw- group::--- mask::rw- other::---: mode 0660, and
  // the owning group kept out by its entry.
  const std::string shutOut = Acl({{kUserOwner, 6, kNoId},
                                   {kUser, 6, users.other},
                                   {kGroupOwner, 0, kNoId},
                                   {kMask, 6, kNoId},
                                   {kOther, 0, kNoId}});
  // The same for a file of root's group that the runner may write, and as
  // the runner's new file keeps it: its group:: no more than other::.
  const auto forRunner = [&](std::uint32_t group) {
    return Acl({{kUserOwner, 6, kNoId},
                {kUser, 6, users.runner},
                {kUser, 6, users.other},
                {kGroupOwner, group, kNoId},
                {kMask, 6, kNoId},
                {kOther, 0, kNoId}});
  };
  struct Case {
    const char* what;
    bool byRunner;  // else root converts
    uid_t owner;
    gid_t group;
    mode_t mode;
    std::string acl;    // empty for none
    std::string xattr;  // user.note, empty for none
    uid_t keptOwner;
    gid_t keptGroup;
    mode_t keptMode;
    std::string keptAcl;  // "(none)" for none
    bool memberReads;     // whether candorix-member, of candorix-shared, may read the output
    bool otherReads;      // and candorix-other
  };
  const Case cases[] = {
      {"mode", false, 0, 0, 0604, "", "", 0, 0, 0604, "(none)", true, true},
      {"setuid, setgid and sticky never", false, 0, 0, 07755, "", "", 0, 0, 0755, "(none)", true,
       true},
      {"another user's owner and group", false, users.other, users.shared, 0640, "", "",
       users.other, users.shared, 0640, "(none)", true, true},
      {"an ACL, root converting", false, users.runner, users.shared, 0660, shutOut, "",
       users.runner, users.shared, 0660, shutOut, false, true},
      {"an ACL, its owner converting", true, users.runner, users.shared, 0660, shutOut, "",
       users.runner, users.shared, 0660, shutOut, false, true},
      {"an ACL of a group the runner is not in", true, 0, 0, 0640, forRunner(4), "", users.runner,
       users.runnerGroup, 0660, forRunner(0), false, true},
      {"an attribute, root converting", false, users.runner, users.shared, 0664, "", "a note",
       users.runner, users.shared, 0664, "(none)", true, true},
      {"an attribute, its owner converting", true, users.runner, users.shared, 0664, "", "a note",
       users.runner, users.shared, 0664, "(none)", true, true},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chown(dir.path().c_str(), users.runner, users.runnerGroup), 0);
    WriteFile(dir / "lamp.ldt", JoinLines(LdtLines(LdtFixture{})));
    const std::string output = dir / "lamp.ies";
    WriteFile(output, "what was there\n");
    ASSERT_EQ(::chown(output.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(output.c_str(), c.mode), 0) << c.what;
    if (!c.acl.empty()) {
      ASSERT_EQ(
          ::setxattr(output.c_str(), "system.posix_acl_access", c.acl.data(), c.acl.size(), 0), 0)
          << c.what;
    }
    if (!c.xattr.empty()) {
      ASSERT_EQ(::setxattr(output.c_str(), "user.note", c.xattr.data(), c.xattr.size(), 0), 0);
    }
    ChildLimits limits;
    if (c.byRunner) {
      limits.startedBy = {"/usr/bin/setpriv", "--reuid=candorix-runner", "--regid=candorix-runner",
                          "--init-groups"};
    }
    const RunResult run = RunCandorixLimited({"lamp.ldt"}, dir.path(), limits).run;
    EXPECT_EQ(run.out, "IESNA file lamp.ies written\n") << c.what << ": " << run.err;
    EXPECT_TRUE(ReadFile(output).starts_with("IESNA:LM-63-1995")) << c.what;
    struct stat info {};
    ASSERT_EQ(::stat(output.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, c.keptOwner) << c.what;
    EXPECT_EQ(info.st_gid, c.keptGroup) << c.what;
    EXPECT_EQ(info.st_mode & 07777, c.keptMode) << c.what;
    EXPECT_EQ(Attribute(output, "system.posix_acl_access"), c.keptAcl) << c.what;
    EXPECT_EQ(Attribute(output, "user.note"), c.xattr.empty() ? "(none)" : c.xattr) << c.what;
    EXPECT_EQ(MayRead("candorix-member", output), c.memberReads) << c.what;
    EXPECT_EQ(MayRead("candorix-other", output), c.otherReads) << c.what;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"lamp.ies", "lamp.ldt"})) << c.what;
  }
}

// The library's WriteIes keeps the same rules as the program.
TEST(OwnerRules, WriteIesKeepsThemToo) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the users and to own files as them";
  TestUsers users;
  ASSERT_TRUE(MakeUsers(users)) << "useradd or groupadd failed";
  TempDir top;
  const std::string shared = top / "shared";
  fs::create_directory(shared);
  // The directory belongs to root, who also runs the test, so entries given to the other user are
  // neither the running user's nor the directory owner's.
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  WriteFile(top / "victim", "precious");
  // Followed, this link would have the new file written over victim, one level above the shared
  // directory.
  fs::create_symlink("../victim", shared + "/link.ies");
  ASSERT_EQ(::lchown((shared + "/link.ies").c_str(), users.other, users.otherGroup), 0);
  WriteFile(shared + "/planted.ies", "planted");
  ASSERT_EQ(::chown((shared + "/planted.ies").c_str(), users.other, users.otherGroup), 0);
  LuminaireData record;
  ASSERT_TRUE(record.ParseEulumdat(JoinLines(LdtLines(LdtFixture{}))));
  EXPECT_FALSE(record.WriteIes(shared + "/link.ies", "lamp.ldt", 0));
  EXPECT_FALSE(record.WriteIes(shared + "/planted.ies", "lamp.ldt", 0));
  // A new name in the same directory must still work: the rules concern entries already there, not
  // the directory as such.
  EXPECT_TRUE(record.WriteIes(shared + "/own.ies", "lamp.ldt", 0));
  EXPECT_EQ(ReadFile(top / "victim"), "precious");
  EXPECT_EQ(ReadFile(shared + "/planted.ies"), "planted");
  std::vector<std::string> entries;
  for (const auto& entry : fs::directory_iterator(shared))
    entries.push_back(entry.path().filename());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"link.ies", "own.ies", "planted.ies"}));
}

// A link on the way to the output, in a shared directory, is held to the
// same rules as the output name itself: by the program, whose input lies
// on that way and is refused first, and by WriteIes.
TEST(OwnerRules, LinksOnTheWayToTheOutput) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the users and to own files as them";
  TestUsers users;
  ASSERT_TRUE(MakeUsers(users)) << "useradd or groupadd failed";
  struct Case {
    const char* what;
    uid_t linkOwner;
    bool written;
  };
  const Case cases[] = {
      {"another user's link", users.other, false},
      {"root's own link", 0, true},
  };
  const std::string kForeign = "a link or file of another user in a shared directory";
  for (const Case& c : cases) {
    TempDir top;
    const std::string shared = top / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    fs::create_directory(top / "real");
    WriteFile(top / "real/lamp.ldt", JoinLines(LdtLines(LdtFixture{})));
    fs::create_symlink("../real", shared + "/sub");
    ASSERT_EQ(
        ::lchown((shared + "/sub").c_str(), c.linkOwner, c.linkOwner == 0 ? 0 : users.otherGroup),
        0);
    const RunResult run = RunCandorixBinary({"shared/sub/lamp.ldt"}, top.path());
    LuminaireData record;
    ASSERT_TRUE(record.ParseEulumdat(JoinLines(LdtLines(LdtFixture{}))));
    const bool wrote = record.WriteIes(shared + "/sub/other.ies", "lamp.ldt", 0);
    if (c.written) {
      EXPECT_EQ(run.out, "IESNA file shared/sub/lamp.ies written\n") << c.what;
      EXPECT_TRUE(fs::exists(top / "real/lamp.ies")) << c.what;
      EXPECT_TRUE(wrote) << c.what;
    } else {
      EXPECT_EQ(run.out, "Could not read file shared/sub/lamp.ldt\n") << c.what;
      EXPECT_EQ(run.err, "candorix: shared/sub/lamp.ldt: " + kForeign + "\n") << c.what;
      EXPECT_FALSE(wrote) << c.what;
      EXPECT_EQ(fs::directory_iterator(top / "real")->path().filename(), "lamp.ldt") << c.what;
    }
  }
}

}  // namespace
}  // namespace candorix::test

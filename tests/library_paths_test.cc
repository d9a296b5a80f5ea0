// LuminaireData::ReadLm63(path) and WriteEulumdat: an LM-63 file read from
// a path gives what the same bytes give in memory, a path that is no file
// is refused as ReadEulumdat(path) refuses it, and the EULUMDAT file is put
// in place whole or not at all, never over the input it is told of.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "candorix/luminaire_data.h"
#include "record_difference.h"
#include "test_support.h"

namespace candorix::test {
namespace {

namespace fs = std::filesystem;

// A small LM-63-2002 file; `luminaire` is its [LUMINAIRE] text.
std::string Lm63(const std::string& luminaire = "Downlight") {
  // In the counts line, "3 1" declares three vertical angles and one horizontal angle, so "0 45
  // 90", "0" and the three candela values must stay in step with it.
  return JoinLines({"IESNA:LM-63-2002", "[TEST] T-1", "[MANUFAC] Maker", "[LUMINAIRE] " + luminaire,
                    "[LAMP] LED 10W", "TILT=NONE", "1 1000 1 3 1 1 2 0.1 0.2 0", "1 1 10",
                    "0 45 90", "0", "100 50 0"},
                   "\r\n");
}

// An LM-63 file of 73 horizontal and 181 vertical angles: an EULUMDAT file
// of about 90 KB.
std::string LargeLm63() {
  // The "181 73" in the counts line must match the loops below: 0 to 180 in steps of 1 gives 181
  // vertical angles, and 0 to 360 in steps of 5 gives 73 horizontal ones. That makes 73 * 181 =
  // 13213 candela values of four digits each, which is where the size comes from.
  std::string text = "IESNA:LM-63-2002\r\n[LUMINAIRE] Large\r\nTILT=NONE\r\n";
  text += "1 1000 1 181 73 1 2 0 0 0\r\n1 1 10\r\n";
  for (int v = 0; v <= 180; ++v) text += std::to_string(v) + (v == 180 ? "\r\n" : " ");
  for (int h = 0; h <= 360; h += 5) text += std::to_string(h) + (h == 360 ? "\r\n" : " ");
  for (int h = 0; h <= 360; h += 5) {
    for (int v = 0; v <= 180; ++v) text += std::to_string(1000 + v) + (v == 180 ? "\r\n" : " ");
  }
  return text;
}

// ParseLm63 on the same bytes supplies the expected outcome of each row, refusals included, so the
// table holds no error codes of its own.
TEST(ReadLm63Path, GivesWhatTheBytesGive) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // 100 bytes is more than the 79 the record keeps of a luminaire name, so this row reads but
  // leaves a note.
  const std::string longName(100, 'n');
  const std::string full = Lm63();
  const Case cases[] = {
      {"a file that reads", full},
      {"a text cut, with its note", Lm63(longName)},
      {"a file cut short", full.substr(0, full.size() - 5)},
      {"type B photometry",
       [] {
         std::string text = Lm63();
         text.replace(text.find("1 1 2 0.1"), 9, "2 1 2 0.1");
         return text;
       }()},
      {"an EULUMDAT file", JoinLines(LdtLines(LdtFixture{}), "\r\n")},
      {"an empty file", ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "lamp.ies", c.bytes);
    LuminaireData fromFile;
    Lm63Details fileDetails;
    // A note planted before the call would show up in the comparison with the fresh details below,
    // unless ReadLm63 drops what the caller's details held.
    fileDetails.notes = {"left from before"};
    const ReadResult result = fromFile.ReadLm63(dir / "lamp.ies", fileDetails);
    LuminaireData inMemory;
    Lm63Details details;
    const ReadResult expected = inMemory.ParseLm63(c.bytes, details);
    EXPECT_EQ(result.error, expected.error) << c.what;
    EXPECT_EQ(result.line, expected.line) << c.what;
    EXPECT_EQ(result.reason, expected.reason) << c.what;
    // The file exists and can be read in every row, so a refusal here comes from its contents and
    // carries no errno value.
    EXPECT_EQ(result.systemError, 0) << c.what;
    // After a refusal only the result is compared; what the record and the details then hold is
    // left open.
    if (expected) {
      EXPECT_EQ(RecordDifference(fromFile, inMemory), "") << c.what;
      EXPECT_EQ(fileDetails.notes, details.notes) << c.what;
      EXPECT_EQ(fileDetails.keywords.size(), details.keywords.size()) << c.what;
      EXPECT_EQ(fileDetails.edition, 2002) << c.what;
      LuminaireData withoutDetails;
      EXPECT_TRUE(withoutDetails.ReadLm63(dir / "lamp.ies")) << c.what;
      EXPECT_EQ(RecordDifference(withoutDetails, inMemory), "") << c.what;
    }
  }
  // The rows that read are the ones meant to, one of them with its note.
  LuminaireData record;
  Lm63Details details;
  // The loop compares records only where the parser accepts the bytes, so it would pass without
  // comparing any if the parser refused them all. This pins one row that must be accepted.
  ASSERT_TRUE(record.ParseLm63(Lm63(longName), details));
  EXPECT_EQ(details.notes,
            std::vector<std::string>{
                "[LUMINAIRE]: the luminaire name holds the first 79 of its 100 bytes"});
  // Five bytes less cut into "100 50 0", which leaves fewer candela values than the three the
  // counts line declares.
  EXPECT_FALSE(record.ParseLm63(full.substr(0, full.size() - 5)));
}

TEST(ReadLm63Path, APathThatIsNoFileIsRefusedAsReadEulumdatRefusesIt) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> setup;
    std::string name;
    ReadError error;
    // The errno value behind a kSystem error; 0 where the path was refused for what it names, or
    // not refused.
    int systemError;
    std::string reason;
  };
  const auto lamp = [](const TempDir& d) { WriteFile(d / "lamp.ies", Lm63()); };
  using namespace std::string_literals;
  // Opening a FIFO for reading normally blocks until a writer comes, so a reader that opened it
  // first could hang the test. The NUL row needs the s suffix to keep the bytes after the NUL. Its
  // setup creates lamp.ies because a C string would end there, and a reader that missed the NUL
  // would quietly read that file.
  const Case cases[] = {
      {"a missing file", [](const TempDir&) {}, "missing.ies", ReadError::kSystem, ENOENT,
       "No such file or directory"},
      {"a directory", [](const TempDir& d) { fs::create_directory(d / "folder.ies"); },
       "folder.ies", ReadError::kNotRegularFile, 0, "not a regular file"},
      {"a FIFO, never opened",
       [](const TempDir& d) { ASSERT_EQ(::mkfifo((d / "fifo.ies").c_str(), 0600), 0); }, "fifo.ies",
       ReadError::kNotRegularFile, 0, "not a regular file"},
      {"a link to a missing file",
       [](const TempDir& d) { fs::create_symlink(d / "missing.ies", d / "link.ies"); }, "link.ies",
       ReadError::kSystem, ENOENT, "No such file or directory"},
      {"a NUL in the path", lamp, "lamp.ies\0.txt"s, ReadError::kSystem, EINVAL,
       "a NUL byte in the path"},
      {"a link to the file",
       [&](const TempDir& d) {
         lamp(d);
         fs::create_symlink(d / "lamp.ies", d / "link.ies");
       },
       "link.ies", ReadError::kNone, 0, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // An ASSERT that fails inside a setup returns from that lambda only, so the row still runs on
    // to the checks below.
    c.setup(dir);
    LuminaireData record;
    Lm63Details details;
    const ReadResult result = record.ReadLm63(dir / c.name, details);
    EXPECT_EQ(result.error, c.error) << c.what;
    EXPECT_EQ(result.systemError, c.systemError) << c.what;
    // No line of the text is at fault in any row, so the line number stays 0.
    EXPECT_EQ(result.line, 0) << c.what;
    EXPECT_EQ(result.reason, c.reason) << c.what;
    // The row that succeeds holds LM-63 text, so asking ReadEulumdat about it would test the
    // format and not the path.
    if (c.error != ReadError::kNone) {
      // ReadEulumdat(path) gives the same codes for the same path.
      const ReadResult eulumdat = LuminaireData().ReadEulumdat(dir / c.name);
      EXPECT_EQ(eulumdat.error, result.error) << c.what;
      EXPECT_EQ(eulumdat.systemError, result.systemError) << c.what;
    } else {
      EXPECT_EQ(record.luminaireName, "Downlight") << c.what;
    }
  }
}

// The directory's regular files and their bytes, and its other entries.
std::map<std::string, std::string> Snapshot(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : dir.Entries()) {
    const fs::path path = dir.path() / name;
    // Links are tested first because is_regular_file follows them: a link to a file would
    // otherwise be listed with its target's bytes, and a link replaced by a plain file would go
    // unnoticed.
    if (fs::is_symlink(path)) {
      files[name] = "link to " + fs::read_symlink(path).filename().string();
    } else if (fs::is_regular_file(path)) {
      files[name] = ReadFile(path.string());
    } else {
      // Whether a directory is empty is recorded too, so that a file left inside it changes the
      // snapshot.
      files[name] = fs::is_empty(path) ? "empty directory" : "directory with entries";
    }
  }
  return files;
}

// The record of Lm63(), read from a path.
LuminaireData Lm63Record() {
  TempDir dir;
  WriteFile(dir / "in.ies", Lm63());
  LuminaireData record;
  // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns a
  // value.
  EXPECT_TRUE(record.ReadLm63(dir / "in.ies"));
  return record;
}

TEST(WriteEulumdat, ReplacesWholeAndNeverTheInput) {
  const LuminaireData record = Lm63Record();
  // One expected text serves all rows that write, because each row that changes the record is one
  // that must be refused.
  std::string ldt;
  ASSERT_TRUE(record.FormatEulumdat(ldt));
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> setup;
    std::string output;
    std::optional<std::string> source;  // none: the form told of no input
    std::function<void(LuminaireData&)> change;
    std::string holder;  // the file that then holds the output; empty when refused
  };
  const auto none = [](const TempDir&) {};
  const auto same = [](LuminaireData&) {};
  // The old file is far longer than the new text, so writing over it without cutting it would
  // leave a tail of 'j' bytes.
  const auto old = [](const TempDir& d) { WriteFile(d / "lamp.ldt", std::string(100000, 'j')); };
  // The rows for the input reach in.ies by another spelling, a hard link and a symbolic link, so
  // comparing path strings is not enough to recognise it. A source that doesn't exist can't be the
  // output, and the write goes ahead. A NUL in either path is refused, although the part before it
  // names a usable path.
  const Case cases[] = {
      {"a new file", none, "lamp.ldt", "in.ies", same, "lamp.ldt"},
      {"a new file, no input told", none, "lamp.ldt", std::nullopt, same, "lamp.ldt"},
      {"a file replaced", old, "lamp.ldt", "in.ies", same, "lamp.ldt"},
      {"through a link, to its target",
       [](const TempDir& d) {
         WriteFile(d / "target.ldt", "old");
         fs::create_symlink("target.ldt", d / "lamp.ldt");
       },
       "lamp.ldt", "in.ies", same, "target.ldt"},
      {"a link to a missing file",
       [](const TempDir& d) { fs::create_symlink("missing.ldt", d / "lamp.ldt"); }, "lamp.ldt",
       "in.ies", same, ""},
      {"the input", none, "in.ies", "in.ies", same, ""},
      {"the input by another spelling", [](const TempDir& d) { fs::create_directory(d / "sub"); },
       "sub/../in.ies", "./in.ies", same, ""},
      {"the input by a hard link",
       [](const TempDir& d) { fs::create_hard_link(d / "in.ies", d / "hard.ldt"); }, "hard.ldt",
       "in.ies", same, ""},
      {"the input through a symbolic link",
       [](const TempDir& d) { fs::create_symlink("in.ies", d / "soft.ldt"); }, "soft.ldt", "in.ies",
       same, ""},
      {"the input, not told of it", none, "in.ies", std::nullopt, same, "in.ies"},
      {"a source that is no file", none, "lamp.ldt", "elsewhere.ies", same, "lamp.ldt"},
      {"a NUL in the output path", none, "lamp.ldt\0.txt"s, "in.ies", same, ""},
      {"a NUL in the source path", none, "lamp.ldt", "in.ies\0x"s, same, ""},
      {"a directory in the way", [](const TempDir& d) { fs::create_directory(d / "lamp.ldt"); },
       "lamp.ldt", "in.ies", same, ""},
      {"a missing directory", none, "missing/lamp.ldt", "in.ies", same, ""},
      {"a record with a NaN, over a file", old, "lamp.ldt", "in.ies",
       [](LuminaireData& r) { r.intensities[1] = std::nanf(""); }, ""},
      {"a text of two lines", none, "lamp.ldt", "in.ies",
       [](LuminaireData& r) { r.luminaireName = "two\nlines"; }, ""},
      {"counts the arrays don't match", none, "lamp.ldt", "in.ies",
       [](LuminaireData& r) { r.intensities.pop_back(); }, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "in.ies", Lm63());
    c.setup(dir);
    LuminaireData changed = record;
    c.change(changed);
    // Taken after the setup and before the write, so the holder's bytes are the only difference
    // allowed afterwards.
    std::map<std::string, std::string> expected = Snapshot(dir);
    const std::string output = dir / c.output;
    // Without a source the one-argument overload is called, which has no input to protect: that
    // row expects in.ies to be overwritten.
    const bool written =
        c.source ? changed.WriteEulumdat(output, dir / *c.source) : changed.WriteEulumdat(output);
    EXPECT_EQ(written, !c.holder.empty()) << c.what;
    // In the row through a link this sets target.ldt, while lamp.ldt must still be listed as "link
    // to target.ldt".
    if (!c.holder.empty()) expected[c.holder] = ldt;
    // Comparing the whole directory also catches a temporary file left behind, after a success or
    // a refusal.
    EXPECT_EQ(Snapshot(dir), expected) << c.what;
  }
}

// The file may grow only to a limit (RLIMIT_FSIZE in a child process, with
// SIGXFSZ ignored, so that writes beyond it fail with EFBIG, also as root).
// Wherever the limit cuts, WriteEulumdat returns false and the old file
// stays as it was.
TEST(WriteEulumdat, AFailedWriteLeavesTheOldFile) {
  LuminaireData record;
  ASSERT_TRUE(record.ParseLm63(LargeLm63()));
  std::string full;
  ASSERT_TRUE(record.FormatEulumdat(full));
  // A text this long puts the cut at half its size beyond 32768 bytes, well past the 4095 limit.
  ASSERT_GT(full.size(), std::size_t{65536});
  // A limit of 0 fails the first byte, and size - 1 lets through all but the last one. The full
  // size is the control that must succeed, which shows that the limit alone causes the other
  // failures.
  for (const std::size_t limit :
       {std::size_t{0}, std::size_t{4095}, full.size() / 2, full.size() - 1, full.size()}) {
    TempDir dir;
    WriteFile(dir / "lamp.ldt", "old");
    // The limit holds for a whole process, and a lowered hard limit can't be raised again without
    // privilege, so each one is set in a child of its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit size{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
      (void)::signal(SIGXFSZ, SIG_IGN);
      // Status 2 keeps a failed setrlimit apart from WriteEulumdat's 0 and 1, so it fails the
      // check in the parent. _exit skips the exit handlers and stdio buffers inherited from the
      // test process.
      if (::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(2);
      ::_exit(record.WriteEulumdat(dir / "lamp.ldt") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit status to read, so this must hold before WEXITSTATUS
    // is used.
    ASSERT_TRUE(WIFEXITED(status)) << "limit " << limit;
    const bool complete = limit >= full.size();
    EXPECT_EQ(WEXITSTATUS(status), complete ? 0 : 1) << "limit " << limit;
    // No partly written temporary file may stay beside the old one, wherever the write stopped.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"lamp.ldt"}) << "limit " << limit;
    EXPECT_EQ(ReadFile(dir / "lamp.ldt"), complete ? full : "old") << "limit " << limit;
  }
}

}  // namespace
}  // namespace candorix::test

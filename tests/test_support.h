// Helpers shared by the tests: temporary directories, files, EULUMDAT
// fixtures and running the real candorix binary.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace candorix::test {

// A fresh, uniquely named directory, removed with its contents at the end.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }
  std::string operator/(std::string_view name) const { return (path_ / name).string(); }
  // The names of the entries in the directory, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::filesystem::path path_;
};

// A path from its UTF-8 bytes, and back: on Windows a plain std::string
// would be read in the ANSI code page.
std::filesystem::path Utf8Path(std::string_view path);
std::string Utf8String(const std::filesystem::path& path);

// Paths are UTF-8.
void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);

// The lines of a small, valid EULUMDAT file, to be changed by a test.
struct LdtFixture {
  int symmetry = 1;
  std::vector<std::string> cAngles = {"0"};
  std::vector<std::string> gammaAngles = {"0", "45", "90"};
  // storedPlaneCount rows of gammaAngles.size() values each.
  std::vector<std::vector<std::string>> intensities = {{"100", "50", "0"}};
  // Six lines per lamp set: count, type, flux, colour, rendering, wattage.
  std::vector<std::vector<std::string>> lampSets = {{"1", "LED 10W", "1000", "3000K", "80", "10"}};
  std::string intensityFactor = "1";
  std::string areaLength = "100";
  std::string areaWidth = "0";
};
std::vector<std::string> LdtLines(const LdtFixture& fixture);

// Joins lines, each followed by `lineEnd`.
std::string JoinLines(const std::vector<std::string>& lines, std::string_view lineEnd = "\n");

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when the program did not exit normally
};

// Runs the candorix binary with `args` in directory `cwd`. A nonzero
// `fileSizeLimit` caps, in bytes, every file the program writes (as on a full
// disk): a write beyond it fails with EFBIG, SIGXFSZ being ignored.
RunResult RunCandorixBinary(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                            std::uint64_t fileSizeLimit = 0);

// The main of a program that checks every EULUMDAT file (.ldt in any case)
// of the directories named on its command line: `compare` gives what is
// wrong with one file, "" when nothing. Prints each file's problems and a
// count; the status is 0 when every file passed and there was at least one.
int CompareEveryInput(int argc, char** argv,
                      std::string (*compare)(const std::filesystem::path& input));

}  // namespace candorix::test

namespace candorix::test {

// Where the child's standard output goes.
enum class ChildStdout {
  kCaptured,    // a file, read back into RunResult::out
  kClosed,      // no descriptor 1 at all
  kBrokenPipe,  // a pipe whose reading end is closed: every write fails
  kFull,        // /dev/full: every write fails with ENOSPC
  kIntoFile,    // `stdoutFile` in the run's directory, truncated, as "> file" does
};

// Resource limits and surroundings for a child process, none set by default.
// Every signal starts with its default action and unblocked, whatever the
// test process does with them.
struct ChildLimits {
  std::uint64_t addressSpaceBytes = 0;  // RLIMIT_AS
  std::uint64_t fileSizeBytes = 0;      // RLIMIT_FSIZE
  bool ignoreFileSizeSignal = true;     // SIGXFSZ ignored under RLIMIT_FSIZE, as by a shell script
  unsigned alarmSeconds = 60;           // SIGALRM ends a child that hangs
  ChildStdout standardOutput = ChildStdout::kCaptured;
  std::string stdoutFile;
  bool unnamedFilesRefused = false;  // as on a file system without O_TMPFILE
  // A command that starts the binary with its arguments (POSIX: setpriv and
  // its options, to run as another user), or none.
  std::vector<std::string> startedBy;
};

struct LimitedRunResult {
  RunResult run;
  int signal = 0;          // the signal that ended the child, or 0
  long maxResidentKb = 0;  // the child's peak resident memory
};

// The candorix binary started with `args` in directory `cwd` within
// `limits`; Wait collects it. The destructor waits too.
class CandorixProcess {
 public:
  CandorixProcess(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                  const ChildLimits& limits);
  CandorixProcess(const CandorixProcess&) = delete;
  CandorixProcess& operator=(const CandorixProcess&) = delete;
  ~CandorixProcess();
  int pid() const { return pid_; }
  // Whether the child has not ended yet (it is collected by Wait only).
  bool Running() const;
  LimitedRunResult Wait();

 private:
  TempDir capture_;
  int pid_ = -1;
};

// Makes this process and its children see every file system as one
// without unnamed files: open with O_TMPFILE fails with EOPNOTSUPP (a
// seccomp filter, which stays for the rest of the process). Returns whether
// the filter is in place.
bool RefuseUnnamedFiles();

#ifdef _WIN32
// The size of the regular file in `dir` other than those named in `except`:
// the output being written under its temporary name. -1 when there is none.
std::int64_t SizeOfFileBeingWritten(int pid, const std::filesystem::path& dir,
                                    const std::vector<std::string>& except);
#endif

// Binds a Unix socket at `path` and closes it: its name stays in the
// directory (POSIX only).
void MakeSocket(const std::string& path);

// Runs the candorix binary like RunCandorixBinary, within `limits`.
LimitedRunResult RunCandorixLimited(const std::vector<std::string>& args,
                                    const std::filesystem::path& cwd, const ChildLimits& limits);

}  // namespace candorix::test

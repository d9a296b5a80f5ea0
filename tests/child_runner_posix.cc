// The child runner on POSIX systems: the real candorix binary in a forked
// child, with resource limits, its standard output as a test asks, and what
// it writes captured in files.
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace candorix::test {

// Everything that allocates, from the paths to argv, is built before the fork, because the child
// may not allocate. The parent returns at once with pid_ set, or -1 if fork failed. The child
// never returns: it becomes the program or exits with 127, so a failed setup step reaches Wait()
// as status 127.
CandorixProcess::CandorixProcess(const std::vector<std::string>& args,
                                 const std::filesystem::path& cwd, const ChildLimits& limits) {
  const std::string outPath = capture_ / "stdout";
  const std::string errPath = capture_ / "stderr";
  // Wait() reads this file even when standard output goes elsewhere, and the kCaptured open below
  // has no O_CREAT.
  WriteFile(outPath, "");
  std::vector<std::string> copies(args);
  // The starter's words come first in argv, so when there are any, execv runs the first of them,
  // without a PATH search, and the program's path becomes its argument.
  std::vector<std::string> starter(limits.startedBy);
  std::string program = CANDORIX_BINARY;
  std::vector<char*> argv;
  for (auto& word : starter) argv.push_back(word.data());
  argv.push_back(program.data());
  for (auto& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string intoFile = (cwd / limits.stdoutFile).string();

  pid_ = ::fork();
  if (pid_ != 0) return;
  // The child: only async-signal-safe calls from here to exec.
  int out = -1;
  int pipeEnds[2] = {-1, -1};
  switch (limits.standardOutput) {
    case ChildStdout::kCaptured:
      out = ::open(outPath.c_str(), O_WRONLY | O_TRUNC);
      break;
    case ChildStdout::kClosed:
      break;
    case ChildStdout::kBrokenPipe:
      if (::pipe(pipeEnds) != 0) ::_exit(127);
      ::close(pipeEnds[0]);
      out = pipeEnds[1];
      break;
    // Every write to this device fails with ENOSPC.
    case ChildStdout::kFull:
      out = ::open("/dev/full", O_WRONLY);
      break;
    case ChildStdout::kIntoFile:
      out = ::open(intoFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      break;
  }
  const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (err < 0 || ::dup2(err, 2) < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(127);
  // Closing descriptor 1 before the open above could have given that number to the stderr file.
  if (limits.standardOutput == ChildStdout::kClosed) {
    ::close(1);
  } else if (out < 0 || ::dup2(out, 1) < 0) {
    ::_exit(127);
  }
  // Ignored signals and the signal mask pass through exec. A blocked or ignored SIGALRM inherited
  // from the test runner would disarm the time limit.
  for (int s = 1; s < NSIG; ++s) (void)std::signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  (void)::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (limits.addressSpaceBytes != 0) {
    const rlimit limit{limits.addressSpaceBytes, limits.addressSpaceBytes};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(127);
  }
  // The limit also covers the captured output files. Writing past it raises SIGXFSZ, or fails with
  // EFBIG when that signal is ignored; the ignore must follow the reset loop above.
  if (limits.fileSizeBytes != 0) {
    const rlimit limit{limits.fileSizeBytes, limits.fileSizeBytes};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    // An ignored signal stays ignored across exec.
    if (limits.ignoreFileSizeSignal) (void)std::signal(SIGXFSZ, SIG_IGN);
  }
  if (limits.unnamedFilesRefused && !RefuseUnnamedFiles()) ::_exit(127);
  ::alarm(limits.alarmSeconds);  // a pending alarm survives exec
  ::execv(argv[0], argv.data());
  ::_exit(127);
}

CandorixProcess::~CandorixProcess() {
  if (pid_ > 0) (void)Wait();
}

// WNOWAIT leaves an ended child to be collected, so Wait() still gets its status. With WNOHANG,
// si_pid stays 0 while the child runs.
bool CandorixProcess::Running() const {
  siginfo_t info{};
  return pid_ > 0 &&
         ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == 0;
}

LimitedRunResult CandorixProcess::Wait() {
  LimitedRunResult result;
  int status = 0;
  rusage usage{};
  // Clearing pid_ first makes a second Wait(), or the destructor after one, return without waiting
  // on a number the system may have reused.
  const pid_t child = pid_;
  pid_ = -1;
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return result;
  // Exit code 3 gives status 3 and signal 0; death by SIGALRM gives status -1 and signal 14.
  result.run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.maxResidentKb = usage.ru_maxrss;
  result.run.out = ReadFile(capture_ / "stdout");
  result.run.err = ReadFile(capture_ / "stderr");
  return result;
}

// The filter binds the calling process for good and survives exec, so call this only in a forked
// child.
bool RefuseUnnamedFiles() {
  // The flag that makes open create an unnamed file, in the low half of the
  // flags argument.
  constexpr std::uint32_t kUnnamedFlag = 020000000;
  // The flags are openat's third argument: 16 + 2 * 8 = 32 on a little-endian machine, 36 on a
  // big-endian one.
  constexpr std::uint32_t kFlagsOffset =
      offsetof(seccomp_data, args) + 2 * sizeof(std::uint64_t) +
      (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? 0 : sizeof(std::uint32_t));
  // Jump counts are relative to the next instruction: a call other than openat skips 3, and openat
  // without the flag skips 1, both landing on the final ALLOW. Adding an instruction means
  // recounting them.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, kFlagsOffset),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kUnnamedFlag, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  // Without no_new_privs, an unprivileged process may not install a filter.
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

LimitedRunResult RunCandorixLimited(const std::vector<std::string>& args,
                                    const std::filesystem::path& cwd, const ChildLimits& limits) {
  CandorixProcess process(args, cwd, limits);
  return process.Wait();
}

// A fileSizeLimit of 0 sets no limit. Only the run part is returned, so death by a signal shows
// just as status -1.
RunResult RunCandorixBinary(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                            std::uint64_t fileSizeLimit) {
  ChildLimits limits;
  limits.fileSizeBytes = fileSizeLimit;
  return RunCandorixLimited(args, cwd, limits).run;
}

void MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The strict comparison leaves room for the terminating zero that memcpy copies too.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // bind creates the socket file, which outlasts the close below; it fails if the path already
  // exists.
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
}

}  // namespace candorix::test

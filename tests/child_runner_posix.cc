// The child runner on POSIX systems: the real candorix binary in a forked
// child, with resource limits and its output captured in files.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "test_support.h"

namespace candorix::test {

LimitedRunResult RunCandorixLimited(const std::vector<std::string>& args,
                                    const std::filesystem::path& cwd, const ChildLimits& limits) {
  TempDir capture;
  const std::string outPath = capture / "stdout";
  const std::string errPath = capture / "stderr";
  std::vector<std::string> copies(args);
  std::string program = CANDORIX_BINARY;
  std::vector<char*> argv;
  argv.push_back(program.data());
  for (auto& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(cwd.c_str()) != 0) {
      ::_exit(127);
    }
    if (limits.addressSpaceBytes != 0) {
      const rlimit limit{limits.addressSpaceBytes, limits.addressSpaceBytes};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(127);
    }
    if (limits.fileSizeBytes != 0) {
      const rlimit limit{limits.fileSizeBytes, limits.fileSizeBytes};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
      (void)std::signal(SIGXFSZ, SIG_IGN);  // an ignored signal stays ignored across exec
    }
    ::alarm(limits.alarmSeconds);  // a pending alarm survives exec
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  LimitedRunResult result;
  int status = 0;
  rusage usage{};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child) return result;
  result.run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.maxResidentKb = usage.ru_maxrss;
  result.run.out = ReadFile(outPath);
  result.run.err = ReadFile(errPath);
  return result;
}

RunResult RunCandorixBinary(const std::vector<std::string>& args,
                            const std::filesystem::path& cwd,
                            std::uint64_t fileSizeLimit) {
  ChildLimits limits;
  limits.fileSizeBytes = fileSizeLimit;
  return RunCandorixLimited(args, cwd, limits).run;
}

}  // namespace candorix::test

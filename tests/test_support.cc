#include "test_support.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <algorithm>

namespace candorix::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "candorix-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

std::vector<std::string> TempDir::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> LdtLines(const LdtSpec& spec) {
  std::vector<std::string> lines = {
      "Candorix test company",               // 1
      "1",                                   // 2
      std::to_string(spec.symmetry),         // 3
      std::to_string(spec.cAngles.size()),   // 4
      "0",                                   // 5
      std::to_string(spec.gammaAngles.size()),  // 6
      "45",                                  // 7
      "R-100",                               // 8
      "Test luminaire",                      // 9
      "TL-1",                                // 10
      "test.ldt",                            // 11
      "2026-12-22",                          // 12
      "200", "100", "50",                    // 13 to 15
      spec.areaLength, spec.areaWidth,       // 16, 17
      "0", "0", "0", "0",                    // 18 to 21
      "100", "80",                           // 22, 23
      spec.intensityFactor,                  // 24
      "0",                                   // 25
      std::to_string(spec.lampSets.size()),  // 26
  };
  for (const auto& lampSet : spec.lampSets) lines.insert(lines.end(), lampSet.begin(), lampSet.end());
  for (int i = 0; i < 10; ++i) lines.push_back("0.5");
  lines.insert(lines.end(), spec.cAngles.begin(), spec.cAngles.end());
  lines.insert(lines.end(), spec.gammaAngles.begin(), spec.gammaAngles.end());
  for (const auto& row : spec.intensities) lines.insert(lines.end(), row.begin(), row.end());
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines, std::string_view lineEnd) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += lineEnd;
  }
  return text;
}

RunResult RunCandorixBinary(const std::vector<std::string>& args,
                            const std::filesystem::path& cwd,
                            std::uint64_t fileSizeLimit) {
  TempDir capture;
  const std::string outPath = capture / "stdout";
  const std::string errPath = capture / "stderr";
  const pid_t child = ::fork();
  if (child == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
        ::chdir(cwd.c_str()) != 0) {
      ::_exit(127);
    }
    if (fileSizeLimit != 0) {
      // The ignored disposition survives execv, so write returns EFBIG.
      const struct rlimit limit = {static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
      if (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        ::_exit(127);
      }
    }
    std::vector<char*> argv;
    std::string program = CANDORIX_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies(args);
    for (auto& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  RunResult result;
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

}  // namespace candorix::test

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

}  // namespace candorix::test

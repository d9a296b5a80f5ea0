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

std::vector<std::string> LdtLines(const LdtFixture& fixture) {
  std::vector<std::string> lines = {
      "Candorix test company",               // 1
      "1",                                   // 2
      std::to_string(fixture.symmetry),         // 3
      std::to_string(fixture.cAngles.size()),   // 4
      "0",                                   // 5
      std::to_string(fixture.gammaAngles.size()),  // 6
      "45",                                  // 7
      "R-100",                               // 8
      "Test luminaire",                      // 9
      "TL-1",                                // 10
      "test.ldt",                            // 11
      "2026-12-22",                          // 12
      "200", "100", "50",                    // 13 to 15
      fixture.areaLength, fixture.areaWidth,       // 16, 17
      "0", "0", "0", "0",                    // 18 to 21
      "100", "80",                           // 22, 23
      fixture.intensityFactor,                  // 24
      "0",                                   // 25
      std::to_string(fixture.lampSets.size()),  // 26
  };
  for (const auto& lampSet : fixture.lampSets) lines.insert(lines.end(), lampSet.begin(), lampSet.end());
  for (int i = 0; i < 10; ++i) lines.push_back("0.5");
  lines.insert(lines.end(), fixture.cAngles.begin(), fixture.cAngles.end());
  lines.insert(lines.end(), fixture.gammaAngles.begin(), fixture.gammaAngles.end());
  for (const auto& row : fixture.intensities) lines.insert(lines.end(), row.begin(), row.end());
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

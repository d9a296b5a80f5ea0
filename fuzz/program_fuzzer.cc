// The whole program on any input, in a fresh directory: it either refuses the
// input with the read-failure message and status 1, creating nothing, or
// writes exactly one announced file per lamp set (one EULUMDAT file for an
// LM-63 input) with status 0; a container only outputs named after it. The
// input file is never changed.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "candorix/luminaire_data.h"
#include "driver.h"
#include "fuzz_support.h"
#include "write_eulumdat.h"

namespace candorix::fuzz {
namespace {

// Standard output goes to a scratch file, read back after every run.
class StdoutCapture {
 public:
  StdoutCapture() : path_(ScratchDir() + "/stdout") {
    Check(std::fflush(stdout) == 0, "cannot flush stdout");
    Check(std::freopen(path_.c_str(), "w+", stdout) != nullptr, "cannot capture stdout");
  }
  void Clear() {
    Check(std::fflush(stdout) == 0, "cannot flush stdout");
    Check(::ftruncate(::fileno(stdout), 0) == 0, "cannot clear stdout");
    std::rewind(stdout);
  }
  std::string Text() {
    Check(std::fflush(stdout) == 0, "cannot flush stdout");
    return ReadBytes(path_);
  }

 private:
  std::string path_;
};

// Standard error goes to a scratch file while `run` runs, so that the
// fuzzer's own reports still reach the real one.
template <typename Run>
std::string CapturingStderr(Run run) {
  static const std::string path = ScratchDir() + "/stderr";
  ::unlink(path.c_str());
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  Check(file >= 0, "cannot create the stderr file");
  const int saved = ::dup(2);
  Check(saved >= 0 && ::dup2(file, 2) == 2, "cannot capture stderr");
  run();
  Check(::dup2(saved, 2) == 2, "cannot restore stderr");
  ::close(saved);
  ::close(file);
  return ReadBytes(path);
}

std::string OutputName(std::int32_t index, std::int32_t count) {
  if (count == 1) return "input.ies";
  const std::string number = std::to_string(index);
  return (number.size() < 2 ? "input.i0" : "input.i") + number;
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace
}  // namespace candorix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace candorix::fuzz;
  static StdoutCapture capture;
  std::string dir = ScratchDir() + "/run-XXXXXX";
  Check(::mkdtemp(dir.data()) != nullptr, "mkdtemp failed");
  // Named neither .ldt nor .ies, so that neither kind of output is the input.
  const std::string input = dir + "/input.dat";
  WriteBytes(input, data, size);

  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // A zip archive is a container, whose members gldf_fuzzer holds to their
  // names: here only that its outputs lie beside it, named after it, each
  // announced or refused, and the input unchanged.
  if (bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06")) {
    capture.Clear();
    const char* const argv[] = {"candorix", input.c_str(), nullptr};
    int status = -1;
    CapturingStderr([&] { status = candorix::RunCandorix(2, argv); });
    const std::string out = capture.Text();
    Check(status == 0 || status == 1, "status 0 or 1");
    for (const std::string& name : Entries(dir)) {
      Check(name == "input.dat" || name.starts_with("input.dat_"),
            "a container's outputs are named after it");
    }
    std::size_t at = 0;
    while (at < out.size()) {
      const std::size_t end = out.find('\n', at);
      Check(end != std::string::npos, "whole lines");
      const std::string_view line = std::string_view(out).substr(at, end - at);
      Check(line.starts_with("IESNA file ") || line.starts_with("EULUMDAT file ") ||
                line.starts_with("Could not read file ") || line.starts_with("Could not write "),
            "only the messages of files");
      at = end + 1;
    }
    Check(ReadBytes(input) == bytes, "the input is unchanged");
    std::error_code error;
    std::filesystem::remove_all(dir, error);
    return 0;
  }

  // The record tells how many files to expect: an LM-63 file (by its first
  // bytes) gives one EULUMDAT file, and the notes of what it does not hold.
  const bool lm63 = candorix::DetectInputFormat(bytes) == candorix::InputFormat::kLm63;
  candorix::LuminaireData record;
  candorix::Lm63Details details;
  candorix::ReadResult read;
  if (lm63) {
    read = record.ParseLm63(bytes, details);
    if (read) read = candorix::CheckEulumdatForm(details);
  } else {
    read = record.ReadEulumdat(input);
  }
  const bool readable = static_cast<bool>(read) && (!lm63 || candorix::EulumdatWritable(record));

  capture.Clear();
  const char* const argv[] = {"candorix", input.c_str(), nullptr};
  int status = -1;
  const std::string err = CapturingStderr([&] { status = candorix::RunCandorix(2, argv); });
  const std::string out = capture.Text();

  std::string expectedOut;
  std::vector<std::string> expectedFiles = {"input.dat"};
  if (!readable) {
    expectedOut = "Could not read file " + input + "\n";
  } else if (lm63) {
    expectedOut.append("EULUMDAT file ").append(dir).append("/input.ldt written\n");
    expectedFiles.push_back("input.ldt");
  } else {
    for (std::int32_t i = 0; i < record.lampSetCount; ++i) {
      const std::string name = OutputName(i, record.lampSetCount);
      expectedOut.append("IESNA file ").append(dir).append("/").append(name).append(" written\n");
      expectedFiles.push_back(name);
    }
  }
  std::sort(expectedFiles.begin(), expectedFiles.end());
  Check(status == (readable ? 0 : 1), "status 0 after a conversion, 1 after a refusal");
  Check(out == expectedOut, "one message per file, or the read failure");
  std::string expectedErr;
  if (read) {
    for (const std::string& note : details.notes) {
      expectedErr.append("candorix: ").append(input).append(": ").append(note).append("\n");
    }
  }
  if (!readable) {
    expectedErr.append("candorix: ").append(input);
    if (read.line != 0) expectedErr.append(":").append(std::to_string(read.line));
    expectedErr.append(": ")
        .append(read ? "a text of the file would make its EULUMDAT form read as another kind of "
                       "file"
                     : read.reason)
        .append("\n");
  }
  Check(err == expectedErr, "a refusal's reason on standard error, nothing else there");
  Check(Entries(dir) == expectedFiles, "exactly one file per lamp set, or none");
  const std::string after = ReadBytes(input);
  Check(after == std::string_view(reinterpret_cast<const char*>(data), size),
        "the input is unchanged");

  std::error_code error;
  std::filesystem::remove_all(dir, error);
  return 0;
}

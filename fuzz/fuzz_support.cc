#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace candorix::fuzz {
namespace {

std::string& ScratchPath() {
  static std::string path;
  return path;
}

void RemoveScratch() {
  std::error_code error;
  std::filesystem::remove_all(ScratchPath(), error);
}

}  // namespace

const std::string& ScratchDir() {
  std::string& path = ScratchPath();
  if (path.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "candorix-fuzz-XXXXXX").string();
    Check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp failed");
    path = pattern;
    Check(std::atexit(RemoveScratch) == 0, "atexit failed");
  }
  return path;
}

void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
  // A new file each time: rewriting a truncated file makes some file systems
  // (ext4) start writing it back at close, which slows fuzzing a hundredfold.
  ::unlink(path.c_str());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  Check(fd >= 0, "cannot create a scratch file");
  std::size_t done = 0;
  while (done < size) {
    const ssize_t wrote = ::write(fd, data + done, size - done);
    if (wrote < 0 && errno == EINTR) continue;
    Check(wrote > 0, "cannot write a scratch file");
    done += static_cast<std::size_t>(wrote);
  }
  Check(::close(fd) == 0, "cannot close a scratch file");
}

std::string ReadBytes(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  Check(fd >= 0, "cannot open a file to check");
  std::string bytes;
  char block[65536];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    Check(got >= 0, "cannot read a file to check");
    if (got == 0) break;
    bytes.append(block, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

void Check(bool condition, const char* what) {
  if (condition) return;
  (void)std::fprintf(stderr, "check failed: %s\n", what);
  std::abort();
}

}  // namespace candorix::fuzz

#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <system_error>
#include <type_traits>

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
    std::string pattern =
        (std::filesystem::temp_directory_path() / "candorix-fuzz-XXXXXX").string();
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

std::int64_t Pieces::Read(void* context, char* buffer, std::size_t capacity) {
  auto& self = *static_cast<Pieces*>(context);
  const std::size_t n = std::min({capacity, self.piece, self.rest.size()});
  self.rest.copy(buffer, n);
  self.rest.remove_prefix(n);
  return static_cast<std::int64_t>(n);
}

namespace {

bool SameFloats(std::span<const float> a, std::span<const float> b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](float x, float y) {
           return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y);
         });
}

}  // namespace

bool SameRecord(const LuminaireData& a, const LuminaireData& b) {
  // Every value record_fields.def lists, floats bit for bit, then the arrays.
  const auto same = [](const auto& x, const auto& y) {
    if constexpr (std::is_same_v<std::decay_t<decltype(x)>, float>) {
      return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y);
    } else {
      return x == y;
    }
  };
  bool equal = true;
#define CANDORIX_FIELD(kind, member, Name, python, C, line, unit, reason) \
  equal = equal && same(a.member, b.member);
#include "candorix/record_fields.def"
#undef CANDORIX_FIELD
  if (!equal || !SameFloats(a.directRatios, b.directRatios) || !SameFloats(a.cAngles, b.cAngles) ||
      !SameFloats(a.gammaAngles, b.gammaAngles) || !SameFloats(a.intensities, b.intensities) ||
      a.lampSets.size() != b.lampSets.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.lampSets.size(); ++i) {
    const LampSet& x = a.lampSets[i];
    const LampSet& y = b.lampSets[i];
#define CANDORIX_SAME_LAMP_INTEGER_(member) equal = equal && same(x.member, y.member);
#define CANDORIX_SAME_LAMP_TEXT_(member) equal = equal && same(x.member, y.member);
#define CANDORIX_SAME_LAMP_REAL_(member) equal = equal && same(x.member, y.member);
#define CANDORIX_SAME_LAMP_REAL_TEXT_(member) \
  equal = equal && same(x.member, y.member) && same(x.member##Text, y.member##Text);
#define CANDORIX_LAMP_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_SAME_LAMP_##kind##_(member)
#include "candorix/record_fields.def"
#undef CANDORIX_LAMP_FIELD
  }
  return equal;
}

}  // namespace candorix::fuzz

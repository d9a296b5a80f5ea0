// The record's file-level operations on POSIX systems: ReadEulumdat from a
// path, and the write behind WriteIes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "candorix/luminaire_data.h"
#include "read_reasons.h"
#include "record_rules.h"

namespace candorix {
namespace {

// Closes the descriptor on every path out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports whether the close succeeded.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

std::int64_t ReadDescriptor(void* context, char* buffer, std::size_t capacity) {
  const int fd = *static_cast<const int*>(context);
  for (;;) {
    const ssize_t got = ::read(fd, buffer, capacity);
    if (got >= 0) return got;
    if (errno != EINTR) return -errno;
  }
}

bool WriteDescriptor(void* context, const char* data, std::size_t size) {
  const int fd = *static_cast<const int*>(context);
  while (size != 0) {
    const ssize_t wrote = ::write(fd, data, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    data += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return true;
}

ReadResult OpenFailure(ReadError error, int systemError) {
  ReadResult result;
  result.error = error;
  result.systemError = systemError;
  result.reason = error == ReadError::kSystem ? SystemErrorText(systemError) : "not a regular file";
  return result;
}

}  // namespace

ReadResult LuminaireData::ReadEulumdat(const std::string& path) noexcept try {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the type
  // check below then refuses it. It has no effect on regular files.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return OpenFailure(ReadError::kSystem, errno);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return OpenFailure(ReadError::kSystem, errno);
  if (!S_ISREG(info.st_mode)) return OpenFailure(ReadError::kNotRegularFile, 0);
  int fd = file.get();
  ByteSource source;
  source.read = ReadDescriptor;
  source.context = &fd;
  source.size = static_cast<std::uint64_t>(info.st_size);
  return ReadEulumdat(source);
} catch (const std::bad_alloc&) {
  return OutOfMemoryResult(0);
}

bool LuminaireData::WriteIes(const std::string& outputPath, std::string_view sourcePath,
                             std::int32_t lampSetIndex) const {
  // A record FormatIes refuses leaves the file system as it was.
  if (lampSetIndex < 0 || lampSetIndex >= lampSetCount || !ConsistentRecord(*this)) return false;
  Descriptor file(::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (file.get() < 0) return false;
  int fd = file.get();
  ByteSink sink;
  sink.write = WriteDescriptor;
  sink.context = &fd;
  const bool formatted = FormatIes(sink, sourcePath, lampSetIndex);
  // Closed even after a failure, so the file is never left open.
  const bool closed = file.Close();
  return formatted && closed;
}

}  // namespace candorix

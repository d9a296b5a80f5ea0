#include "file_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

namespace candorix {
namespace {

// Closes the descriptor on every path out of ReadRegularFile.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

bool ReadRegularFile(const std::string& path, FileContent& content) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the type
  // check below then refuses it. It has no effect on regular files.
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return false;
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;

  // One read takes a file whose size is known, and a second one sees its
  // end; the buffer grows for files that report no size or grew meanwhile.
  auto capacity = static_cast<std::size_t>(info.st_size) + 1;
  if (capacity < 4096) capacity = 4096;
  content.buffer = ByteBuffer::Acquire(capacity);
  content.size = 0;
  for (;;) {
    if (content.size == content.buffer.capacity()) {
      ByteBuffer larger(2 * content.size);
      std::memcpy(larger.data(), content.buffer.data(), content.size);
      content.buffer = std::move(larger);
    }
    const ssize_t got = ::read(file.get(), content.buffer.data() + content.size,
                               content.buffer.capacity() - content.size);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (got == 0) break;
    content.size += static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace candorix

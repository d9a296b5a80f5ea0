/*
 * Gathers output in one buffer and hands it to POSIX write in large pieces. WriteLine and callers
 * of Reserve add bytes at the buffer's end, MakeRoom empties or enlarges it when space runs out,
 * and Close writes the rest. The first failed write clears ok_, and from then on flushing just
 * discards the bytes.
 */
#include "output_file.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace candorix {

OutputFile::~OutputFile() {
  // No flush here: bytes still buffered when Close wasn't called are lost.
  if (fd_ >= 0) ::close(fd_);
  ByteBuffer::Recycle(std::move(buffer_));
}

bool OutputFile::Open(const std::string& path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  ok_ = fd_ >= 0;
  size_ = 0;
  // Most often the memory the input was read into.
  if (ok_ && buffer_.data() == nullptr) buffer_ = ByteBuffer::Acquire(4096);
  return ok_;
}

bool OutputFile::WriteLine(std::string_view text) {
  if (!ok_) return false;
  // Text fields never hold an LF; only a quoted path can.
  for (;;) {
    const void* lf = std::memchr(text.data(), '\n', text.size());
    const std::size_t length =
        lf == nullptr ? text.size()
                      : static_cast<std::size_t>(static_cast<const char*>(lf) - text.data());
    char* out = Reserve(length + 2);
    std::memcpy(out, text.data(), length);
    out[length] = '\r';
    out[length + 1] = '\n';
    Commit(out + length + 2);
    if (lf == nullptr) break;
    text.remove_prefix(length + 1);
  }
  return ok_;
}

void OutputFile::MakeRoom(std::size_t bytes) {
  if (size_ >= kFlushSize) Flush();
  if (buffer_.capacity() - size_ >= bytes) return;
  // With 4000 of 4096 bytes used, a request for 200 doubles the capacity to 8192.
  std::size_t capacity = buffer_.capacity() < 4096 ? 4096 : 2 * buffer_.capacity();
  while (capacity - size_ < bytes) capacity *= 2;
  ByteBuffer larger(capacity);
  if (size_ != 0) std::memcpy(larger.data(), buffer_.data(), size_);
  buffer_ = std::move(larger);
}

bool OutputFile::Flush() {
  std::size_t done = 0;
  while (ok_ && done < size_) {
    const ssize_t wrote = ::write(fd_, buffer_.data() + done, size_ - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      ok_ = false;
      break;
    }
    // A write may take only part of the bytes; the loop goes on with the rest.
    done += static_cast<std::size_t>(wrote);
  }
  size_ = 0;
  return ok_;
}

bool OutputFile::Close() {
  if (fd_ < 0) return false;
  Flush();
  if (::close(fd_) != 0) ok_ = false;
  // Keeps the destructor from closing the descriptor again.
  fd_ = -1;
  return ok_;
}

}  // namespace candorix

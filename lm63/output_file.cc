/*
 * Lines gather in buffer_ and leave in large writes, while ok_ keeps a failure until the next
 * Open. Close must end the sequence, because the destructor closes the descriptor without
 * flushing.
 */
#include "output_file.h"

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace candorix {

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool OutputFile::Open(const std::string& path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  ok_ = fd_ >= 0;
  buffer_.clear();
  return ok_;
}

bool OutputFile::WriteLine(std::string_view text) {
  if (!ok_) return false;
  // Text fields never hold an LF; only a quoted path can.
  while (!text.empty()) {
    const void* lf = std::memchr(text.data(), '\n', text.size());
    if (lf == nullptr) break;
    const auto length = static_cast<std::size_t>(static_cast<const char*>(lf) - text.data());
    // "a\nb" goes out as "a", CR LF, "b", CR LF.
    buffer_.append(text.data(), length);
    buffer_.append("\r\n", 2);
    text.remove_prefix(length + 1);
  }
  buffer_.append(text);
  buffer_.append("\r\n", 2);
  if (buffer_.size() >= kFlushSize) return Flush();
  return true;
}

bool OutputFile::Flush() {
  std::size_t done = 0;
  while (ok_ && done < buffer_.size()) {
    const ssize_t wrote = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // Zero counts as failure too, or the loop might never end.
    if (wrote <= 0) {
      ok_ = false;
      break;
    }
    done += static_cast<std::size_t>(wrote);
  }
  // Emptied even after a failure, so unwritten bytes are dropped.
  buffer_.clear();
  return ok_;
}

bool OutputFile::Close() {
  if (fd_ < 0) return false;
  Flush();
  if (::close(fd_) != 0) ok_ = false;
  // Keeps the destructor from closing a descriptor number that may be reused by then.
  fd_ = -1;
  return ok_;
}

}  // namespace candorix

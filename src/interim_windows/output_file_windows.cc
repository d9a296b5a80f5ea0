// Interim: OutputFile for Windows until the core's file layer
// (file_io_windows.cc) replaces output_file.cc. The same buffering, with the
// file opened in binary mode by its wide name.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <utility>

#include "output_file.h"
#include "windows_path.h"

namespace candorix {

OutputFile::~OutputFile() {
  // Closes without flushing, so Close has to be called first for the buffered lines to reach the
  // file.
  if (fd_ >= 0) ::_close(fd_);
  ByteBuffer::Recycle(std::move(buffer_));
}

bool OutputFile::Open(const std::string& path) {
  std::wstring name;
  fd_ = detail::WindowsPath(path, name)
            ? ::_wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                       _S_IREAD | _S_IWRITE)
            : -1;
  ok_ = fd_ >= 0;
  size_ = 0;
  if (ok_ && buffer_.data() == nullptr) buffer_ = ByteBuffer::Acquire(4096);
  return ok_;
}

bool OutputFile::WriteLine(std::string_view text) {
  if (!ok_) return false;
  for (;;) {
    // An LF inside the text ends a line of its own: "a\nb" goes out as "a\r\nb\r\n", and an empty
    // text as a bare CR LF.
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
  // Flushing first empties the buffer, which often makes room without a larger one.
  if (size_ >= kFlushSize) Flush();
  if (buffer_.capacity() - size_ >= bytes) return;
  // Doubles until the bytes fit: an empty buffer of 4096 asked for 10000 goes to 8192, then 16384.
  std::size_t capacity = buffer_.capacity() < 4096 ? 4096 : 2 * buffer_.capacity();
  while (capacity - size_ < bytes) capacity *= 2;
  ByteBuffer larger(capacity);
  if (size_ != 0) std::memcpy(larger.data(), buffer_.data(), size_);
  buffer_ = std::move(larger);
}

bool OutputFile::Flush() {
  std::size_t done = 0;
  while (ok_ && done < size_) {
    std::size_t chunk = size_ - done;
    if (chunk > 0x40000000) chunk = 0x40000000;
    // May take fewer bytes than offered; the loop then goes on after those written.
    const int wrote = ::_write(fd_, buffer_.data() + done, static_cast<unsigned>(chunk));
    if (wrote <= 0) {
      ok_ = false;
      break;
    }
    done += static_cast<std::size_t>(wrote);
  }
  // Emptied after a failure too, so the buffer can't pile up; the loss shows in `ok_`, which stays
  // false.
  size_ = 0;
  return ok_;
}

bool OutputFile::Close() {
  if (fd_ < 0) return false;
  Flush();
  if (::_close(fd_) != 0) ok_ = false;
  // Keeps the destructor from closing the descriptor a second time.
  fd_ = -1;
  return ok_;
}

}  // namespace candorix

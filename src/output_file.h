// A file written as bytes through one growing buffer, as a text file whose
// line ends are CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "byte_buffer.h"

namespace candorix {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Creates the file or truncates an existing one. Returns false when it
  // can't be opened; nothing is created then.
  bool Open(const std::string& path);

  // Appends `text` and a line end, every LF written as CR LF. Returns false
  // once any write to the file has failed.
  bool WriteLine(std::string_view text);

  // Room for `bytes` more bytes at the end of the buffer: the caller writes
  // them at the returned position and hands the end of what it wrote to
  // Commit. The text written so is taken as it is (no LF widening).
  char* Reserve(std::size_t bytes) {
    if (buffer_.capacity() - size_ < bytes) MakeRoom(bytes);
    return buffer_.data() + size_;
  }
  void Commit(const char* end) { size_ = static_cast<std::size_t>(end - buffer_.data()); }

  // False once any write to the file has failed.
  bool ok() const { return ok_; }

  // Writes what is buffered and closes the file. Returns true only when every
  // write and the close succeeded.
  bool Close();

 private:
  bool Flush();
  // Writes the buffer out once it holds kFlushSize bytes, else grows it, so
  // that `bytes` more fit.
  void MakeRoom(std::size_t bytes);

  // Buffered bytes go to the file once they reach this size, so the output of
  // a typical file leaves in a single write while memory stays bounded.
  static constexpr std::size_t kFlushSize = std::size_t{1} << 20;

  int fd_ = -1;
  bool ok_ = true;
  ByteBuffer buffer_;  // from ByteBuffer::Acquire, recycled at the end
  std::size_t size_ = 0;
};

}  // namespace candorix

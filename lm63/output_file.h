// A file written as bytes through one growing buffer, as a text file whose
// line ends are CR LF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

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

  // Writes what is buffered and closes the file. Returns true only when every
  // write and the close succeeded.
  bool Close();

 private:
  bool Flush();

  // Buffered bytes go to the file once they reach this size, so the output of
  // a typical file leaves in a single write while memory stays bounded.
  static constexpr std::size_t kFlushSize = std::size_t{1} << 20;

  int fd_ = -1;
  bool ok_ = true;
  std::string buffer_;
};

}  // namespace candorix

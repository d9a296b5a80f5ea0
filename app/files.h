// The command line's file layer: what each system provides to the driver.
// app/files_posix.cc implements it for POSIX systems, app/files_windows.cc
// for Windows. Paths are UTF-8 byte strings on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace candorix::app {

// Which file an open handle or a name leads to: the device (volume serial
// number) and the inode (file index).
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

// An input opened for reading. Open never blocks (a FIFO is refused).
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Opens the regular file at `path` (a link to one is followed). Returns
  // false with the system's reason, or "not a regular file", in `reason`.
  bool Open(const std::string& path, std::string& reason);
  FileIdentity Identity() const { return identity_; }
  std::uint64_t Size() const { return size_; }
  // Up to `capacity` bytes into `buffer`: how many, 0 at the end, or minus
  // the system's error number.
  std::int64_t Read(char* buffer, std::size_t capacity);

 private:
  std::intptr_t handle_ = -1;  // a descriptor, or a HANDLE on Windows
  FileIdentity identity_;
  std::uint64_t size_ = 0;
};

// Replaces the file that `path` leads to (its final target, when `path` is a
// symbolic link) by `bytes` as a whole: the bytes go to a new temporary file
// beside the target, which is then renamed over it, so that the name holds
// either its old contents or all of the new ones. Refuses, leaving it as it
// is, a name that exists and is not a regular file, or whose target is
// `input`. Returns false with the system's reason in `reason`.
bool ReplaceFile(const std::string& path, std::string_view bytes, const FileIdentity& input,
                 std::string& reason);

// A console message, written as it is in one piece; failures are ignored.
void WriteStandardOutput(std::string_view text);
void WriteStandardError(std::string_view text);

// Sets the process up for converting: a closed standard output or a file
// size limit never ends it, and an interrupting signal removes a temporary
// file being written before the process ends.
void PrepareProcess();

}  // namespace candorix::app

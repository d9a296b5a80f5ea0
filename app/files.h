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

// The replacement of the file that a name leads to (its final target, when
// the name is a symbolic link), written as it is made: the bytes go to a new
// temporary file beside the target, which Commit renames over it, so that
// the name holds either its old contents or all of the new ones. The
// temporary is removed when the replacement ends without Commit. This is the
// form the driver needs: FormatIes(ByteSink) streams into Write, so memory
// stays bounded however large the output.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // removes the temporary unless committed

  // Refuses, leaving it as it is, a name that exists and is not a regular
  // file, or whose target is `input`; else creates the temporary. Returns
  // false with the system's reason (or a short one of its own) in `reason`.
  bool Create(const std::string& path, const FileIdentity& input, std::string& reason);
  // Appends bytes to the temporary; false once a write has failed.
  bool Write(const char* data, std::size_t size);
  // Closes the temporary and renames it over the target. Returns false with
  // the reason of the first failure (of Write too) in `reason`; the
  // temporary is gone then and the target unchanged.
  bool Commit(std::string& reason);

 private:
  std::intptr_t handle_ = -1;  // a descriptor, or a HANDLE on Windows
  std::string target_;         // the final target's path
  std::string temporary_;      // the temporary's path, empty when none
  int error_ = 0;              // the first failed write's error number
  bool replacing_ = false;     // whether the target existed at Create
};

// A console message, written as it is in one piece; failures are ignored.
void WriteStandardOutput(std::string_view text);
void WriteStandardError(std::string_view text);

// Sets the process up for converting: a closed standard output or a file
// size limit never ends it, and an interrupting signal removes a temporary
// file being written before the process ends.
void PrepareProcess();

}  // namespace candorix::app

// The one file layer of Candorix: opening inputs, replacing outputs whole,
// and the process set-up, for the conversion of a file (convert_file.h) and
// so for every front end. platform/files.cc holds the rules that
// are the same everywhere; platform/files_posix.cc and
// platform/files_windows.cc the small steps each system takes. Paths are
// UTF-8 byte strings on every system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace candorix::platform {
namespace steps {
struct Target;
}

// Which file an open handle or a name leads to: the device (volume serial
// number) and the inode (file index).
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Why the file layer refused a file, as a code; FileErrorText gives the
// words. The numbers are stable: front ends map them to their own forms.
enum class FileError : std::int32_t {
  kNone = 0,
  kSystem = 1,             // the system refused: its error code says why
  kNotRegularFile = 2,     // "not a regular file"
  kLinkToMissingFile = 3,  // "a link to a missing file"
  kOtherUsersFile = 4,     // "a link or file of another user in a shared directory"
  kInputFile = 5,          // "leads to the input file"
  kOutOfMemory = 6,        // "out of memory"
};

// A refusal: its code, and the system's error code (errno, or a Windows
// error code) for FileError::kSystem, else 0.
struct FileFailure {
  FileError code = FileError::kNone;
  int systemError = 0;
};

// The words of a refusal: the system's for kSystem, else the layer's own.
std::string FileErrorText(const FileFailure& failure);

// An input opened for reading. Open never blocks (a FIFO is refused).
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  // Opens the regular file at `path` (a link to one is followed), never
  // opening anything else. On POSIX the path is walked as an output's is:
  // a link of another user in a shared directory, as the name or on the
  // way, is refused ("a link or file of another user in a shared
  // directory", as EACCES). A path holding a NUL is refused ("a NUL byte in
  // the path", as EINVAL). Returns false with the system's reason, or the
  // refusal's, or "not a regular file", in `reason`.
  bool Open(const std::string& path, std::string& reason);
  // The system's error code of the failed Open, 0 after a refusal of its own.
  int SystemError() const { return error_; }
  // Why Open failed: kSystem, or kNotRegularFile.
  FileFailure Failure() const {
    return {error_ != 0 ? FileError::kSystem : FileError::kNotRegularFile, error_};
  }
  FileIdentity Identity() const { return identity_; }
  std::uint64_t Size() const { return size_; }
  // Up to `capacity` bytes into `buffer`: how many, 0 at the end, or minus
  // the system's error number.
  std::int64_t Read(char* buffer, std::size_t capacity);

 private:
  std::intptr_t handle_ = -1;  // a descriptor, or a HANDLE on Windows
  FileIdentity identity_;
  std::uint64_t size_ = 0;
  int error_ = 0;
};

// The replacement of the file that a name leads to, written as it is made:
// the bytes go to a new file beside the target, which Commit puts in the
// target's place, so that the name holds either its old contents or all of
// the new ones. The new file is removed when the replacement ends without
// Commit. The target's directory is held open from Create to the end, and
// every step is taken relative to it. Where the system makes files without
// a name, Create does not look the name up: the new file takes the name at
// Commit if no file has it, and otherwise the name is checked at Commit,
// before anything changes, as Create would have checked it.
//
// What is refused, by Create (or by Commit for a name checked there),
// leaving the name as it is:
// - a symbolic link whose final target does not exist ("a link to a missing
//   file"); a link is otherwise followed to its final target;
// - in a sticky directory that everyone may write (/tmp), a link or an
//   existing regular file that belongs to neither this user nor the
//   directory's owner ("a link or file of another user in a shared
//   directory"), whatever the system's own protection settings;
// - a name that exists and is not a regular file ("not a regular file");
// - the input itself, by any name ("leads to the input file");
// - a file this user could not write (the system's reason);
// - a path holding a NUL ("a NUL byte in the path").
//
// A replacement keeps what `> name` in a shell keeps: the target's owner
// and group where this user may give them, its permission bits (never
// setuid, setgid or sticky), its POSIX ACL and its other extended
// attributes this user may set, all given to the new file before it has
// the name. Where any of that can't be given, the new file gives no one
// more access than the old one did.
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // removes the new file unless committed

  // Finds the target of `path`, checks it as above and creates the new
  // file. Returns false with the reason in `reason`.
  bool Create(const std::string& path, const FileIdentity& input, std::string& reason);
  // Appends bytes to the new file; false once a write has failed.
  bool Write(const char* data, std::size_t size);
  // Closes the new file and puts it in the target's place. Returns false
  // with the reason of the first failure (of Write too) in `reason`; the new
  // file is gone then and the target unchanged.
  bool Commit(std::string& reason);
  // Why the last Create or Commit failed, as a code.
  FileFailure Failure() const { return failure_; }

 private:
  void Discard();
  // Records a refusal and puts its words in `reason`; returns false.
  bool Refuse(std::string& reason, FileError code, int systemError = 0);
  // Takes over the target's handle, held until the end.
  void Hold(steps::Target& target);
  // Whether the rules above let `target` be written; the reason if not.
  bool Allowed(const steps::Target& target, std::string& reason);
  // The checks of Create for a name not looked at before the new file was
  // written (`complete` unless a write failed), and what the new file then
  // keeps of the file it replaces.
  bool CheckName(bool complete, std::string& reason);

  std::intptr_t handle_ = -1;     // the new file: a descriptor, or a HANDLE on Windows
  std::intptr_t directory_ = -1;  // the target's directory (POSIX)
  std::intptr_t replaced_ = -1;   // the target checked, opened to refer to it (POSIX)
  std::string name_;              // the target, relative to directory_ (Windows: its full name)
  std::string temporary_;         // the new file's temporary name, empty while it has none
  int error_ = 0;                 // the first failed write's error code
  bool replacing_ = false;        // whether the target existed when checked
  bool checked_ = false;          // whether the name has passed the checks
  FileIdentity input_;            // the file not to replace
  FileFailure failure_;           // why the last Create or Commit failed
};

// Holds off the interrupting signals (SIGINT, SIGTERM, SIGHUP; Ctrl-C on
// Windows) from Hold to the end of its life, once PrepareProcess has
// installed their handlers: one arriving meanwhile takes effect then. The
// command line's conversion holds them from just before an output is put in
// place until it is announced, so that every complete output is announced.
class InterruptsHeld {
 public:
  InterruptsHeld() = default;
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
  ~InterruptsHeld();
  void Hold();

 private:
  bool held_ = false;
  alignas(8) unsigned char saved_[128];  // the signal mask before (POSIX)
};

// A console message, written as it is in one piece; failures are ignored.
void WriteStandardOutput(std::string_view text);
void WriteStandardError(std::string_view text);

// Sets the process up for converting: a closed standard output or a file
// size limit never ends it, and an interrupting signal removes a new file
// being written before the process ends. Only the program calls it; the
// library's file functions then keep no global state.
void PrepareProcess();

}  // namespace candorix::platform

// The steps each system takes for platform/files.cc, which holds the rules:
// platform/files_posix.cc and platform/files_windows.cc implement them. An
// error is the system's code (errno, or a Windows error code); 0 is none.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "files.h"

namespace candorix::platform::steps {

// What an input opened.
struct Opened {
  bool regular = false;
  FileIdentity identity;
  std::uint64_t size = 0;
};

// Opens `path` for reading without blocking, into `handle`.
int OpenInput(const std::string& path, std::intptr_t& handle, Opened& opened);
std::int64_t ReadInput(std::intptr_t handle, char* buffer, std::size_t capacity);
void CloseFile(std::intptr_t handle);

// What an output name leads to once its links are followed.
enum class Found {
  kNothing,            // no file yet: it is created
  kRegular,            // a regular file, to be replaced
  kNotRegular,         // a directory, device, FIFO or socket
  kMissingLinkTarget,  // a link whose final target does not exist
  kForeignLink,        // a link of another user in a shared directory
};

struct Target {
  Found found = Found::kNothing;
  FileIdentity identity;
  // A regular file of neither this user nor the directory's owner in a
  // sticky directory everyone may write.
  bool foreign = false;
  // What the replacement keeps: owner, group, permission bits (Windows:
  // the attributes).
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint32_t mode = 0;
};

// Follows `path` to its final target: the directory that holds it, opened
// into `directory`, and its name there. Returns an error only where no
// target could be found.
int Locate(const std::string& path, std::intptr_t& directory, std::string& name, Target& target);
// Whether this user may write the existing target.
int CheckWritable(std::intptr_t directory, const std::string& name);
// Creates the new file beside the target, with what it keeps of a replaced
// one; a temporary name, when it needs one from the start, in `temporary`.
int CreateNew(std::intptr_t directory, const std::string& name, const Target& target,
              std::intptr_t& handle, std::string& temporary);
// Bytes written, or minus the error.
std::int64_t WriteNew(std::intptr_t handle, const char* data, std::size_t size);
// Closes the complete new file and puts it in place of `name`. On failure
// the new file is gone and the name as it was.
int PutInPlace(std::intptr_t directory, const std::string& name, bool replacing,
               std::intptr_t& handle, std::string& temporary);
// Closes and removes the new file.
void DiscardNew(std::intptr_t directory, std::intptr_t& handle, std::string& temporary);
void CloseDirectory(std::intptr_t& directory);

// The error of a file that is not open (EBADF, ERROR_INVALID_HANDLE).
extern const int kBadHandle;

// The system's words for `error`.
std::string ErrorText(int error);

}  // namespace candorix::platform::steps

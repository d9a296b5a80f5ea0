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
  // A link of another user in a shared directory on the way to the file or
  // as its name (POSIX): the file is not opened.
  bool foreign = false;
  FileIdentity identity;
  std::uint64_t size = 0;
};

// Opens `path` for reading into `handle`, never opening a file that is not
// regular; on POSIX the path is followed as an output's is, under the owner
// rules.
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
  // Whether a link led from the name's directory to another (FollowName).
  bool moved = false;
  // What the replacement keeps: owner, group, permission bits (Windows:
  // the attributes).
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint32_t mode = 0;
  // The regular file found, opened only to refer to it (POSIX: O_PATH), or
  // -1: its attributes are read through it, and an OutputFile holds it
  // until the new file is in its place, so that freeing the replaced file
  // (its blocks, its inode) happens then and not within the rename, while
  // the directory is locked against every other run writing there. Whoever
  // takes the Target closes it (CloseFile).
  std::intptr_t handle = -1;
};

// Opens the directory that holds the last name of `path` into `directory`,
// its links followed under the owner rules, and puts that name in `name`;
// `target.found` is kForeignLink where another user's link was met on the
// way (`directory` is then not open). Returns an error only where the
// directory could not be opened.
int OpenParent(const std::string& path, std::intptr_t& directory, std::string& name,
               Target& target);
// Follows `name` in `directory` to its final target, into `target`: where a
// link leads to another directory, `directory` is replaced by another
// descriptor (the one before is closed) and `name` is the target's name
// there. Returns an error only where no target could be found.
int FollowName(std::intptr_t& directory, std::string& name, Target& target);
// Whether this user may write the existing target.
int CheckWritable(std::intptr_t directory, const std::string& name);
// Creates the new file beside the target, with what it keeps of a replaced
// one; a temporary name, when it needs one from the start, in `temporary`.
int CreateNew(std::intptr_t directory, const std::string& name, const Target& target,
              std::intptr_t& handle, std::string& temporary);
// A new file without a name in `directory`, where the system has such
// files, into `handle`; an error elsewhere.
int CreateUnnamed(std::intptr_t directory, std::intptr_t& handle);
// Gives the complete unnamed file `handle` the name `name` in `directory`
// if no file has it yet, and closes it. On failure (EEXIST where the name
// exists) the file is still open and the name as it was.
int NameUnnamed(std::intptr_t directory, const std::string& name, std::intptr_t& handle);
// Gives the new file what it keeps of the replaced `target`, which is in
// `directory`.
int KeepTarget(std::intptr_t handle, std::intptr_t directory, const std::string& name,
               const Target& target);
// Copies the contents of the new file `from` to the end of the new file `to`.
int CopyNew(std::intptr_t from, std::intptr_t to);
// Bytes written, or minus the error.
std::int64_t WriteNew(std::intptr_t handle, const char* data, std::size_t size);
// Closes the complete new file and puts it in place of `name`. On failure
// the new file is gone and the name as it was.
int PutInPlace(std::intptr_t directory, const std::string& name, bool replacing,
               std::intptr_t& handle, std::string& temporary);
// Closes and removes the new file.
void DiscardNew(std::intptr_t directory, std::intptr_t& handle, std::string& temporary);
void CloseDirectory(std::intptr_t& directory);

// The error of a file that is not open (EBADF, ERROR_INVALID_HANDLE), of a
// path the system can't take (EINVAL, ERROR_INVALID_NAME), and of access
// refused (EACCES, ERROR_ACCESS_DENIED).
extern const int kBadHandle;
extern const int kInvalidName;
extern const int kAccessDenied;

// The system's words for `error`.
std::string ErrorText(int error);

}  // namespace candorix::platform::steps

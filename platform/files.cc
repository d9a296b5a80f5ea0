// The rules of the file layer, the same on every system, over the steps in
// file_steps.h: which inputs are read, which output names are refused and in
// what order they are checked, and how a replacement ends.
#include "files.h"

#include <string>

#include "file_steps.h"

namespace candorix::platform {

std::string FileErrorText(const FileFailure& failure) {
  switch (failure.code) {
    case FileError::kNone:
      return {};
    case FileError::kSystem:
      return steps::ErrorText(failure.systemError);
    case FileError::kNotRegularFile:
      return "not a regular file";
    case FileError::kLinkToMissingFile:
      return "a link to a missing file";
    case FileError::kOtherUsersFile:
      return "a link or file of another user in a shared directory";
    case FileError::kInputFile:
      return "leads to the input file";
    case FileError::kOutOfMemory:
      return "out of memory";
  }
  return {};
}

namespace {

constexpr char kForeign[] = "a link or file of another user in a shared directory";
constexpr char kNulInPath[] = "a NUL byte in the path";

}  // namespace

InputFile::~InputFile() {
  if (handle_ != -1) steps::CloseFile(handle_);
}

bool InputFile::Open(const std::string& path, std::string& reason) {
  if (handle_ != -1) steps::CloseFile(handle_);
  handle_ = -1;
  // The system would take the path only up to the NUL: another file.
  if (path.find('\0') != std::string::npos) {
    error_ = steps::kInvalidName;
    reason = kNulInPath;
    return false;
  }
  steps::Opened opened;
  error_ = steps::OpenInput(path, handle_, opened);
  if (error_ == 0 && opened.foreign) {
    // What the kernel answers with protected_symlinks.
    error_ = steps::kAccessDenied;
    reason = kForeign;
    return false;
  }
  if (error_ == 0 && !opened.regular) {
    steps::CloseFile(handle_);
    handle_ = -1;
  }
  if (error_ != 0 || !opened.regular) {
    reason = FileErrorText(Failure());
    return false;
  }
  identity_ = opened.identity;
  size_ = opened.size;
  return true;
}

std::int64_t InputFile::Read(char* buffer, std::size_t capacity) {
  return steps::ReadInput(handle_, buffer, capacity);
}

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Refuse(std::string& reason, FileError code, int systemError) {
  failure_ = {code, systemError};
  reason = FileErrorText(failure_);
  return false;
}

void OutputFile::Discard() {
  steps::DiscardNew(directory_, handle_, temporary_);
  steps::CloseFile(replaced_);
  replaced_ = -1;
  steps::CloseDirectory(directory_);
}

void OutputFile::Hold(steps::Target& target) {
  steps::CloseFile(replaced_);
  replaced_ = target.handle;
  target.handle = -1;
}

bool OutputFile::Create(const std::string& path, const FileIdentity& input, std::string& reason) {
  Discard();
  error_ = 0;
  failure_ = {};
  input_ = input;
  checked_ = false;
  if (path.find('\0') != std::string::npos) {
    Refuse(reason, FileError::kSystem, steps::kInvalidName);
    reason = kNulInPath;
    return false;
  }
  steps::Target target;
  if (const int error = steps::OpenParent(path, directory_, name_, target); error != 0) {
    return Refuse(reason, FileError::kSystem, error);
  }
  // Most outputs are new names, and looking up a name that does not exist
  // yet waits for every other run creating names in the same directory. So
  // the new file is made first, without a name, and at Commit takes the name
  // only if no file has it; where one has, the checks below are made then,
  // before anything changes.
  if (target.found == steps::Found::kNothing && !name_.empty() &&
      steps::CreateUnnamed(directory_, handle_) == 0) {
    return true;
  }
  if (target.found == steps::Found::kNothing) {
    const int error = steps::FollowName(directory_, name_, target);
    Hold(target);
    if (error != 0) return Refuse(reason, FileError::kSystem, error);
  }
  if (!Allowed(target, reason)) return false;
  checked_ = true;
  replacing_ = target.found == steps::Found::kRegular;
  target.handle = replaced_;
  if (const int error = steps::CreateNew(directory_, name_, target, handle_, temporary_);
      error != 0) {
    return Refuse(reason, FileError::kSystem, error);
  }
  return true;
}

bool OutputFile::Allowed(const steps::Target& target, std::string& reason) {
  switch (target.found) {
    case steps::Found::kNothing:
      return true;
    case steps::Found::kMissingLinkTarget:
      return Refuse(reason, FileError::kLinkToMissingFile);
    case steps::Found::kForeignLink:
      return Refuse(reason, FileError::kOtherUsersFile);
    case steps::Found::kNotRegular:
      // A FIFO, device, socket or directory is left alone, never opened.
      return Refuse(reason, FileError::kNotRegularFile);
    case steps::Found::kRegular:
      if (target.identity == input_) return Refuse(reason, FileError::kInputFile);
      // Another user's file there could be changed by that user afterwards:
      // as the kernel's protected_regular, it is not written.
      if (target.foreign) return Refuse(reason, FileError::kOtherUsersFile);
      // A file this user could not have written keeps its contents, as when
      // it was opened for writing in place.
      if (const int error = steps::CheckWritable(directory_, name_); error != 0) {
        return Refuse(reason, FileError::kSystem, error);
      }
      return true;
  }
  return true;
}

bool OutputFile::CheckName(bool complete, std::string& reason) {
  steps::Target target;
  const int followed = steps::FollowName(directory_, name_, target);
  Hold(target);
  if (followed != 0) return Refuse(reason, FileError::kSystem, followed);
  if (!Allowed(target, reason)) return false;
  checked_ = true;
  replacing_ = target.found == steps::Found::kRegular;
  // A failed write is reported once the name has passed its checks.
  if (!complete) return true;
  target.handle = replaced_;
  if (!target.moved) {
    const int error = steps::KeepTarget(handle_, directory_, name_, target);
    return error == 0 || Refuse(reason, FileError::kSystem, error);
  }
  // A link led to another directory: the new file is made there, with the
  // bytes written so far.
  const std::intptr_t unnamed = handle_;
  handle_ = -1;
  int error = steps::CreateNew(directory_, name_, target, handle_, temporary_);
  if (error == 0) error = steps::CopyNew(unnamed, handle_);
  steps::CloseFile(unnamed);
  return error == 0 || Refuse(reason, FileError::kSystem, error);
}

bool OutputFile::Write(const char* data, std::size_t size) {
  if (handle_ == -1 && error_ == 0) error_ = steps::kBadHandle;
  while (error_ == 0 && size != 0) {
    const std::int64_t wrote = steps::WriteNew(handle_, data, size);
    if (wrote < 0) {
      error_ = static_cast<int>(-wrote);
      break;
    }
    data += wrote;
    size -= static_cast<std::size_t>(wrote);
  }
  return error_ == 0;
}

bool OutputFile::Commit(std::string& reason) {
  failure_ = {};
  int error = handle_ == -1 && error_ == 0 ? steps::kBadHandle : error_;
  if (!checked_ && handle_ != -1) {
    // A name not looked at yet: taken if it is still free, else checked now.
    if (error == 0) {
      const int named = steps::NameUnnamed(directory_, name_, handle_);
      if (named == 0 || handle_ == -1) {
        Discard();
        return named == 0 || Refuse(reason, FileError::kSystem, named);
      }
    }
    if (!CheckName(error == 0, reason)) {
      Discard();
      return false;
    }
  }
  // A failed write, reported here, keeps the target as it was.
  if (error == 0) error = steps::PutInPlace(directory_, name_, replacing_, handle_, temporary_);
  Discard();
  return error == 0 || Refuse(reason, FileError::kSystem, error);
}

}  // namespace candorix::platform

// The rules of the file layer, the same on every system, over the steps in
// file_steps.h: which inputs are read, which output names are refused and in
// what order they are checked, and how a replacement ends.
#include "files.h"

#include <new>
#include <string>

#include "candorix/luminaire_data.h"
#include "file_steps.h"

namespace candorix::platform {
namespace {

constexpr char kNotRegular[] = "not a regular file";

bool Fail(std::string& reason, int error) {
  reason = steps::ErrorText(error);
  return false;
}

}  // namespace

InputFile::~InputFile() {
  if (handle_ != -1) steps::CloseFile(handle_);
}

bool InputFile::Open(const std::string& path, std::string& reason) {
  if (handle_ != -1) steps::CloseFile(handle_);
  handle_ = -1;
  steps::Opened opened;
  error_ = steps::OpenInput(path, handle_, opened);
  if (error_ != 0) return Fail(reason, error_);
  if (!opened.regular) {
    steps::CloseFile(handle_);
    handle_ = -1;
    reason = kNotRegular;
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

void OutputFile::Discard() {
  steps::DiscardNew(directory_, handle_, temporary_);
  steps::CloseDirectory(directory_);
}

bool OutputFile::Create(const std::string& path, const FileIdentity& input, std::string& reason) {
  Discard();
  error_ = 0;
  input_ = input;
  checked_ = false;
  steps::Target target;
  if (const int error = steps::OpenParent(path, directory_, name_, target); error != 0) {
    return Fail(reason, error);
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
    if (const int error = steps::FollowName(directory_, name_, target); error != 0) {
      return Fail(reason, error);
    }
  }
  if (!Allowed(target, reason)) return false;
  checked_ = true;
  replacing_ = target.found == steps::Found::kRegular;
  if (const int error = steps::CreateNew(directory_, name_, target, handle_, temporary_);
      error != 0) {
    return Fail(reason, error);
  }
  return true;
}

bool OutputFile::Allowed(const steps::Target& target, std::string& reason) const {
  switch (target.found) {
    case steps::Found::kNothing:
      return true;
    case steps::Found::kMissingLinkTarget:
      reason = "a link to a missing file";
      return false;
    case steps::Found::kForeignLink:
      reason = "a link or file of another user in a shared directory";
      return false;
    case steps::Found::kNotRegular:
      // A FIFO, device, socket or directory is left alone, never opened.
      reason = kNotRegular;
      return false;
    case steps::Found::kRegular:
      if (target.identity == input_) {
        reason = "leads to the input file";
        return false;
      }
      // Another user's file there could be changed by that user afterwards:
      // as the kernel's protected_regular, it is not written.
      if (target.foreign) {
        reason = "a link or file of another user in a shared directory";
        return false;
      }
      // A file this user could not have written keeps its contents, as when
      // it was opened for writing in place.
      if (const int error = steps::CheckWritable(directory_, name_); error != 0) {
        return Fail(reason, error);
      }
      return true;
  }
  return true;
}

bool OutputFile::CheckName(bool complete, std::string& reason) {
  steps::Target target;
  if (const int error = steps::FollowName(directory_, name_, target); error != 0) {
    return Fail(reason, error);
  }
  if (!Allowed(target, reason)) return false;
  checked_ = true;
  replacing_ = target.found == steps::Found::kRegular;
  // A failed write is reported once the name has passed its checks.
  if (!complete) return true;
  if (!target.moved) {
    const int error = steps::KeepTarget(handle_, target);
    return error == 0 || Fail(reason, error);
  }
  // A link led to another directory: the new file is made there, with the
  // bytes written so far.
  const std::intptr_t unnamed = handle_;
  handle_ = -1;
  int error = steps::CreateNew(directory_, name_, target, handle_, temporary_);
  if (error == 0) error = steps::CopyNew(unnamed, handle_);
  steps::CloseFile(unnamed);
  return error == 0 || Fail(reason, error);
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
  int error = handle_ == -1 && error_ == 0 ? steps::kBadHandle : error_;
  if (!checked_ && handle_ != -1) {
    // A name not looked at yet: taken if it is still free, else checked now.
    if (error == 0) {
      const int named = steps::NameUnnamed(directory_, name_, handle_);
      if (named == 0 || handle_ == -1) {
        Discard();
        return named == 0 || Fail(reason, named);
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
  return error == 0 || Fail(reason, error);
}

bool WriteIesFile(const LuminaireData& record, const std::string& outputPath,
                  std::string_view sourcePath, std::int32_t index, const FileIdentity& input,
                  std::string& reason, InterruptsHeld* held, const OutputOptions& options) {
  try {
    OutputFile output;
    if (!output.Create(outputPath, input, reason)) return false;
    struct Sink {
      OutputFile* file;
      bool refused = false;
    } state{&output};
    ByteSink sink;
    sink.context = &state;
    sink.write = [](void* context, const char* data, std::size_t size) {
      auto* s = static_cast<Sink*>(context);
      if (!s->file->Write(data, size)) s->refused = true;
      return !s->refused;
    };
    if (!record.FormatIes(sink, sourcePath, index, options)) {
      // A failed write has its reason from Commit, which removes the new
      // file; anything else is memory that ran out.
      if (state.refused && !output.Commit(reason)) return false;
      reason = "out of memory";
      return false;
    }
    if (held != nullptr) held->Hold();
    return output.Commit(reason);
  } catch (const std::bad_alloc&) {
    reason = "out of memory";
    return false;
  }
}

}  // namespace candorix::platform

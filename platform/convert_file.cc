// The conversion of one file through the file layer, for every front end.
#include "convert_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "candorix/luminaire_data.h"
#include "container_names.h"
#include "files.h"
#include "gldf.h"
#include "input_kind.h"
#include "output_path.h"
#include "read_reasons.h"
#include "write_eulumdat.h"

namespace candorix::platform {
namespace {

bool InputFailed(Outcome& outcome, ReadError error, int systemError, std::int64_t line) {
  outcome.stage = Stage::kInput;
  outcome.readError = error;
  outcome.systemError = systemError;
  outcome.line = line;
  return false;
}

bool OutputFailed(Outcome& outcome, const FileFailure& failure) {
  outcome.stage = Stage::kOutput;
  outcome.writeError = failure.code;
  outcome.systemError = failure.systemError;
  return false;
}

// Memory that ran out: no words, which Reason() then gives.
bool OutOfMemory(Outcome& outcome, Stage stage) {
  outcome.reason.clear();
  if (stage == Stage::kInput) return InputFailed(outcome, ReadError::kOutOfMemory, 0, 0);
  return OutputFailed(outcome, {FileError::kOutOfMemory, 0});
}

// The input's first bytes, read to tell its format, handed out before the
// rest of the file; a read that failed while they were read fails after
// them.
struct HeadThenFile {
  InputFile* file = nullptr;
  char head[kInputHeadSize];
  std::size_t size = 0;
  std::size_t given = 0;
  std::int64_t error = 0;

  void ReadHead() {
    while (size < sizeof head) {
      const std::int64_t got = file->Read(head + size, sizeof head - size);
      if (got <= 0) {
        error = got;
        return;
      }
      size += static_cast<std::size_t>(got);
    }
  }
  static std::int64_t Read(void* context, char* buffer, std::size_t capacity) {
    auto* self = static_cast<HeadThenFile*>(context);
    if (self->given < self->size) {
      const std::size_t n = std::min(capacity, self->size - self->given);
      std::memcpy(buffer, self->head + self->given, n);
      self->given += n;
      return static_cast<std::int64_t>(n);
    }
    if (self->error != 0) return std::exchange(self->error, 0);
    return self->file->Read(buffer, capacity);
  }
};

// Puts the text `format` hands its sink in place as `outputPath`, never
// over `input`, holding `held` (when given) just before.
template <typename Format>
bool PutOutput(const std::string& outputPath, const FileIdentity& input, Outcome& outcome,
               InterruptsHeld* held, Format format) {
  OutputFile output;
  if (!output.Create(outputPath, input, outcome.reason)) {
    return OutputFailed(outcome, output.Failure());
  }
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
  if (!format(sink)) {
    // A failed write has its reason from Commit, which removes the new
    // file; anything else is memory that ran out.
    if (state.refused && !output.Commit(outcome.reason)) {
      return OutputFailed(outcome, output.Failure());
    }
    return OutOfMemory(outcome, Stage::kOutput);
  }
  if (held != nullptr) held->Hold();
  if (!output.Commit(outcome.reason)) return OutputFailed(outcome, output.Failure());
  return true;
}

// Opens the input and reads its first bytes into `file`, which hands
// them out again before the rest.
bool OpenInput(const std::string& path, InputFile& input, HeadThenFile& file, Outcome& outcome) {
  if (!input.Open(path, outcome.reason)) {
    const FileFailure failure = input.Failure();
    return InputFailed(
        outcome,
        failure.code == FileError::kSystem ? ReadError::kSystem : ReadError::kNotRegularFile,
        failure.systemError, 0);
  }
  file.file = &input;
  file.ReadHead();
  return true;
}

// ReadInputFile for either format, by the input's content, once its head
// is in `file`.
bool ReadAnyInput(HeadThenFile& file, InputFile& input, LuminaireData& record, Outcome& outcome) {
  outcome.format = DetectInputFormat(std::string_view(file.head, file.size));
  ByteSource source;
  source.read = HeadThenFile::Read;
  source.context = &file;
  source.size = input.Size();
  ReadResult result;
  if (outcome.format == InputFormat::kLm63) {
    Lm63Details details;
    result = record.ReadLm63(source, details);
    if (result) result = CheckEulumdatForm(details);
    // The notes of a file whose light EULUMDAT holds, even where its texts
    // keep it from being written.
    if (result) outcome.notes = details.notes;
    if (result) result = CheckEulumdatConversion(record, details);
  } else {
    result = record.ReadEulumdat(source);
  }
  if (result) return true;
  outcome.reason = std::move(result.reason);
  return InputFailed(outcome, result.error, result.systemError, result.line);
}

}  // namespace

std::int32_t OutputCount(const LuminaireData& record, InputFormat format) {
  return format == InputFormat::kLm63 ? 1 : record.lampSetCount;
}

namespace {

// The outputs of a record read from an input in `outcome.format` at
// `namePath` (split into `parts`), quoting `sourcePath`, each named by
// NameOutput, put in place and announced in turn, never over `input`;
// stops at the first that fails. `outcome.path` is the outputs' name, with
// room reserved for them. `taken`, for a container's member, holds the
// names its earlier outputs took.
bool PutOutputs(const LuminaireData& record, std::string_view namePath, const PathParts& parts,
                std::string_view sourcePath, const FileIdentity& input,
                const OutputOptions& options, Outcome& outcome, const Announcer* announcer,
                std::set<std::string>* taken = nullptr) {
  const std::int32_t count = OutputCount(record, outcome.format);
  outcome.outputCount += count;
  for (std::int32_t i = 0; i < count; ++i) {
    try {
      NameOutput(outcome.path, outcome.format, namePath, parts, i, count, options.lm63, taken);
    } catch (const std::bad_alloc&) {
      return OutOfMemory(outcome, Stage::kOutput);
    }
    // Held from before the output is put in place until it is announced.
    InterruptsHeld held;
    InterruptsHeld* const hold = announcer != nullptr ? &held : nullptr;
    if (outcome.format == InputFormat::kLm63) {
      try {
        if (!PutOutput(outcome.path, input, outcome, hold,
                       [&](const ByteSink& sink) { return record.FormatEulumdat(sink); })) {
          return false;
        }
      } catch (const std::bad_alloc&) {
        return OutOfMemory(outcome, Stage::kOutput);
      }
    } else if (!WriteOutputFile(record, outcome.path, sourcePath, i, input, options, outcome,
                                hold)) {
      return false;
    }
    ++outcome.written;
    if (announcer != nullptr) announcer->announce(announcer->context, outcome.path);
  }
  return true;
}

// A refusal `result` as the outcome of a member, or of the container.
bool Refused(Outcome& outcome, ReadResult& result) {
  outcome.reason = std::move(result.reason);
  return InputFailed(outcome, result.error, result.systemError, result.line);
}

// Each member of the container `input` (whose first bytes `file` holds)
// converted in turn as a file of its own: see ConvertFile.
bool ConvertContainer(const std::string& path, InputFile& input, HeadThenFile& file,
                      const OutputOptions& options, Outcome& outcome, const Announcer* announcer,
                      const MemberReporter* reporter) {
  outcome.container = true;
  ReadResult result;
  if (file.error < 0) {
    result = Failure(ReadError::kSystem, 0, SystemErrorText(static_cast<int>(-file.error)));
    result.systemError = static_cast<int>(-file.error);
    return Refused(outcome, result);
  }
  std::string bytes;
  result = ReadContainerRest(input, std::string_view(file.head, file.size), bytes);
  if (!result) return Refused(outcome, result);
  ZipArchive archive;
  result = archive.Open(bytes, path);
  if (!result) return Refused(outcome, result);
  const std::vector<ZipMember>& members = archive.Members();
  outcome.memberCount = static_cast<std::int32_t>(members.size());
  // One member's bytes and record at a time.
  Outcome member;
  std::set<std::string> taken;
  std::string data;
  std::string memberPath;
  for (std::size_t i = 0; i < members.size(); ++i) {
    member = Outcome();
    memberPath.assign(path);
    memberPath += '/';
    memberPath += members[i].name;
    member.path = memberPath;
    LuminaireData record;
    result = archive.Unpack(i, data);
    if (result) result = ReadInputBytes(data, record, member.format, member.notes);
    data.clear();
    bool converted = false;
    if (!result) {
      Refused(member, result);
    } else {
      outcome.format = member.format;
      const PathParts parts = SplitPath(members[i].path);
      member.path.reserve(members[i].path.size() + 16);
      converted = PutOutputs(record, members[i].path, parts, memberPath, input.Identity(), options,
                             member, announcer, &taken);
    }
    outcome.outputCount += member.outputCount;
    outcome.written += member.written;
    if (converted) ++outcome.membersConverted;
    if (reporter != nullptr) reporter->report(reporter->context, memberPath, member);
  }
  if (outcome.membersConverted == outcome.memberCount) return true;
  outcome.stage = Stage::kMembers;
  outcome.reason = std::to_string(outcome.memberCount - outcome.membersConverted) + " of " +
                   std::to_string(outcome.memberCount) + " members could not be converted";
  return false;
}

}  // namespace

std::string_view Outcome::Reason() const {
  if (stage != Stage::kDone && reason.empty()) return "out of memory";
  return reason;
}

bool ReadInputFile(const std::string& path, InputFile& input, LuminaireData& record,
                   Outcome& outcome) noexcept {
  try {
    if (!input.Open(path, outcome.reason)) {
      const FileFailure failure = input.Failure();
      return InputFailed(
          outcome,
          failure.code == FileError::kSystem ? ReadError::kSystem : ReadError::kNotRegularFile,
          failure.systemError, 0);
    }
    ByteSource source;
    source.read = [](void* context, char* buffer, std::size_t capacity) {
      return static_cast<InputFile*>(context)->Read(buffer, capacity);
    };
    source.context = &input;
    source.size = input.Size();
    ReadResult result = record.ReadEulumdat(source);
    if (result) return true;
    outcome.reason = std::move(result.reason);
    return InputFailed(outcome, result.error, result.systemError, result.line);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(outcome, Stage::kInput);
  }
}

bool WriteOutputFile(const LuminaireData& record, const std::string& outputPath,
                     std::string_view sourcePath, std::int32_t index, const FileIdentity& input,
                     const OutputOptions& options, Outcome& outcome,
                     InterruptsHeld* held) noexcept {
  try {
    return PutOutput(outputPath, input, outcome, held, [&](const ByteSink& sink) {
      return record.FormatIes(sink, sourcePath, index, options);
    });
  } catch (const std::bad_alloc&) {
    return OutOfMemory(outcome, Stage::kOutput);
  }
}

bool ConvertFile(const std::string& path, const OutputOptions& options, Outcome& outcome,
                 const Announcer* announcer, const MemberReporter* reporter) noexcept {
  outcome.stage = Stage::kDone;
  outcome.readError = ReadError::kNone;
  outcome.writeError = FileError::kNone;
  outcome.systemError = 0;
  outcome.line = 0;
  outcome.reason.clear();
  outcome.outputCount = 0;
  outcome.written = 0;
  outcome.format = InputFormat::kEulumdat;
  outcome.notes.clear();
  outcome.container = false;
  outcome.memberCount = 0;
  outcome.membersConverted = 0;
  PathParts parts;
  try {
    // The output names take no memory of their own once this is reserved:
    // whatever fails later, the outcome can name the file.
    outcome.path.reserve(path.size() + 16);
    outcome.path.assign(path);
    parts = SplitPath(path);
  } catch (const std::bad_alloc&) {
    outcome.path.clear();
    return OutOfMemory(outcome, Stage::kInput);
  }
  InputFile input;
  LuminaireData record;
  try {
    auto file = std::make_unique<HeadThenFile>();
    if (!OpenInput(path, input, *file, outcome)) return false;
    if (IsZipHead(std::string_view(file->head, file->size))) {
      return ConvertContainer(path, input, *file, options, outcome, announcer, reporter);
    }
    if (!ReadAnyInput(*file, input, record, outcome)) return false;
  } catch (const std::bad_alloc&) {
    return OutOfMemory(outcome, Stage::kInput);
  }
  return PutOutputs(record, path, parts, path, input.Identity(), options, outcome, announcer);
}

bool WriteEulumdatOutputFile(const LuminaireData& record, const std::string& outputPath,
                             const FileIdentity& input, Outcome& outcome) noexcept {
  try {
    return PutOutput(outputPath, input, outcome, nullptr,
                     [&](const ByteSink& sink) { return record.FormatEulumdat(sink); });
  } catch (const std::bad_alloc&) {
    return OutOfMemory(outcome, Stage::kOutput);
  }
}

}  // namespace candorix::platform

// The conversion of one file through the file layer, for every front end.
#include "convert_file.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "candorix/luminaire_data.h"
#include "files.h"
#include "input_kind.h"
#include "output_path.h"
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

// ReadInputFile for either format, by the input's content.
bool ReadAnyInputFile(const std::string& path, InputFile& input, LuminaireData& record,
                      Outcome& outcome) {
  if (!input.Open(path, outcome.reason)) {
    const FileFailure failure = input.Failure();
    return InputFailed(
        outcome,
        failure.code == FileError::kSystem ? ReadError::kSystem : ReadError::kNotRegularFile,
        failure.systemError, 0);
  }
  auto file = std::make_unique<HeadThenFile>();
  file->file = &input;
  file->ReadHead();
  outcome.format = DetectInputFormat(std::string_view(file->head, file->size));
  ByteSource source;
  source.read = HeadThenFile::Read;
  source.context = file.get();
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
                 const Announcer* announcer) noexcept {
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
    if (!ReadAnyInputFile(path, input, record, outcome)) return false;
  } catch (const std::bad_alloc&) {
    return OutOfMemory(outcome, Stage::kInput);
  }
  if (outcome.format == InputFormat::kLm63) {
    // One EULUMDAT file beside the input, named after it.
    outcome.outputCount = 1;
    try {
      outcome.path = EulumdatOutputPath(path);
    } catch (const std::bad_alloc&) {
      return OutOfMemory(outcome, Stage::kOutput);
    }
    InterruptsHeld held;
    try {
      if (!PutOutput(outcome.path, input.Identity(), outcome,
                     announcer != nullptr ? &held : nullptr,
                     [&](const ByteSink& sink) { return record.FormatEulumdat(sink); })) {
        return false;
      }
    } catch (const std::bad_alloc&) {
      return OutOfMemory(outcome, Stage::kOutput);
    }
    ++outcome.written;
    if (announcer != nullptr) announcer->announce(announcer->context, outcome.path);
    return true;
  }
  outcome.outputCount = record.lampSetCount;
  for (std::int32_t i = 0; i < record.lampSetCount; ++i) {
    try {
      outcome.path.clear();
      AppendOutputPath(outcome.path, parts, i, record.lampSetCount, options.lm63);
    } catch (const std::bad_alloc&) {
      return OutOfMemory(outcome, Stage::kOutput);
    }
    // Held from before the output is put in place until it is announced.
    InterruptsHeld held;
    if (!WriteOutputFile(record, outcome.path, path, i, input.Identity(), options, outcome,
                         announcer != nullptr ? &held : nullptr)) {
      return false;
    }
    ++outcome.written;
    if (announcer != nullptr) announcer->announce(announcer->context, outcome.path);
  }
  return true;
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

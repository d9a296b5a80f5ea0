// The library's path-level functions, on the two halves of the command
// line's conversion and so with the same guarantees.
#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "candorix/luminaire_data.h"
#include "convert_file.h"
#include "files.h"
#include "read_reasons.h"
#include "record_rules.h"
#include "write_eulumdat.h"

namespace candorix {
namespace {

// The identity of the file `sourcePath` names, the input an output must not
// replace; none for a name that is no file. False for a name holding a NUL,
// which the system would take for another file.
bool InputIdentity(std::string_view sourcePath, platform::FileIdentity& identity) {
  if (sourcePath.find('\0') != std::string_view::npos) return false;
  platform::InputFile source;
  std::string ignored;
  if (source.Open(std::string(sourcePath), ignored)) identity = source.Identity();
  return true;
}

}  // namespace

ReadResult LuminaireData::ReadEulumdat(const std::string& path) noexcept {
  platform::InputFile input;
  platform::Outcome outcome;
  if (platform::ReadInputFile(path, input, *this, outcome)) return {};
  if (outcome.readError == ReadError::kOutOfMemory) return OutOfMemoryResult(outcome.line);
  ReadResult result;
  result.error = outcome.readError;
  result.line = outcome.line;
  result.systemError = outcome.systemError;
  result.reason = std::move(outcome.reason);
  return result;
}

ReadResult LuminaireData::ReadLm63(const std::string& path, Lm63Details& details) noexcept {
  try {
    platform::InputFile input;
    ReadResult result;
    if (!input.Open(path, result.reason)) {
      const platform::FileFailure failure = input.Failure();
      result.error = failure.code == platform::FileError::kSystem ? ReadError::kSystem
                                                                  : ReadError::kNotRegularFile;
      result.systemError = failure.systemError;
      return result;
    }
    ByteSource source;
    source.read = [](void* context, char* buffer, std::size_t capacity) {
      return static_cast<platform::InputFile*>(context)->Read(buffer, capacity);
    };
    source.context = &input;
    source.size = input.Size();
    return ReadLm63(source, details);
  } catch (const std::bad_alloc&) {
    return OutOfMemoryResult(0);
  }
}

ReadResult LuminaireData::ReadLm63(const std::string& path) noexcept {
  Lm63Details details;
  return ReadLm63(path, details);
}

bool LuminaireData::WriteEulumdat(const std::string& outputPath) const {
  return WriteEulumdat(outputPath, std::string_view());
}

bool LuminaireData::WriteEulumdat(const std::string& outputPath,
                                  std::string_view sourcePath) const {
  // A record FormatEulumdat refuses leaves the file system as it was.
  if (!EulumdatWritable(*this)) return false;
  platform::FileIdentity input;
  if (!InputIdentity(sourcePath, input)) return false;
  platform::Outcome outcome;
  return platform::WriteEulumdatOutputFile(*this, outputPath, input, outcome);
}

bool LuminaireData::WriteIes(const std::string& outputPath, std::string_view sourcePath,
                             std::int32_t lampSetIndex) const {
  return WriteIes(outputPath, sourcePath, lampSetIndex, OutputOptions{});
}

bool LuminaireData::WriteIes(const std::string& outputPath, std::string_view sourcePath,
                             std::int32_t lampSetIndex, const OutputOptions& options) const {
  // A record FormatIes refuses leaves the file system as it was.
  if (lampSetIndex < 0 || lampSetIndex >= lampSetCount || !ConsistentRecord(*this)) return false;
  // The input, where `sourcePath` names a file, is not to be replaced; a
  // name that can't be the system's is refused as a path would be.
  platform::FileIdentity input;
  if (!InputIdentity(sourcePath, input)) return false;
  platform::Outcome outcome;
  return platform::WriteOutputFile(*this, outputPath, sourcePath, lampSetIndex, input, options,
                                   outcome);
}

}  // namespace candorix

// The library's path-level functions, on the two halves of the command
// line's conversion and so with the same guarantees.
#include <string>
#include <string_view>

#include "candorix/luminaire_data.h"
#include "convert_file.h"
#include "files.h"
#include "read_reasons.h"
#include "record_rules.h"

namespace candorix {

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

bool LuminaireData::WriteIes(const std::string& outputPath, std::string_view sourcePath,
                             std::int32_t lampSetIndex) const {
  return WriteIes(outputPath, sourcePath, lampSetIndex, OutputOptions{});
}

bool LuminaireData::WriteIes(const std::string& outputPath, std::string_view sourcePath,
                             std::int32_t lampSetIndex, const OutputOptions& options) const {
  // A record FormatIes refuses leaves the file system as it was.
  if (lampSetIndex < 0 || lampSetIndex >= lampSetCount || !ConsistentRecord(*this)) return false;
  platform::Outcome outcome;
  return platform::WriteOutputFile(*this, outputPath, sourcePath, lampSetIndex, {}, options,
                                   outcome);
}

}  // namespace candorix

// The library's path-level functions, on the same file layer as the command
// line and so with the same guarantees.
#include <new>
#include <string>
#include <string_view>

#include "candorix/luminaire_data.h"
#include "files.h"
#include "read_reasons.h"
#include "record_rules.h"

namespace candorix {

ReadResult LuminaireData::ReadEulumdat(const std::string& path) noexcept try {
  platform::InputFile input;
  std::string reason;
  if (!input.Open(path, reason)) {
    ReadResult result;
    result.error = input.SystemError() != 0 ? ReadError::kSystem : ReadError::kNotRegularFile;
    result.systemError = input.SystemError();
    result.reason = std::move(reason);
    return result;
  }
  ByteSource source;
  source.read = [](void* context, char* buffer, std::size_t capacity) {
    return static_cast<platform::InputFile*>(context)->Read(buffer, capacity);
  };
  source.context = &input;
  source.size = input.Size();
  return ReadEulumdat(source);
} catch (const std::bad_alloc&) {
  return OutOfMemoryResult(0);
}

bool LuminaireData::WriteIes(const std::string& outputPath, std::string_view sourcePath,
                             std::int32_t lampSetIndex) const {
  return WriteIes(outputPath, sourcePath, lampSetIndex, OutputOptions{});
}

bool LuminaireData::WriteIes(const std::string& outputPath, std::string_view sourcePath,
                             std::int32_t lampSetIndex, const OutputOptions& options) const {
  // A record FormatIes refuses leaves the file system as it was.
  if (lampSetIndex < 0 || lampSetIndex >= lampSetCount || !ConsistentRecord(*this)) return false;
  std::string reason;
  return platform::WriteIesFile(*this, outputPath, sourcePath, lampSetIndex, {}, reason, nullptr,
                                options);
}

}  // namespace candorix

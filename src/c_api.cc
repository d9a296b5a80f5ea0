// The C interface: a conversion held behind an opaque handle.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/candorix.h"
#include "candorix/luminaire_data.h"
#include "candorix/output_path.h"

struct candorix_conversion {
  bool ok = false;
  std::string reason;
  std::int64_t line = 0;
  std::string luminaireName;
  std::int32_t symmetry = -1;
  std::vector<std::string> paths;
  std::vector<std::string> outputs;
};

namespace {

std::string_view View(const void* bytes, std::size_t size) {
  if (bytes == nullptr) return {};
  return {static_cast<const char*>(bytes), size};
}

// Fills `conversion`; throws std::bad_alloc when memory runs out.
void Convert(candorix_conversion& conversion, std::string_view input, std::string_view source) {
  candorix::LuminaireData record;
  const candorix::ReadResult read = record.ParseEulumdat(input);
  if (read.error == candorix::ReadError::kOutOfMemory) throw std::bad_alloc();
  if (!read) {
    conversion.reason = read.reason;
    conversion.line = read.line;
    return;
  }
  conversion.luminaireName = record.luminaireName;
  conversion.symmetry = record.symmetry;
  const auto count = static_cast<std::size_t>(record.lampSetCount);
  conversion.paths.reserve(count);
  conversion.outputs.reserve(count);
  for (std::int32_t i = 0; i < record.lampSetCount; ++i) {
    conversion.paths.push_back(candorix::OutputPath(source, i, record.lampSetCount));
    conversion.outputs.emplace_back();
    // The reader's records are always consistent: only memory can fail here.
    if (!record.FormatIes(conversion.outputs.back(), source, i)) throw std::bad_alloc();
  }
  conversion.ok = true;
}

}  // namespace

extern "C" {

candorix_conversion* candorix_convert(const void* bytes, size_t size, const char* source_path,
                                      size_t source_path_size) {
  auto* conversion = new (std::nothrow) candorix_conversion;
  if (conversion == nullptr) return nullptr;
  try {
    Convert(*conversion, View(bytes, size), View(source_path, source_path_size));
  } catch (const std::bad_alloc&) {
    delete conversion;
    return nullptr;
  }
  return conversion;
}

void candorix_free(candorix_conversion* conversion) { delete conversion; }

int candorix_ok(const candorix_conversion* conversion) {
  return conversion != nullptr && conversion->ok ? 1 : 0;
}

const char* candorix_reason(const candorix_conversion* conversion) {
  return conversion == nullptr ? "" : conversion->reason.c_str();
}

int64_t candorix_line(const candorix_conversion* conversion) {
  return conversion == nullptr ? 0 : conversion->line;
}

size_t candorix_output_count(const candorix_conversion* conversion) {
  return conversion == nullptr ? 0 : conversion->outputs.size();
}

const char* candorix_output_path(const candorix_conversion* conversion, size_t index,
                                 size_t* size) {
  if (conversion == nullptr || index >= conversion->paths.size()) {
    if (size != nullptr) *size = 0;
    return nullptr;
  }
  if (size != nullptr) *size = conversion->paths[index].size();
  return conversion->paths[index].c_str();
}

const unsigned char* candorix_output_bytes(const candorix_conversion* conversion, size_t index,
                                           size_t* size) {
  if (conversion == nullptr || index >= conversion->outputs.size()) {
    if (size != nullptr) *size = 0;
    return nullptr;
  }
  if (size != nullptr) *size = conversion->outputs[index].size();
  return reinterpret_cast<const unsigned char*>(conversion->outputs[index].data());
}

const char* candorix_luminaire_name(const candorix_conversion* conversion) {
  return conversion == nullptr ? "" : conversion->luminaireName.c_str();
}

int32_t candorix_symmetry(const candorix_conversion* conversion) {
  return conversion == nullptr ? -1 : conversion->symmetry;
}

}  // extern "C"

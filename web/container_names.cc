// The module's naming of a container's outputs, for the JavaScript wrapper:
// the core's own, so that the page names them as the command line does.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <string_view>

#include "candorix/lm63.h"
#include "candorix/output_options.h"
#include "container_names.h"
#include "output_path.h"

extern "C" {
/* The paths of a container's outputs. `request` holds, each ended by a NUL
 * byte: the LM-63 edition of the outputs (1995, 2002 or 2019), then for
 * each member in the container's order (by name) the path it is converted
 * as, its kind ("E" EULUMDAT, "L" LM-63) and its number of outputs (0 for
 * one that was refused; an LM-63 member has at most one). The block
 * returned holds the paths of every member's outputs in order, each ended
 * by a NUL byte, numbered where one would take a name an earlier output
 * took, ignoring ASCII case; its size is put at `size`. NULL for a request
 * that can't be read or when memory runs out. The caller frees it with
 * free(). */
char* candorix_web_container_names(const char* request, size_t request_size, size_t* size);
}

namespace {

// The next NUL-ended field of `rest`, taken off it; false when none is left.
bool Field(std::string_view& rest, std::string_view& field) {
  const std::size_t end = rest.find('\0');
  if (end == std::string_view::npos) return false;
  field = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  return true;
}

// The next field of `rest` as a number from 0 to `largest`.
bool Number(std::string_view& rest, std::int32_t largest, std::int32_t& value) {
  std::string_view text;
  if (!Field(rest, text)) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && value >= 0 && value <= largest;
}

char* Names(std::string_view rest, std::size_t* size) {
  std::int32_t edition = 0;
  if (!Number(rest, 2019, edition) || (edition != 1995 && edition != 2002 && edition != 2019)) {
    return nullptr;
  }
  std::string block;
  std::set<std::string> taken;
  std::string output;
  while (!rest.empty()) {
    std::string_view path;
    std::string_view kind;
    std::int32_t count = 0;
    if (!Field(rest, path) || !Field(rest, kind) || (kind != "E" && kind != "L")) return nullptr;
    const bool lm63 = kind == "L";
    if (!Number(rest, lm63 ? 1 : INT32_MAX, count)) return nullptr;
    const candorix::PathParts parts = candorix::SplitPath(path);
    for (std::int32_t index = 0; index < count; ++index) {
      candorix::NameOutput(
          output, lm63 ? candorix::InputFormat::kLm63 : candorix::InputFormat::kEulumdat, path,
          parts, index, count, static_cast<candorix::Lm63Edition>(edition), &taken);
      block += output;
      block += '\0';
    }
  }
  char* copy = static_cast<char*>(std::malloc(block.size() + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, block.data(), block.size() + 1);
  *size = block.size();
  return copy;
}

}  // namespace

char* candorix_web_container_names(const char* request, size_t request_size, size_t* size) {
  try {
    return Names(std::string_view(request, request_size), size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

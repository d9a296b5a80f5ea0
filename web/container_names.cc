// The module's naming of a container's outputs, for the JavaScript wrapper:
// the core's own, so that the page names them as the command line does.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/lm63.h"
#include "candorix/output_options.h"
#include "container_names.h"
#include "output_path.h"

extern "C" {
/* The names of a container's outputs. `request` holds, each ended by a NUL
 * byte: the container's path, the LM-63 edition of the outputs (1995, 2002
 * or 2019), then for each member in the container's order (by name) its
 * name, its kind ("E" EULUMDAT, "L" LM-63) and its number of outputs. The
 * block returned holds for each member, each ended by a NUL byte, the path
 * it is converted as and the paths of its outputs, numbered where one would
 * take a name an earlier output took, ignoring ASCII case; its size is put
 * at `size`. NULL for a request that can't be read or when memory runs out.
 * The caller frees it with free(). */
char* candorix_web_container_names(const char* request, size_t request_size, size_t* size);
}

namespace {

struct Member {
  std::string name;
  bool lm63 = false;
  std::int32_t outputs = 0;
};

// The next NUL-ended field of `rest`, taken off it; false when none is left.
bool Field(std::string_view& rest, std::string_view& field) {
  const std::size_t end = rest.find('\0');
  if (end == std::string_view::npos) return false;
  field = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  return true;
}

bool Integer(std::string_view text, std::int32_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

char* Names(std::string_view rest, std::size_t* size) {
  std::string_view container;
  std::string_view field;
  std::int32_t edition = 0;
  if (!Field(rest, container) || !Field(rest, field) || !Integer(field, edition) ||
      (edition != 1995 && edition != 2002 && edition != 2019)) {
    return nullptr;
  }
  std::vector<Member> members;
  std::vector<std::string> names;
  while (!rest.empty()) {
    Member& member = members.emplace_back();
    std::string_view name;
    std::string_view kind;
    if (!Field(rest, name) || !Field(rest, kind) || !Field(rest, field) ||
        !Integer(field, member.outputs) || member.outputs < 0 || (kind != "E" && kind != "L")) {
      return nullptr;
    }
    member.lm63 = kind == "L";
    names.emplace_back(name);
  }
  const std::vector<std::string> paths = candorix::ContainerMemberPaths(container, names);
  const auto lm63 = static_cast<candorix::Lm63Edition>(edition);
  std::string block;
  std::set<std::string> taken;
  std::string output;
  for (std::size_t i = 0; i < members.size(); ++i) {
    block += paths[i];
    block += '\0';
    const candorix::PathParts parts = candorix::SplitPath(paths[i]);
    const candorix::InputFormat format =
        members[i].lm63 ? candorix::InputFormat::kLm63 : candorix::InputFormat::kEulumdat;
    // An LM-63 member gives one EULUMDAT file.
    const std::int32_t count =
        members[i].lm63 ? std::min(members[i].outputs, 1) : members[i].outputs;
    for (std::int32_t index = 0; index < count; ++index) {
      candorix::NameOutput(output, format, paths[i], parts, index, count, lm63, &taken);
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

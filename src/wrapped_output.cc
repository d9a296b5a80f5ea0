#include "wrapped_output.h"

#include <cstddef>

namespace candorix {

bool WriteWrapped(OutputFile& file, std::string_view text, int width) {
  const auto limit = static_cast<std::size_t>(width - 2);
  std::string_view rest = text;
  while (rest.size() > limit) {
    std::size_t cut = rest.rfind(' ', limit);  // the last space of the first width - 1
    if (cut == std::string_view::npos || cut == 0) cut = limit;
    if (!file.WriteLine(rest.substr(0, cut))) return false;
    rest.remove_prefix(cut);
  }
  return file.WriteLine(rest);
}

}  // namespace candorix

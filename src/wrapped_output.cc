/*
 * Takes lines off the front of a shrinking view of the text until what is left fits on one.
 */
#include "wrapped_output.h"

#include <cstddef>

namespace candorix {

void WriteWrapped(TextOutput& out, std::string_view text, int width) {
  const auto limit = static_cast<std::size_t>(width - 2);
  std::string_view rest = text;
  while (rest.size() > limit) {
    std::size_t cut = rest.rfind(' ', limit);  // the last space of the first width - 1
    // A continuation starts with its own space; a cut at 0 there would remove nothing and loop
    // forever.
    if (cut == std::string_view::npos || cut == 0) cut = limit;
    out.WriteLine(rest.substr(0, cut));
    rest.remove_prefix(cut);
  }
  out.WriteLine(rest);
}

}  // namespace candorix

/*
 * Picks an output's name from the input's format, then, when a set of taken names is given,
 * numbers it until its lower-case form is new to that set and records it there.
 */
#include "container_names.h"

#include <cstdint>
#include <utility>

#include "safe_name.h"
#include "write_eulumdat.h"

namespace candorix {

void TakeOwnName(std::string& path, std::set<std::string>& taken) {
  std::string key = LowerAscii(path);
  if (taken.contains(key)) {
    const std::size_t nameStart = path.find_last_of("/\\") + 1;  // 0 when there is none
    const std::string directory = path.substr(0, nameStart);
    const std::string name = path.substr(nameStart);
    // Each try starts from the unnumbered `name`, so numbers don't pile up: with "a.ldt" and "a
    // (2).ldt" taken, "A.ldt" becomes "A (3).ldt".
    for (std::int32_t n = 2; taken.contains(key); ++n) {
      path = directory + NumberedName(name, n);
      key = LowerAscii(path);
    }
  }
  taken.insert(std::move(key));
}

void NameOutput(std::string& name, InputFormat format, std::string_view path,
                const PathParts& parts, std::int32_t index, std::int32_t count, Lm63Edition edition,
                std::set<std::string>* taken) {
  if (format == InputFormat::kLm63) {
    // One EULUMDAT file beside the input, named after it.
    name = EulumdatOutputPath(path);
  } else {
    name.clear();
    AppendOutputPath(name, parts, index, count, edition);
  }
  if (taken != nullptr) TakeOwnName(name, *taken);
}

}  // namespace candorix

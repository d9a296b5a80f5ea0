// The names a container's members are converted as, and the numbering that
// keeps each of its outputs' names its own: one place for the command
// line, the library, Python and the web page, so that each names a
// container's outputs alike.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace candorix {

// The path each of `memberNames` is converted as, in the order given (the
// container's order: by name): the container's drive and directory as
// given, then SafeFileName() of the container's file name, "/" and the
// member's name, numbered as UniqueSafeNames() numbers it where it is the
// same as an earlier one but for the case of ASCII letters. Throws
// std::bad_alloc when memory runs out.
std::vector<std::string> ContainerMemberPaths(std::string_view containerPath,
                                              const std::vector<std::string>& memberNames);

// Makes `path` a name no output of a container took before (`taken` holds
// their names with ASCII letters in lower case, and gets this one's),
// ignoring the case of ASCII letters as Windows and macOS do: one taken is
// numbered " (2)", " (3)", ... before its extension. Members' paths are
// their own already, but their outputs can still meet: an ".ies" member
// holding EULUMDAT beside the ".ldt" of its name, "A.ldt" and "a.ies",
// lamp-set numbers meeting another member's name. Throws std::bad_alloc
// when memory runs out.
void TakeOwnName(std::string& path, std::set<std::string>& taken);

}  // namespace candorix

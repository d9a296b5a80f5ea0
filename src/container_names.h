// The names of outputs, and the numbering that keeps each output of a
// container its own name: one place for the command line, the library,
// Python and the web page, so that each names a container's outputs alike.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "candorix/lm63.h"
#include "candorix/output_options.h"
#include "output_path.h"

namespace candorix {

// Makes `path` a name no output of a container took before (`taken` holds
// their names with ASCII letters in lower case, and gets this one's),
// ignoring the case of ASCII letters as Windows and macOS do: one taken is
// numbered " (2)", " (3)", ... before its extension. Members' paths are
// their own already, but their outputs can still meet: an ".ies" member
// holding EULUMDAT beside the ".ldt" of its name, "A.ldt" and "a.ies",
// lamp-set numbers meeting another member's name. Throws std::bad_alloc
// when memory runs out.
void TakeOwnName(std::string& path, std::set<std::string>& taken);

// Output `index` (of `count`: one for an LM-63 input, one per lamp set for
// an EULUMDAT input) of an input read as `format` at `path`, split into
// `parts`, named in `name`: the EULUMDAT file of an LM-63 input, the LM-63
// file of lamp set `index` of the edition `edition` for an EULUMDAT input.
// With `taken` (a container's member) made a name of its own by
// TakeOwnName. The command line names every output so, and so do the
// library's and the page's names of a container's outputs. An EULUMDAT
// input's name needs no memory once `name` has room for the parts and 16
// more bytes and `taken` is null; otherwise throws std::bad_alloc when
// memory runs out.
void NameOutput(std::string& name, InputFormat format, std::string_view path,
                const PathParts& parts, std::int32_t index, std::int32_t count, Lm63Edition edition,
                std::set<std::string>* taken);

}  // namespace candorix

// The names the command line gives its output files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "candorix/export.h"
#include "candorix/version.h"

namespace candorix {

// The path of the output for lamp set `lampSetIndex` of a file with
// `lampSetCount` lamp sets read from `inputPath`: the input's drive, directory
// and base name with the extension "ies" for a single lamp set, else "i" and
// the index with at least two digits. Both / and \ separate directories, a
// colon as the second character marks a drive, and the extension is the part
// from the last dot of the file name.
CANDORIX_API std::string OutputPath(std::string_view inputPath, std::int32_t lampSetIndex,
                                    std::int32_t lampSetCount);

}  // namespace candorix

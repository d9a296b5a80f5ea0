// Splits an input path into the pieces the output names are made of.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "candorix/output_path.h"

namespace candorix {

// The pieces of an input path. Both / and \ separate components; a second
// character ':' makes the first two characters a drive.
struct PathParts {
  std::string_view drive;      // "c:" or empty
  std::string_view directory;  // up to and including the last separator
  std::string_view baseName;   // the file part without its extension
  std::string_view extension;  // from the file part's last dot, or empty
};

PathParts SplitPath(std::string_view path);

// The path of the file for lamp set `index`: the input's drive, directory and
// base name with the extension "ies" for a single lamp set, else (LM-63-1995)
// "i" and the index with at least two digits, or (the later editions) "_",
// the index with at least two digits and ".ies".
std::string OutputPath(const PathParts& input, std::int32_t index, std::int32_t lampSetCount,
                       Lm63Edition edition = Lm63Edition::k1995);

// OutputPath appended to `path`: with room for the input's parts and 16
// more bytes reserved, it needs no memory.
void AppendOutputPath(std::string& path, const PathParts& input, std::int32_t index,
                      std::int32_t lampSetCount, Lm63Edition edition = Lm63Edition::k1995);

}  // namespace candorix

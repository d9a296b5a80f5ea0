/*
 * Cuts an input path into views and joins them again, without its extension, into the name of each
 * lamp set's output file. The public overloads split the path first, then share one appending
 * routine with callers that hold the parts already. Container members take their path from the
 * same split. Everything here is string work; no file is touched.
 */
#include "output_path.h"

#include <array>
#include <charconv>
#include <cstddef>

#include "safe_name.h"

namespace candorix {

// The parts are views into `path`, so its characters must outlive them.
PathParts SplitPath(std::string_view path) {
  PathParts parts;
  std::size_t fileStart = 0;
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = path.substr(0, 2);
    fileStart = 2;
  }
  const std::size_t separator = path.find_last_of("/\\");
  // In "/:x" the separator lies inside the drive, so it starts no directory.
  if (separator != std::string_view::npos && separator >= fileStart) {
    parts.directory = path.substr(fileStart, separator + 1 - fileStart);
    fileStart = separator + 1;
  }
  const std::string_view file = path.substr(fileStart);
  const std::size_t dot = path.rfind('.');
  // A dot in a directory doesn't count: "a.b/lamp" has no extension. A name such as ".ldt" is all
  // extension, with an empty base name.
  if (dot != std::string_view::npos && dot >= fileStart) {
    parts.baseName = file.substr(0, dot - fileStart);
    parts.extension = file.substr(dot - fileStart);
  } else {
    parts.baseName = file;
  }
  return parts;
}

std::string OutputPath(const PathParts& input, std::int32_t index, std::int32_t lampSetCount,
                       Lm63Edition edition) {
  std::string path;
  // The longest suffix, "_-2147483648.ies", is exactly 16 characters.
  path.reserve(input.drive.size() + input.directory.size() + input.baseName.size() + 16);
  AppendOutputPath(path, input, index, lampSetCount, edition);
  return path;
}

void AppendOutputPath(std::string& path, const PathParts& input, std::int32_t index,
                      std::int32_t lampSetCount, Lm63Edition edition) {
  path.append(input.drive);
  path.append(input.directory);
  path.append(input.baseName);
  if (lampSetCount == 1) {
    path.append(".ies");
    return;
  }
  // LM-63-1995 numbers the extension; the later editions keep ".ies", which
  // programs and file dialogs open, and number the name.
  const bool numberedName = edition != Lm63Edition::k1995;
  path.append(numberedName ? "_" : ".i");
  // Pads 0 to 9 only, so 3 gives "03"; a negative index goes unpadded.
  if (index >= 0 && index < 10) path += '0';
  std::array<char, 16> digits{};
  path.append(digits.data(),
              std::to_chars(digits.data(), digits.data() + digits.size(), index).ptr);
  if (numberedName) path.append(".ies");
}

}  // namespace candorix

namespace candorix {
inline namespace v1 {

std::string OutputPath(std::string_view inputPath, std::int32_t lampSetIndex,
                       std::int32_t lampSetCount) {
  // Takes the default edition, LM-63-1995: set 3 of 5 from "lamp.ldt" gives "lamp.i03".
  return OutputPath(SplitPath(inputPath), lampSetIndex, lampSetCount);
}

std::string OutputPath(std::string_view inputPath, std::int32_t lampSetIndex,
                       std::int32_t lampSetCount, const OutputOptions& options) {
  return OutputPath(SplitPath(inputPath), lampSetIndex, lampSetCount, options.lm63);
}

std::string ContainerMemberPath(std::string_view containerPath, std::string_view memberName) {
  const PathParts parts = SplitPath(containerPath);
  const std::size_t fileStart = parts.drive.size() + parts.directory.size();
  // The container's name keeps its extension here, and its drive and directory stay out of what
  // SafeFileName is given.
  std::string inside(containerPath.substr(fileStart));
  inside += '/';
  inside.append(memberName);
  std::string path(containerPath.substr(0, fileStart));
  path.append(SafeFileName(inside));
  return path;
}

}  // namespace v1
}  // namespace candorix

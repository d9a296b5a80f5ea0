// The library's functions for containers: the members of a zip archive,
// each read as a file of its own, from memory or from a file the file
// layer opens and reads as it does every input, and the names the
// conversion gives their outputs.
#include <cstdint>
#include <new>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/gldf.h"
#include "convert_file.h"
#include "files.h"
#include "gldf.h"
#include "output_path.h"
#include "read_reasons.h"

namespace candorix {
inline namespace v1 {

ReadResult ParseContainer(std::string_view bytes, std::string_view containerPath,
                          std::vector<ContainerMember>& members) noexcept {
  try {
    members.clear();
    platform::ZipArchive archive;
    ReadResult result = archive.Open(bytes, containerPath);
    if (!result) return result;
    members.resize(archive.Members().size());
    // One member's unpacked bytes at a time.
    std::string data;
    for (std::size_t i = 0; i < members.size(); ++i) {
      ContainerMember& member = members[i];
      member.name = archive.Members()[i].name;
      member.path = archive.Members()[i].path;
      member.result = archive.Unpack(i, data);
      if (member.result) {
        member.result = platform::ReadInputBytes(data, member.record, member.format, member.notes);
      }
    }
    return {};
  } catch (const std::bad_alloc&) {
    members.clear();
    return OutOfMemoryResult(0);
  }
}

ReadResult ReadContainer(const std::string& path, std::vector<ContainerMember>& members) noexcept {
  try {
    members.clear();
    platform::InputFile input;
    std::string bytes;
    ReadResult result = platform::ReadContainerFile(path, input, bytes);
    if (!result) return result;
    return ParseContainer(bytes, path, members);
  } catch (const std::bad_alloc&) {
    members.clear();
    return OutOfMemoryResult(0);
  }
}

std::vector<std::vector<std::string>> ContainerOutputPaths(
    const std::vector<ContainerMember>& members, const OutputOptions& options) {
  std::vector<std::vector<std::string>> paths(members.size());
  // Named by the conversion's own steps, in the members' order, so that
  // the names cannot differ from the files it writes.
  std::set<std::string> taken;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const ContainerMember& member = members[i];
    if (!member.result) continue;
    const PathParts parts = SplitPath(member.path);
    const std::int32_t count = platform::OutputCount(member.record, member.format);
    for (std::int32_t index = 0; index < count; ++index) {
      std::string& name = paths[i].emplace_back();
      platform::NameOutput(name, member.format, member.path, parts, index, count, options.lm63,
                           &taken);
    }
  }
  return paths;
}

}  // namespace v1
}  // namespace candorix

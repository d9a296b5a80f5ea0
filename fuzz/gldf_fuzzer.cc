// Any bytes as a container: the read never crashes, refuses a container
// only with a container's reasons and then lists nothing, and otherwise
// gives each member a name in UTF-8 that ends in .ldt or .ies, in name
// order, and a path beside the container whose file name is safe on every
// system (no separator, control character or device name, not empty, not
// "." or "..", at most 200 UTF-16 units before its number) and its own,
// ignoring case; a member is refused only with a member's or its reader's
// reasons, and one that is read holds a record the writers take.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/gldf.h"
#include "candorix/luminaire_data.h"
#include "fuzz_support.h"
#include "record_rules.h"
#include "safe_name.h"
#include "text_utf8.h"

namespace candorix::fuzz {
namespace {

constexpr std::string_view kDirectory = "some/dir/";

std::size_t Utf16Units(std::string_view text) {
  std::size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ++units;  // a lead byte or ASCII
    if (byte >= 0xF0) ++units;           // four bytes are two units
  }
  return units;
}

bool EndsInPhotometry(std::string_view name) {
  if (name.size() < 4) return false;
  const std::string extension = LowerAscii(name.substr(name.size() - 4));
  return extension == ".ldt" || extension == ".ies";
}

// A Windows device name alone or before a dot, ignoring case.
bool IsDeviceName(std::string_view name) {
  const std::string lower = LowerAscii(name.substr(0, name.find('.')));
  for (const char* device : {"con", "prn", "aux", "nul"}) {
    if (lower == device) return true;
  }
  if (lower.size() < 4 || (lower.compare(0, 3, "com") != 0 && lower.compare(0, 3, "lpt") != 0)) {
    return false;
  }
  const std::string_view rest = std::string_view(lower).substr(3);
  return (rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') || rest == "\xC2\xB9" ||
         rest == "\xC2\xB2" || rest == "\xC2\xB3";
}

void CheckSafeName(std::string_view name) {
  Check(!name.empty() && name != "." && name != "..", "a name, not empty, . or ..");
  Check(IsUtf8(name), "a safe name is UTF-8");
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    Check(byte >= 0x20 && byte != 0x7F, "no control character");
    Check(std::string_view("/\\<>:\"|?*").find(name[i]) == std::string_view::npos,
          "no separator or character Windows refuses");
    Check(!(byte == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9F),
          "no C1 control character");
  }
  Check(!IsDeviceName(name), "no device name");
  // The number that tells clashes apart comes on top of the 200 units.
  std::string_view base = name;
  const std::size_t open = base.rfind(" (");
  if (open != std::string_view::npos && base.find(')', open) != std::string_view::npos) {
    base = base.substr(0, open);
  }
  Check(Utf16Units(base) <= kSafeNameLongest, "at most 200 UTF-16 units");
}

bool IsContainerRefusal(ReadError error) {
  return error == ReadError::kNotZipArchive || error == ReadError::kNoContainerMembers ||
         error == ReadError::kContainerLimit || error == ReadError::kOutOfMemory;
}

bool IsMemberRefusal(ReadError error) {
  return error != ReadError::kNone && error != ReadError::kSystem &&
         error != ReadError::kNotRegularFile && error != ReadError::kNotZipArchive &&
         error != ReadError::kNoContainerMembers && error != ReadError::kContainerLimit;
}

}  // namespace
}  // namespace candorix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace candorix;
  using namespace candorix::fuzz;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<ContainerMember> members;
  const ReadResult result = ParseContainer(bytes, "some/dir/c.gldf", members);
  if (!result) {
    Check(IsContainerRefusal(result.error), "a container refused with a container's reason");
    Check(!result.reason.empty() && result.line == 0, "a reason, and no line");
    Check(members.empty(), "nothing listed from a refused container");
    return 0;
  }
  Check(!members.empty(), "a container read has a member to convert");
  Check(members.size() <= kContainerMaxEntries, "at most 10,000 entries");
  std::set<std::string> taken;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const ContainerMember& m = members[i];
    Check(IsUtf8(m.name), "a member's name is UTF-8");
    Check(EndsInPhotometry(m.name), "only members named .ldt or .ies");
    Check(i == 0 || members[i - 1].name <= m.name, "members in the order of their names");
    Check(m.path.starts_with(kDirectory), "the path lies in the container's directory");
    const std::string_view name = std::string_view(m.path).substr(kDirectory.size());
    CheckSafeName(name);
    Check(name.starts_with("c.gldf_"), "named after the container");
    Check(taken.insert(LowerAscii(name)).second, "each path its own, ignoring case");
    if (m.result) {
      Check(ConsistentRecord(m.record), "a member read holds a record the writers take");
    } else {
      Check(IsMemberRefusal(m.result.error), "a member refused with a member's reason");
      Check(!m.result.reason.empty(), "a member's refusal has a reason");
    }
  }
  return 0;
}

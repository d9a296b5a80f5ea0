#include "input_kind.h"

#include <algorithm>

namespace candorix {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view WithoutBlanks(std::string_view text) {
  while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r' || text.front() == '\n')) {
    text.remove_prefix(1);
  }
  return text;
}

// The text up to the first LF, and what follows it.
std::string_view FirstLine(std::string_view text, std::string_view& rest) {
  const std::size_t lf = text.find('\n');
  if (lf == std::string_view::npos) {
    rest = {};
    return text;
  }
  rest = text.substr(lf + 1);
  return text.substr(0, lf);
}

bool IsZip(std::string_view head) {
  // A local file header, an empty archive's end record, a split archive.
  return head.starts_with("PK\x03\x04") || head.starts_with("PK\x05\x06") ||
         head.starts_with("PK\x07\x08");
}

// A byte-order mark, or ASCII text in two-byte units: most of the first
// units have one NUL byte, always on the same side.
bool IsUtf16(std::string_view head) {
  if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) return true;
  const std::size_t units = std::min<std::size_t>(head.size(), 256) / 2;
  if (units < 4 || head.substr(0, 8).find('\0') == std::string_view::npos) return false;
  std::size_t low = 0;
  std::size_t high = 0;
  for (std::size_t i = 0; i < units; ++i) {
    const bool first = head[2 * i] == '\0';
    const bool second = head[2 * i + 1] == '\0';
    if (!first && second) ++low;
    if (first && !second) ++high;
  }
  return 4 * low >= 3 * units || 4 * high >= 3 * units;
}

bool IsXml(std::string_view text) {
  const std::string_view start = WithoutBlanks(text);
  if (start.starts_with("<?xml")) return true;
  // A number, which the second line of an EULUMDAT file holds, never
  // begins with '<'.
  std::string_view rest;
  const std::string_view first = FirstLine(text, rest);
  const std::size_t mark = first.find_first_not_of(" \t");
  if (mark == std::string_view::npos || first[mark] != '<') return false;
  const std::string_view second = FirstLine(rest, rest);
  const std::size_t next = second.find_first_not_of(" \t");
  return next != std::string_view::npos && second[next] == '<';
}

bool IsLm63(std::string_view text) {
  if (text.starts_with("IESNA") || text.starts_with("IES:")) return true;
  // A TILT= line, which every LM-63 file has before its numbers.
  constexpr std::string_view kTilt = "TILT=";
  if (text.starts_with(kTilt)) return true;
  for (std::size_t at = text.find(kTilt); at != std::string_view::npos;
       at = text.find(kTilt, at + 1)) {
    if (text[at - 1] == '\n' || text[at - 1] == '\r') return true;
  }
  return false;
}

// The first line (up to the first LF, or all of the head) holds at least two
// CRs that end a line of text: each followed by more text, not by the LF or
// the CR of a line end.
bool EndsInCrOnly(std::string_view text) {
  std::string_view rest;
  const std::string_view first = FirstLine(text, rest);
  int ends = 0;
  for (std::size_t at = first.find('\r'); at != std::string_view::npos && ends < 2;
       at = first.find('\r', at + 1)) {
    if (at + 1 < first.size() && first[at + 1] != '\r') ++ends;
  }
  return ends >= 2;
}

}  // namespace

InputKind DetectInputKind(std::string_view head) {
  if (IsZip(head)) {
    return head.find("product.xml") != std::string_view::npos ? InputKind::kGldf : InputKind::kZip;
  }
  if (IsUtf16(head)) return InputKind::kUtf16;
  // The text checks look past a UTF-8 byte-order mark.
  std::string_view text = head;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  if (IsXml(text)) return InputKind::kXml;
  if (IsLm63(text)) return InputKind::kLm63;
  if (EndsInCrOnly(text)) return InputKind::kCrOnly;
  return InputKind::kEulumdat;
}

}  // namespace candorix

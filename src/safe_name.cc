/*
 * Turns a path into a single file name, and a list of paths into names that stay distinct when
 * ASCII case is ignored. SafeFileName splits the path at slashes and backslashes, has AppendPart
 * clean each part, joins them with "_", then steps around device names and cuts the result to
 * kSafeNameLongest UTF-16 units. Cleaning, measuring and cutting all step through the text with
 * CharacterAt, so a well-formed UTF-8 character is kept or replaced whole. UniqueSafeNames runs
 * each path through SafeFileName and adds numbers with NumberedName until the lower-cased name is
 * new.
 */
#include "safe_name.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <unordered_set>
#include <utility>

namespace candorix {
namespace {

unsigned char Byte(std::string_view text, std::size_t at) {
  // char may be signed; without the cast, bytes from 0x80 would be negative and fail the range
  // tests.
  return static_cast<unsigned char>(text[at]);
}

bool Continuation(std::string_view text, std::size_t at) {
  // The bounds test comes first, so a sequence cut off by the end of the text counts as malformed
  // instead of being read past.
  return at < text.size() && (Byte(text, at) & 0xC0) == 0x80;
}

// The bytes of the character at `at` (1 for a byte that starts no
// well-formed one) and its UTF-16 units.
struct Character {
  std::size_t bytes = 1;
  std::size_t units = 1;
};

// `at` must lie inside the text. The bytes E2 82 AC give 3 bytes and 1 unit, F0 9F 98 80 give 4
// bytes and 2 units. A malformed lead gives 1 and 1, so loops over the text always move on.
Character CharacterAt(std::string_view text, std::size_t at) {
  const unsigned char lead = Byte(text, at);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return {};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (!Continuation(text, at + i)) return {};
  }
  // No overlong form, surrogate or value beyond U+10FFFF.
  const unsigned char second = Byte(text, at + 1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
    return {};
  }
  // Four-byte characters lie above U+FFFF and take a surrogate pair in UTF-16, hence two units.
  return {length, length == 4 ? std::size_t{2} : std::size_t{1}};
}

std::size_t Units(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Character c = CharacterAt(text, at);
    units += c.units;
    at += c.bytes;
  }
  return units;
}

// A C1 control character, U+0080 to U+009F.
bool IsC1(std::string_view text, std::size_t at, const Character& c) {
  return c.bytes == 2 && Byte(text, at) == 0xC2 && Byte(text, at + 1) <= 0x9F;
}

bool IsUnsafeByte(unsigned char b) {
  if (b < 0x20 || b == 0x7F) return true;
  // The slash and backslash are not listed because SafeFileName has already split the path at
  // them.
  constexpr std::string_view kReserved = "<>:\"|?*";
  return kReserved.find(static_cast<char>(b)) != std::string_view::npos;
}

// One part of the path made safe, appended to `name`.
void AppendPart(std::string& name, std::string_view part) {
  // Marks where this part begins, so that trimming its trailing dots and blanks can't eat into
  // earlier parts or the joining "_". A part such as ".." vanishes entirely.
  const std::size_t start = name.size();
  for (std::size_t at = 0; at < part.size();) {
    const Character c = CharacterAt(part, at);
    if ((c.bytes == 1 && IsUnsafeByte(Byte(part, at))) || IsC1(part, at, c)) {
      name += '_';
    } else {
      name.append(part.substr(at, c.bytes));
    }
    at += c.bytes;
  }
  while (name.size() > start && (name.back() == '.' || name.back() == ' ')) name.pop_back();
}

// Changes ASCII letters only, whatever the locale, so the bytes of multibyte characters stay
// intact.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsIgnoringCase(std::string_view name, std::string_view prefix) {
  return name.size() >= prefix.size() && SameIgnoringCase(name.substr(0, prefix.size()), prefix);
}

// CON, PRN, AUX, NUL, COM and LPT with a digit or a superscript one, two
// or three, alone or before a dot.
bool IsDeviceName(std::string_view name) {
  // Bytes of the device name found, 0 for none. "COM1.txt" gives 4 and has a dot there, so it
  // matches; "COM10" and "console" go on with another character and don't. A superscript digit
  // takes two bytes, hence 5.
  std::size_t length = 0;
  for (const std::string_view device : {"con", "prn", "aux", "nul"}) {
    if (StartsIgnoringCase(name, device)) length = 3;
  }
  if (length == 0 && (StartsIgnoringCase(name, "com") || StartsIgnoringCase(name, "lpt"))) {
    const std::string_view rest = name.substr(3);
    if (!rest.empty() && rest[0] >= '0' && rest[0] <= '9') {
      length = 4;
    } else if (rest.starts_with("\xC2\xB9") || rest.starts_with("\xC2\xB2") ||
               rest.starts_with("\xC2\xB3")) {
      length = 5;
    }
  }
  return length != 0 && (name.size() == length || name[length] == '.');
}

}  // namespace

std::string SafeFileName(std::string_view path) {
  std::string name;
  name.reserve(path.size() + 1);
  std::size_t start = 0;
  // With <=, an empty path or one ending in a separator yields a last empty part, which adds
  // nothing. For example, "../a//b?.txt" becomes "a_b_.txt".
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    const std::size_t before = name.size();
    if (before != 0) name += '_';
    AppendPart(name, path.substr(start, end - start));
    // An empty part is left out, with its "_".
    if (name.size() == before + 1 && before != 0) name.pop_back();
    start = end + 1;
  }
  if (name.empty()) name = "output";
  // Tested on the joined name, since "con/x" has become the harmless "con_x", and before
  // measuring, so that the added "_" counts towards the length.
  if (IsDeviceName(name)) name.insert(name.begin(), '_');
  const std::size_t units = Units(name);
  if (units <= kSafeNameLongest) return name;
  std::string_view extension;
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) {
    const std::size_t extensionUnits = Units(std::string_view(name).substr(dot + 1));
    // The extension keeps its dot. A longer tail after the last dot is treated as ordinary text
    // and may be cut.
    if (extensionUnits >= 1 && extensionUnits <= 8) extension = std::string_view(name).substr(dot);
  }
  const std::size_t room = kSafeNameLongest - Units(extension);
  std::size_t kept = 0;
  for (std::size_t at = 0, used = 0; at < name.size();) {
    const Character c = CharacterAt(name, at);
    // A two-unit character that would overrun is dropped whole. As the name is over the limit, the
    // cut falls before the extension, which is therefore not doubled.
    if (used + c.units > room) break;
    used += c.units;
    at += c.bytes;
    kept = at;
  }
  std::string cut = name.substr(0, kept);
  cut.append(extension);
  return cut;
}

std::string NumberedName(std::string_view safe, std::int32_t n) {
  // The number goes before the last dot: "a.ldt" with 2 gives "a (2).ldt". Without a dot it goes
  // at the end.
  std::size_t dot = safe.rfind('.');
  if (dot == std::string_view::npos) dot = safe.size();
  std::array<char, 16> digits{};
  char* end = std::to_chars(digits.data(), digits.data() + digits.size(), n).ptr;
  std::string name;
  name.reserve(safe.size() + 16);
  name.append(safe.substr(0, dot));
  name.append(" (");
  name.append(digits.data(), static_cast<std::size_t>(end - digits.data()));
  name += ')';
  name.append(safe.substr(dot));
  return name;
}

std::vector<std::string> UniqueSafeNames(const std::vector<std::string>& paths) {
  std::vector<std::string> names;
  names.reserve(paths.size());
  // Holds lower-cased names, since "A.ldt" and "a.ldt" are one file where the file system ignores
  // case.
  std::unordered_set<std::string> taken;
  taken.reserve(paths.size());
  for (const std::string& path : paths) {
    const std::string safe = SafeFileName(path);
    std::string name = safe;
    // Numbers `safe` afresh each time, giving "a (3).ldt" rather than "a (2) (3).ldt". Numbered
    // names are taken too: "a.ldt", "A.ldt", "a (2).ldt" become "a.ldt", "A (2).ldt", "a (2)
    // (2).ldt".
    for (std::int32_t n = 2; taken.contains(LowerAscii(name)); ++n) name = NumberedName(safe, n);
    // Must come before the move below, which gives the name away.
    taken.insert(LowerAscii(name));
    names.push_back(std::move(name));
  }
  return names;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Lowering ASCII letters keeps the length, so names of different sizes can't match.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string LowerAscii(std::string_view name) {
  std::string lower(name);
  for (char& c : lower) c = Lower(c);
  return lower;
}

}  // namespace candorix

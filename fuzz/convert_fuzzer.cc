// Every lamp set of any readable input becomes a well-formed LM-63-1995 file.
// The oracle checks the file's shape, not its values: the header line; CR LF
// after every line and no other control byte but TAB; keyword lines of at
// most 80 characters that together carry each keyword and its text, whose
// control bytes are spaces, otherwise unchanged; one TILT=NONE line; lines of
// numbers of at most 130 characters; and exactly the numbers that line 11
// announces (vertical + horizontal + vertical x horizontal), then nothing;
// no token of a line of numbers is inf or nan. The LM-63-2002 and -2019
// files of the same lamp set: their first line, the four required keywords
// before TILT=NONE, lines of at most 256 characters ending in CR LF, no
// control byte but TAB, and the numbers line 11 announces, none inf or nan.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/luminaire_data.h"
#include "fuzz_support.h"

namespace candorix::fuzz {
namespace {

constexpr std::size_t kKeywordLine = 80;
constexpr std::size_t kNumberLine = 130;

bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte < 0x20 && byte != '\t') || byte == 0x7F;
}

// The physical lines of `file`, each of which must end in CR LF and hold no
// other control byte but TAB, whatever the texts held.
std::vector<std::string_view> SplitLines(std::string_view file) {
  std::vector<std::string_view> lines;
  while (!file.empty()) {
    const std::size_t lf = file.find('\n');
    Check(lf != std::string_view::npos, "the last line ends in CR LF");
    Check(lf > 0 && file[lf - 1] == '\r', "every LF follows a CR");
    const std::string_view line = file.substr(0, lf - 1);
    for (const char c : line) Check(!IsControl(c), "a line holds no control byte but TAB");
    lines.push_back(line);
    file.remove_prefix(lf + 1);
  }
  return lines;
}

// A text as the output shows it: each control byte but TAB a space.
std::string Shown(std::string text) {
  for (char& c : text) {
    if (IsControl(c)) c = ' ';
  }
  return text;
}

// Consumes the physical lines that carry `logical`, starting at `at`: none
// longer than `width`, each continuing the text where the previous one ended,
// together exactly the text. Returns the index after them.
std::size_t ExpectWrapped(const std::vector<std::string_view>& lines, std::size_t at,
                          std::string_view logical, std::size_t width) {
  std::size_t used = 0;
  do {
    Check(at < lines.size(), "a keyword line is missing");
    const std::string_view piece = lines[at++];
    Check(piece.size() <= width, "a keyword line is longer than 80 characters");
    Check(!piece.empty() || logical.empty(), "wrapping makes progress");
    Check(logical.substr(used, piece.size()) == piece, "a keyword line carries its text whole");
    used += piece.size();
  } while (used < logical.size());
  return at;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  while (!line.empty()) {
    const std::size_t blank = line.find(' ');
    const std::string_view field = line.substr(0, blank);
    Check(!field.empty(), "numbers are separated by single blanks");
    fields.push_back(field);
    if (blank == std::string_view::npos) break;
    line.remove_prefix(blank + 1);
    Check(!line.empty(), "no blank after the last number");
  }
  return fields;
}

// A number with exactly `decimals` decimals, or at least that many when
// `more` allows it.
bool IsFixed(std::string_view text, std::size_t decimals, bool more = false) {
  if (text.starts_with('-')) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  if (point == 0 || point == std::string_view::npos) return false;
  const std::size_t written = text.size() - point - 1;
  if (written != decimals && !(more && written > decimals)) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != point && (text[i] < '0' || text[i] > '9')) return false;
  }
  return true;
}

std::string Decimal(std::int64_t value) { return std::to_string(value); }

void CheckFile(const LuminaireData& record, std::int32_t index, std::string_view source,
               std::string_view file) {
  const std::vector<std::string_view> lines = SplitLines(file);
  Check(!lines.empty() && lines[0] == "IESNA:LM-63-1995", "the first line is IESNA:LM-63-1995");
  const LampSet& lamps = record.lampSets[static_cast<std::size_t>(index)];

  std::vector<std::string> keywords = {"[TEST]\t\t" + Shown(record.reportNumber),
                                       "[MANUFAC]\t" + Shown(record.companyId),
                                       "[LUMCAT]\t" + Shown(record.luminaireNumber),
                                       "[LUMINAIRE]\t" + Shown(record.luminaireName),
                                       "[LAMP]\t\t" + Shown(lamps.lampType),
                                       "[DATE]\t\t" + Shown(record.dateUser),
                                       "[OTHER]\t\tEULUMDAT file: " + std::string(source)};
  if (record.lampSetCount > 1) keywords.push_back("[OTHER]\t\tLamp set #" + Decimal(index));
  std::size_t at = 1;
  for (const std::string& keyword : keywords) at = ExpectWrapped(lines, at, keyword, kKeywordLine);

  // Texts are behind us: from here a whole line TILT=NONE is the keyword.
  Check(at < lines.size() && lines[at] == "TILT=NONE", "TILT=NONE follows the keyword lines");
  for (std::size_t i = at + 1; i < lines.size(); ++i) {
    Check(lines[i] != "TILT=NONE", "TILT=NONE appears once");
    Check(lines[i].size() <= kNumberLine, "a line of numbers is longer than 130 characters");
  }
  ++at;

  // Logical lines of numbers: a physical line that begins with a blank
  // continues the one before it.
  std::vector<std::string> logical;
  for (std::size_t i = at; i < lines.size(); ++i) {
    if (lines[i].starts_with(' ')) {
      Check(i > at, "line 11 begins with a number");
      logical.back().append(lines[i]);
    } else {
      logical.emplace_back(lines[i]);
    }
  }
  Check(logical.size() >= 4, "lines 11 to 14 are present");

  for (const std::string& line : logical) {
    for (const std::string_view token : Fields(line)) {
      Check(token.find("inf") == std::string_view::npos &&
                token.find("nan") == std::string_view::npos,
            "no token of an output is inf or nan");
    }
  }

  const std::vector<std::string_view> line11 = Fields(logical[0]);
  Check(line11.size() == 10, "line 11 holds 10 fields");
  const bool fullCircle = record.symmetry == 0 || record.symmetry == 3;
  const std::int64_t planes = record.symmetry == 3 ? record.cPlaneCount : record.storedPlaneCount;
  const std::int64_t horizontal = planes + (fullCircle ? 1 : 0);
  Check(line11[0] == Decimal(lamps.lampCount == 0 ? 1 : lamps.lampCount),
        "line 11: number of lamps, one for a lamp set without lamps");
  Check(IsFixed(line11[1], 1), "line 11: lumens per lamp");
  Check(IsFixed(line11[2], 3, true), "line 11: candela multiplier");
  Check(line11[3] == Decimal(record.gammaCount), "line 11: vertical angles");
  Check(line11[4] == Decimal(horizontal), "line 11: horizontal angles");
  Check(line11[5] == "1" && line11[6] == "2", "line 11: photometric type and units");
  Check(IsFixed(line11[7], 2) && IsFixed(line11[8], 2), "line 11: luminous opening");
  Check(line11[9] == "0.00", "line 11: height");

  const std::vector<std::string_view> line12 = Fields(logical[1]);
  Check(line12.size() == 3 && line12[0] == "1.0" && line12[1] == "1" && IsFixed(line12[2], 1),
        "line 12: ballast factors and watts");

  const auto vertical = static_cast<std::size_t>(record.gammaCount);
  Check(logical.size() == 4 + static_cast<std::size_t>(horizontal),
        "one candela line per horizontal angle, then nothing");
  for (std::size_t i = 2; i < logical.size(); ++i) {
    const std::vector<std::string_view> numbers = Fields(logical[i]);
    const std::size_t expected = i == 3 ? static_cast<std::size_t>(horizontal) : vertical;
    Check(numbers.size() == expected, "as many numbers as line 11 announces");
    for (const std::string_view number : numbers) {
      Check(IsFixed(number, 1), "angles and candela values have one decimal");
    }
  }
  if (fullCircle) {
    Check(logical[3].ends_with("360.0"), "the full circle closes at 360 degrees");
    Check(logical.back() == logical[4], "the 360-degree plane repeats plane 0");
  }
}

// The shape of a lamp set's LM-63-2002 or -2019 file.
void CheckLaterEdition(const LuminaireData& record, std::int32_t index, std::string_view source,
                       Lm63Edition edition) {
  OutputOptions options;
  options.lm63 = edition;
  std::string out;
  Check(record.FormatIes(out, source, index, options), "a lamp set is formatted in every edition");
  const std::vector<std::string_view> lines = SplitLines(out);
  Check(!lines.empty() &&
            lines[0] == (edition == Lm63Edition::k2002 ? "IESNA:LM-63-2002" : "IES:LM-63-2019"),
        "the edition's first line");
  std::size_t tilt = 0;
  int required = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Check(lines[i].size() <= 256, "no line is longer than 256 characters");
    for (const char c : lines[i]) {
      const auto byte = static_cast<unsigned char>(c);
      Check((byte >= 0x20 || byte == '\t') && byte != 0x7F, "no control byte but TAB");
    }
    if (tilt == 0 && lines[i] == "TILT=NONE") tilt = i;
    if (tilt != 0) continue;
    for (const std::string_view keyword : {"[TEST]", "[TESTLAB]", "[ISSUEDATE]", "[MANUFAC]"}) {
      if (lines[i].starts_with(keyword)) ++required;
    }
  }
  Check(tilt != 0 && required == 4, "the four required keywords before TILT=NONE");
  std::vector<std::string_view> numbers;
  for (std::size_t i = tilt + 1; i < lines.size(); ++i) {
    for (const std::string_view field :
         Fields(lines[i].starts_with(' ') ? lines[i].substr(1) : lines[i])) {
      Check(field.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string_view::npos,
            "no number is inf or nan");
      numbers.push_back(field);
    }
  }
  const std::int64_t vertical = record.gammaCount;
  const bool fullCircle = record.symmetry == 0 || record.symmetry == 3;
  const std::int64_t horizontal =
      (record.symmetry == 3 ? record.cPlaneCount : record.storedPlaneCount) + (fullCircle ? 1 : 0);
  Check(numbers.size() ==
            static_cast<std::size_t>(13 + vertical + horizontal + vertical * horizontal),
        "as many numbers as line 11 announces");
}

}  // namespace
}  // namespace candorix::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace candorix::fuzz;
  const std::string_view source = "dir/input.ldt";
  candorix::LuminaireData record;
  if (!record.ParseEulumdat(std::string_view(reinterpret_cast<const char*>(data), size))) {
    return 0;
  }
  std::string out;
  for (const std::int32_t outside : {-1, record.lampSetCount}) {
    Check(!record.FormatIes(out, source, outside) && out.empty(),
          "a lamp set outside the record is refused");
  }
  for (std::int32_t i = 0; i < record.lampSetCount; ++i) {
    out = "kept";
    Check(record.FormatIes(out, source, i), "a lamp set is formatted");
    Check(std::string_view(out).starts_with("kept"), "the text is appended");
    CheckFile(record, i, source, std::string_view(out).substr(4));
    CheckLaterEdition(record, i, source, candorix::Lm63Edition::k2002);
    CheckLaterEdition(record, i, source, candorix::Lm63Edition::k2019);
  }
  return 0;
}

// LuminaireData::ParseLm63 and ReadLm63: the label lines, the TILT data and
// the numbers of an LM-63 file of any edition, each checked against the
// format and the rest of the file.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/luminaire_data.h"
#include "escaped_text.h"
#include "lm63_record.h"
#include "lm63_scanner.h"
#include "number_conversion.h"
#include "read_reasons.h"
#include "real_chars.h"
#include "shortest_real.h"

namespace candorix {
namespace {

constexpr std::size_t kWindowSize = std::size_t{64} << 10;
// Arrays are reserved for at most this many values before they are read
// and grow as values arrive, so memory follows what the file holds.
constexpr std::size_t kFirstReserve = std::size_t{1} << 16;
// The least a whole number may be when a check of its own follows.
constexpr std::int64_t kAnyWhole = -2147483647;

// A value's text for a reason, control bytes escaped, cut after 64 bytes.
std::string Shown(std::string_view word) {
  constexpr std::size_t kShown = 64;
  std::string storage;
  std::string text(EscapeControls(word.substr(0, kShown), storage));
  if (word.size() > kShown) text += "...";
  return text;
}

// The edition a first line names, or 1986 for a file that starts with its
// label text.
std::int32_t EditionOf(std::string_view first) {
  while (!first.empty() && (first.back() == ' ' || first.back() == '\t')) first.remove_suffix(1);
  if (first == "IESNA91") return 1991;
  if (first == "IESNA:LM-63-1995") return 1995;
  if (first == "IESNA:LM-63-2002") return 2002;
  if (first == "IES:LM-63-2019") return 2019;
  return 1986;
}

// A label line as a keyword: "[NAME] text".
Lm63Keyword KeywordOf(std::string_view line, std::int64_t number) {
  Lm63Keyword keyword;
  keyword.line = number;
  const std::size_t close = line.find(']');
  if (line.starts_with('[') && close != std::string_view::npos) {
    keyword.name.assign(line.substr(1, close - 1));
    line.remove_prefix(close + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  }
  keyword.text.assign(line);
  return keyword;
}

// The value of a "TILT=" line, trailing blanks removed.
std::string_view TiltValue(std::string_view line) {
  line.remove_prefix(5);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line;
}

enum class Number { kOk, kNotANumber, kNotFinite };

// Whether `word` spells an infinity or NaN, as C libraries write them: a
// value no LM-63 file may hold, named so in the refusal.
bool NonFiniteWord(std::string_view word) {
  if (!word.empty() && (word.front() == '+' || word.front() == '-')) word.remove_prefix(1);
  std::string lower(word.substr(0, 8));
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  return word.size() <= 8 && (lower == "inf" || lower == "infinity" || lower == "nan");
}

// A number word: an optional sign, digits with at most one full stop and
// at least one digit, then optionally e or E, an optional sign and digits.
// Nothing else belongs to it. The value is the nearest double.
Number ParseNumber(std::string_view word, double& value) {
  if (word.size() > kMaxTokenText) return Number::kNotANumber;
  bool negative = false;
  if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
    negative = word.front() == '-';
    word.remove_prefix(1);
  }
  if (ParsePlainDecimal(word, value)) {
    if (negative) value = -value;
    return Number::kOk;
  }
  std::size_t i = 0;
  std::size_t digits = 0;
  bool point = false;
  for (; i < word.size(); ++i) {
    if (word[i] >= '0' && word[i] <= '9') {
      ++digits;
    } else if (word[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return Number::kNotANumber;
  bool tiny = false;
  if (i < word.size()) {
    if (word[i] != 'e' && word[i] != 'E') return Number::kNotANumber;
    std::size_t j = i + 1;
    if (j < word.size() && (word[j] == '+' || word[j] == '-')) {
      tiny = word[j] == '-';
      ++j;
    }
    if (j == word.size()) return Number::kNotANumber;
    for (; j < word.size(); ++j) {
      if (word[j] < '0' || word[j] > '9') return Number::kNotANumber;
    }
  }
  if (!ParseDouble(word, value)) {
    // Beyond the double range: a negative exponent makes it a zero.
    if (!tiny) return Number::kNotFinite;
    value = 0.0;
  }
  if (negative) value = -value;
  return Number::kOk;
}

// Reads the numbers of the file one at a time, refusing words that are no
// numbers and values beyond the float range.
class NumberReader {
 public:
  explicit NumberReader(Lm63Scanner& scanner) : scanner_(scanner) {}

  // The next value as a double within the float range; `name()` says what
  // it is, for a refusal, and is called only for one, so that the values
  // of a table make no text. `wide` takes any finite double: for a factor
  // that is applied, never held.
  template <typename Name>
  bool NamedDouble(double& value, const Name& name, bool wide = false) {
    std::int64_t line = 0;
    if (!scanner_.Word(word_, line)) {
      if (scanner_.ReadError() != 0) {
        failure_ =
            Failure(ReadError::kSystem, scanner_.EndLine(), SystemErrorText(scanner_.ReadError()));
        failure_.systemError = scanner_.ReadError();
      } else {
        failure_ =
            Failure(ReadError::kEndsBefore, scanner_.EndLine(), "the file ends before " + name());
      }
      return false;
    }
    line_ = line;
    switch (ParseNumber(word_, value)) {
      case Number::kOk:
        if (std::isfinite(wide ? value : static_cast<float>(value))) return true;
        [[fallthrough]];
      case Number::kNotFinite:
        failure_ = Failure(ReadError::kNotFinite, line,
                           name() + " is beyond the range of a float: \"" + Shown(word_) + "\"");
        return false;
      case Number::kNotANumber:
        break;
    }
    failure_ = NonFiniteWord(word_) ? Failure(ReadError::kNotFinite, line,
                                              name() + " is not finite: \"" + Shown(word_) + "\"")
                                    : Failure(ReadError::kNotANumber, line,
                                              name() + " is no number: \"" + Shown(word_) + "\"");
    return false;
  }
  bool Double(double& value, const std::string& name, bool wide = false) {
    return NamedDouble(
        value, [&] { return name; }, wide);
  }
  // The next value as a float, the double rounded to the nearest float.
  template <typename Name>
  bool NamedFloat(float& value, const Name& name) {
    double number = 0.0;
    if (!NamedDouble(number, name)) return false;
    value = static_cast<float>(number);
    return true;
  }
  bool Float(float& value, const std::string& name) {
    return NamedFloat(value, [&] { return name; });
  }
  // The next value as a whole number of at least `least`.
  bool Count(std::int64_t& value, const std::string& name, std::int64_t least) {
    double number = 0.0;
    if (!Double(number, name)) return false;
    if (number != std::floor(number)) {
      return Refuse(ReadError::kInconsistent, name + " " + Shown(word_) + " is not a whole number");
    }
    if (std::fabs(number) > 2147483647.0) {
      return Refuse(ReadError::kInconsistent, name + " " + Shown(word_) + " is beyond 2147483647");
    }
    value = static_cast<std::int64_t>(number);
    if (value < least) {
      return Refuse(value < 0 ? ReadError::kNegativeCount : ReadError::kInconsistent,
                    name + " " + Shown(word_) + (value < 0 ? " is negative" : " is not ") +
                        (value < 0 ? "" : std::to_string(least) + " or more"));
    }
    return true;
  }
  // `count` values into `values`, grown as they arrive, each named by
  // `name` and its number from 1.
  bool Floats(std::vector<float>& values, std::size_t count, const std::string& name) {
    values.clear();
    values.reserve(std::min(count, kFirstReserve));
    for (std::size_t i = 0; i < count; ++i) {
      float value = 0.0f;
      if (!NamedFloat(value, [&] { return name + " " + std::to_string(i + 1); })) return false;
      values.push_back(value);
    }
    return true;
  }

  // Whether `values` more values fit in what is left of a file of known size.
  bool CanHold(std::uint64_t values) const { return values <= scanner_.Remaining(); }

  // Refuses the value just read.
  bool Refuse(ReadError error, std::string reason) {
    failure_ = Failure(error, line_, std::move(reason));
    return false;
  }
  std::int64_t line() const { return line_; }
  const std::string& word() const { return word_; }
  ReadResult& failure() { return failure_; }

 private:
  Lm63Scanner& scanner_;
  std::string word_;
  std::int64_t line_ = 0;
  ReadResult failure_;
};

// Checks that `values` ascend within [lowest, highest].
bool Ascending(NumberReader& in, const std::vector<float>& values, std::string_view name,
               float lowest, float highest, const std::vector<std::int64_t>& lines) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    const auto shown = [&](std::size_t k) {
      std::string text(name);
      text += ' ';
      text += std::to_string(k + 1);
      text += ", ";
      AppendShortestFloat(text, values[k]);
      text += ',';
      return text;
    };
    std::string reason;
    if (values[i] < lowest || values[i] > highest) {
      reason = shown(i) + " is outside " + std::to_string(static_cast<int>(lowest)) + " to " +
               std::to_string(static_cast<int>(highest));
    } else if (i > 0 && !(values[i] > values[i - 1])) {
      reason = shown(i) + " is not above " + shown(i - 1);
      reason.pop_back();
    } else {
      continue;
    }
    in.failure() = Failure(ReadError::kInconsistent, lines[i], std::move(reason));
    return false;
  }
  return true;
}

// The lines of the values NumberReader::Floats read are not kept; angles
// are read here one at a time with theirs.
bool Angles(NumberReader& in, std::vector<float>& values, std::vector<std::int64_t>& lines,
            std::size_t count, const std::string& name) {
  values.clear();
  lines.clear();
  values.reserve(std::min(count, kFirstReserve));
  lines.reserve(std::min(count, kFirstReserve));
  for (std::size_t i = 0; i < count; ++i) {
    float value = 0.0f;
    if (!in.NamedFloat(value, [&] { return name + " " + std::to_string(i + 1); })) return false;
    values.push_back(value);
    lines.push_back(in.line());
  }
  return true;
}

// Looks at what follows the last candela value, which no count calls for
// and which is not read, and says so in a note: published files may end in
// stray text, and a file whose counts fall short of its values would lose
// them unseen. The numbers are counted, not kept, up to the first word that
// is no number, where the look ends.
ReadResult NoteTheRest(Lm63Scanner& scanner, Lm63Details& details) {
  std::string word;
  std::int64_t line = 0;
  std::int64_t first = 0;
  std::uint64_t numbers = 0;
  std::string note;
  while (scanner.TextWord(word, line)) {
    if (first == 0) first = line;
    double value = 0.0;
    if (ParseNumber(word, value) == Number::kNotANumber) {
      note = "what follows is not read: ";
      if (numbers > 0) {
        note += std::to_string(numbers) + (numbers == 1 ? " number, then \"" : " numbers, then \"");
        note += Shown(word) + "\" on line " + std::to_string(line) + ", which is no number";
      } else {
        note += '"' + Shown(word) + "\", which is no number";
      }
      break;
    }
    ++numbers;
  }
  if (note.empty()) {
    if (scanner.ReadError() != 0) {
      ReadResult result =
          Failure(ReadError::kSystem, scanner.EndLine(), SystemErrorText(scanner.ReadError()));
      result.systemError = scanner.ReadError();
      return result;
    }
    if (numbers == 0) return ReadResult();
    note = std::to_string(numbers) + (numbers == 1
                                          ? " more number that no count calls for is not read"
                                          : " more numbers that no count calls for are not read");
  }
  details.notes.push_back("the file goes on after its last candela value: from line " +
                          std::to_string(first) + ", " + note);
  return ReadResult();
}

ReadResult ReadFile(Lm63Scanner& scanner, LuminaireData& record, Lm63Details& details) {
  record = LuminaireData();
  details = Lm63Details();
  std::string text;

  // The first line names the edition; a 1986 file has none, and its first
  // line is label text.
  if (!scanner.Line(text)) {
    return Failure(ReadError::kEndsBefore, scanner.EndLine(),
                   "the file ends before the TILT= line");
  }
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);  // a byte-order mark
  details.edition = EditionOf(text);
  bool label = details.edition == 1986;
  for (;;) {
    if (label) {
      if (text.starts_with("TILT=")) break;
      Lm63Keyword keyword = KeywordOf(text, scanner.LastLine());
      if (keyword.name == "MORE" && !details.keywords.empty()) {
        details.keywords.back().text += '\n';
        details.keywords.back().text += keyword.text;
      } else {
        details.keywords.push_back(std::move(keyword));
      }
    }
    label = true;
    if (!scanner.Line(text)) {
      if (scanner.ReadError() != 0) {
        ReadResult result =
            Failure(ReadError::kSystem, scanner.EndLine(), SystemErrorText(scanner.ReadError()));
        result.systemError = scanner.ReadError();
        return result;
      }
      return Failure(ReadError::kEndsBefore, scanner.EndLine(),
                     "the file ends before the TILT= line");
    }
  }
  details.tiltLine = scanner.LastLine();
  const std::string_view tilt = TiltValue(text);
  NumberReader in(scanner);
  if (tilt == "INCLUDE") {
    details.tiltIncluded = true;
    std::int64_t geometry = 0;
    if (!in.Count(geometry, "the lamp-to-luminaire geometry", kAnyWhole)) return in.failure();
    if (geometry < 1 || geometry > 3) {
      in.Refuse(ReadError::kInconsistent,
                "the lamp-to-luminaire geometry " + Shown(in.word()) + " is not 1, 2 or 3");
      return in.failure();
    }
    details.tiltGeometry = static_cast<std::int32_t>(geometry);
    std::int64_t angles = 0;
    if (!in.Count(angles, "the number of tilt angles", 0)) return in.failure();
    if (!in.CanHold(2 * static_cast<std::uint64_t>(angles))) {
      in.Refuse(ReadError::kTooManyValues, "the number of tilt angles " + Shown(in.word()) +
                                               " asks for more values than the file has");
      return in.failure();
    }
    const auto count = static_cast<std::size_t>(angles);
    if (!in.Floats(details.tiltAngles, count, "tilt angle") ||
        !in.Floats(details.tiltFactors, count, "tilt factor")) {
      return in.failure();
    }
  } else if (tilt != "NONE") {
    std::string storage;
    std::string name(EscapeControls(tilt, storage));
    if (name.empty()) {
      return Failure(ReadError::kTiltFile, details.tiltLine, "TILT= names no tilt data");
    }
    return Failure(ReadError::kTiltFile, details.tiltLine,
                   "the tilt data are in the file \"" + name +
                       "\", which is not read: include them with TILT=INCLUDE");
  }

  // The first header line: lamps, lumens per lamp, multiplier, the two
  // counts of angles, the photometric type, the units and the opening.
  std::int64_t lamps = 0;
  if (!in.Count(lamps, "the number of lamps", 1)) return in.failure();
  const std::int64_t headerLine = in.line();
  details.lampCount = static_cast<std::int32_t>(lamps);
  if (!in.Float(details.lumensPerLamp, "the lumens per lamp")) return in.failure();
  if (details.lumensPerLamp != -1.0f && !(details.lumensPerLamp > 0.0f)) {
    in.Refuse(ReadError::kInconsistent, "the lumens per lamp " + Shown(in.word()) +
                                            " are neither positive nor -1 (absolute photometry)");
    return in.failure();
  }
  double multiplier = 0.0;
  if (!in.Double(multiplier, "the candela multiplier", true)) return in.failure();
  details.multiplier = static_cast<float>(multiplier);
  std::int64_t verticalCount = 0;
  std::int64_t horizontalCount = 0;
  if (!in.Count(verticalCount, "the number of vertical angles", 1)) return in.failure();
  const std::int64_t verticalLine = in.line();
  if (!in.Count(horizontalCount, "the number of horizontal angles", 1)) return in.failure();
  const std::int64_t horizontalLine = in.line();
  std::int64_t type = 0;
  if (!in.Count(type, "the photometric type", kAnyWhole)) return in.failure();
  if (type == 2 || type == 3) {
    in.Refuse(ReadError::kNoEulumdatForm, std::string("photometric type ") +
                                              (type == 2 ? "2 (type B)" : "3 (type A)") +
                                              " has no EULUMDAT form: EULUMDAT holds type C only");
    return in.failure();
  }
  if (type != 1) {
    in.Refuse(ReadError::kInconsistent,
              "the photometric type " + Shown(in.word()) + " is not 1, 2 or 3");
    return in.failure();
  }
  std::int64_t units = 0;
  if (!in.Count(units, "the units type", kAnyWhole)) return in.failure();
  if (units < 1 || units > 2) {
    in.Refuse(ReadError::kInconsistent,
              "the units type " + Shown(in.word()) + " is not 1 (feet) or 2 (metres)");
    return in.failure();
  }
  details.unitsType = static_cast<std::int32_t>(units);
  if (!in.Float(details.width, "the width of the luminous opening") ||
      !in.Float(details.length, "the length of the luminous opening") ||
      !in.Float(details.height, "the height of the luminous opening")) {
    return in.failure();
  }

  // The second: ballast factor, the edition's second number, input watts.
  const char* const second = details.edition <= 1991   ? "the ballast-lamp photometric factor"
                             : details.edition == 2019 ? "the file generation type"
                                                       : "the future-use value";
  if (!in.Float(details.ballastFactor, "the ballast factor") ||
      !in.Float(details.secondFactor, second) || !in.Float(details.inputWatts, "the input watts")) {
    return in.failure();
  }

  // Every value takes a byte; the counts must fit in what is left.
  const auto vertical = static_cast<std::uint64_t>(verticalCount);
  const auto horizontal = static_cast<std::uint64_t>(horizontalCount);
  if (!in.CanHold(vertical)) {
    return Failure(ReadError::kTooManyValues, verticalLine,
                   "the number of vertical angles " + std::to_string(vertical) +
                       " asks for more values than the file has");
  }
  if (!in.CanHold(horizontal)) {
    return Failure(ReadError::kTooManyValues, horizontalLine,
                   "the number of horizontal angles " + std::to_string(horizontal) +
                       " asks for more values than the file has");
  }
  if (!in.CanHold(vertical + horizontal + vertical * horizontal)) {
    return Failure(ReadError::kTooManyValues, horizontalLine,
                   std::to_string(vertical * horizontal) +
                       " candela values ask for more values than the file has");
  }

  Lm63Photometry photometry;
  photometry.tiltLine = details.tiltLine;
  photometry.headerLine = headerLine;
  photometry.absolute = details.lumensPerLamp == -1.0f;
  photometry.multiplier = multiplier;
  photometry.factor = static_cast<double>(details.ballastFactor);
  if (details.edition <= 1991) photometry.factor *= static_cast<double>(details.secondFactor);
  std::vector<std::int64_t> lines;
  if (!Angles(in, photometry.vertical, lines, static_cast<std::size_t>(vertical),
              "vertical angle") ||
      !Ascending(in, photometry.vertical, "vertical angle", 0.0f, 180.0f, lines)) {
    return in.failure();
  }
  if (!Angles(in, photometry.horizontal, lines, static_cast<std::size_t>(horizontal),
              "horizontal angle") ||
      !Ascending(in, photometry.horizontal, "horizontal angle", 0.0f, 360.0f, lines)) {
    return in.failure();
  }
  photometry.anglesLine = lines.front();

  const auto rows = static_cast<std::size_t>(horizontal);
  const auto columns = static_cast<std::size_t>(vertical);
  photometry.candela.reserve(std::min(rows * columns, kFirstReserve));
  photometry.rowLines.reserve(std::min(rows, kFirstReserve));
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t column = 0; column < columns; ++column) {
      double value = 0.0;
      if (!in.NamedDouble(value, [&] {
            return "candela value " + std::to_string(column + 1) + " of horizontal angle " +
                   std::to_string(row + 1);
          })) {
        return in.failure();
      }
      if (column == 0) photometry.rowLines.push_back(in.line());
      photometry.candela.push_back(value);
    }
  }
  if (ReadResult filled = FillRecord(photometry, details, record); !filled) return filled;
  return NoteTheRest(scanner, details);
}

ReadResult Read(Lm63Scanner& scanner, LuminaireData& record, Lm63Details& details) {
  try {
    return ReadFile(scanner, record, details);
  } catch (const std::bad_alloc&) {
    return OutOfMemoryResult(scanner.EndLine());
  }
}

}  // namespace

ReadResult LuminaireData::ParseLm63(std::string_view bytes, Lm63Details& details) noexcept {
  Lm63Scanner scanner(bytes);
  return Read(scanner, *this, details);
}

ReadResult LuminaireData::ParseLm63(std::string_view bytes) noexcept {
  Lm63Details details;
  return ParseLm63(bytes, details);
}

ReadResult LuminaireData::ReadLm63(const ByteSource& source, Lm63Details& details) noexcept {
  if (source.read == nullptr) return ParseLm63({}, details);
  std::unique_ptr<char[]> window;
  try {
    window.reset(new char[kWindowSize]);
  } catch (const std::bad_alloc&) {
    return OutOfMemoryResult(1);
  }
  Lm63Scanner scanner(source, window.get(), kWindowSize);
  return Read(scanner, *this, details);
}

ReadResult LuminaireData::ReadLm63(const ByteSource& source) noexcept {
  Lm63Details details;
  return ReadLm63(source, details);
}

}  // namespace candorix

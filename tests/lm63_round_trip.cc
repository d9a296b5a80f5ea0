// Both directions over whole files:
//   lm63_round_trip [--ies DIR...] [DIR...]
// For each EULUMDAT file (.ldt) in the DIRs that converts, and each lamp set
// and LM-63 edition 2002 and 2019: EULUMDAT -> LM-63 -> EULUMDAT -> LM-63
// gives the same LM-63 bytes the second time (but for the lamp-set line,
// since the EULUMDAT form of one LM-63 file has one lamp set; absolute
// photometry, whose flux the LM-63 file does not hold, gives the same
// angles and candela values within a float's precision instead). For each
// LM-63 file (.ies) in the DIRs after --ies that reads and has an EULUMDAT
// form: LM-63 -> EULUMDAT -> LM-63 keeps every angle and every candela
// value within a float's precision (but for a 360-degree plane that
// differed from the 0-degree one, which the reader notes). Candela values are compared as a small
// parser of this file reads them from the two LM-63 texts, not as the reader does.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/luminaire_data.h"
#include "record_difference.h"
#include "test_support.h"

namespace candorix::test {
namespace {

// The photometry of an LM-63 text as plain numbers: the angles, and each
// candela value times the multiplier and the ballast factor.
struct Photometry {
  std::vector<double> vertical;
  std::vector<double> horizontal;
  std::vector<double> candela;  // horizontal.size() rows of vertical.size()
  std::string error;
};

Photometry Numbers(const std::string& text) {
  Photometry p;
  const std::size_t tilt = text.find("TILT=");
  if (tilt == std::string::npos) {
    p.error = "no TILT=";
    return p;
  }
  const std::size_t lineEnd = text.find('\n', tilt);
  std::string rest = text.substr(lineEnd == std::string::npos ? text.size() : lineEnd + 1);
  std::replace(rest.begin(), rest.end(), ',', ' ');
  std::istringstream in(rest);
  in.imbue(std::locale::classic());
  std::vector<double> values;
  for (std::string word; in >> word;) {
    double value = 0;
    // from_chars takes no plus sign, which LM-63 files may write.
    const char* begin = word.data() + (word.starts_with('+') ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) {
      p.error = "no number: " + word;
      return p;
    }
    values.push_back(value);
  }
  std::size_t at = 0;
  if (text.compare(tilt, 12, "TILT=INCLUDE") == 0) {
    at = 2 + 2 * static_cast<std::size_t>(values.at(1));
  }
  if (values.size() < at + 13) {
    p.error = "too few numbers";
    return p;
  }
  // The ballast factor; in 1986 and 1991 files the ballast-lamp
  // photometric factor too.
  const bool older = !text.starts_with("IESNA:") && !text.starts_with("IES:");
  const double multiplier = values[at + 2] * values[at + 10] * (older ? values[at + 11] : 1.0);
  const auto vertical = static_cast<std::size_t>(values[at + 3]);
  const auto horizontal = static_cast<std::size_t>(values[at + 4]);
  at += 13;
  if (values.size() < at + vertical + horizontal + vertical * horizontal) {
    p.error = "too few values";
    return p;
  }
  p.vertical.assign(values.begin() + static_cast<std::ptrdiff_t>(at),
                    values.begin() + static_cast<std::ptrdiff_t>(at + vertical));
  at += vertical;
  p.horizontal.assign(values.begin() + static_cast<std::ptrdiff_t>(at),
                      values.begin() + static_cast<std::ptrdiff_t>(at + horizontal));
  at += horizontal;
  for (std::size_t i = 0; i < vertical * horizontal; ++i) {
    p.candela.push_back(values[at + i] * multiplier);
  }
  return p;
}

// Within a float's precision: a few units in the last place of a float.
bool Close(double a, double b) {
  const double scale = std::max(std::fabs(a), std::fabs(b));
  return std::fabs(a - b) <= scale * 4.0 * 0x1p-24 || std::fabs(a - b) <= 1e-30;
}

// What differs between the angles and candela values of `first` and those
// of `second` at the same angles; `second` may give more horizontal angles
// (a symmetry written out as the full circle). Every angle of `first` must
// be among `second`'s.
std::string SamePhotometry(const Photometry& first, const Photometry& second,
                           bool closingDropped = false) {
  if (!first.error.empty() || !second.error.empty()) return first.error + second.error;
  if (first.vertical != second.vertical) return "the vertical angles differ";
  const std::size_t columns = first.vertical.size();
  for (std::size_t j = 0; j < first.horizontal.size(); ++j) {
    // A 360-degree plane that differed from the 0-degree one, which the
    // reader notes, is that one.
    if (closingDropped && first.horizontal[j] == 360.0) continue;
    const auto found =
        std::find(second.horizontal.begin(), second.horizontal.end(), first.horizontal[j]);
    if (found == second.horizontal.end()) {
      return "horizontal angle " + std::to_string(first.horizontal[j]) + " is lost";
    }
    const auto k = static_cast<std::size_t>(found - second.horizontal.begin());
    for (std::size_t i = 0; i < columns; ++i) {
      const double a = first.candela[j * columns + i];
      const double b = second.candela[k * columns + i];
      if (!Close(a, b)) {
        return "candela at " + std::to_string(first.horizontal[j]) + ", " +
               std::to_string(first.vertical[i]) + ": " + std::to_string(a) + " / " +
               std::to_string(b);
      }
    }
  }
  return "";
}

// The text without its "[OTHER] Lamp set #" line.
std::string WithoutLampSetLine(std::string text) {
  const std::size_t at = text.find("[OTHER] Lamp set #");
  if (at != std::string::npos) text.erase(at, text.find('\n', at) + 1 - at);
  return text;
}

// LM-63 -> EULUMDAT, the EULUMDAT text read back as the same record.
std::string ThroughEulumdat(const std::string& ies, LuminaireData& record, Lm63Details& details) {
  if (const ReadResult read = record.ParseLm63(ies, details); !read) {
    return "the LM-63 text does not read: " + std::to_string(read.line) + ": " + read.reason;
  }
  if (const ReadResult form = CheckEulumdatForm(details); !form) return form.reason;
  std::string ldt;
  if (!record.FormatEulumdat(ldt)) return "no EULUMDAT form";
  LuminaireData back;
  if (const ReadResult read = back.ParseEulumdat(ldt); !read) {
    return "the EULUMDAT text does not read: " + read.reason;
  }
  if (std::string difference = RecordDifference(back, record); !difference.empty()) {
    return "the EULUMDAT text reads as another record: " + difference;
  }
  return "";
}

std::string FromEulumdat(const std::filesystem::path& input) {
  LuminaireData record;
  if (!record.ParseEulumdat(ReadFile(input.string()))) return "";  // converts not
  std::string problems;
  for (const Lm63Edition edition : {Lm63Edition::k2002, Lm63Edition::k2019}) {
    OutputOptions options;
    options.lm63 = edition;
    for (std::int32_t set = 0; set < record.lampSetCount; ++set) {
      const std::string where = "LM-63-" + std::to_string(static_cast<int>(edition)) +
                                ", lamp set " + std::to_string(set) + ": ";
      std::string first;
      if (!record.FormatIes(first, input.filename().string(), set, options)) continue;
      LuminaireData read;
      Lm63Details details;
      if (std::string why = ThroughEulumdat(first, read, details); !why.empty()) {
        problems += where + why + "\n";
        continue;
      }
      std::string second;
      if (!read.FormatIes(second, input.filename().string(), 0, options)) {
        problems += where + "the record read back does not format\n";
        continue;
      }
      if (record.lampSets[static_cast<std::size_t>(set)].lampCount >= 0) {
        if (WithoutLampSetLine(first) != second) problems += where + "written differently again\n";
      } else if (std::string why = SamePhotometry(Numbers(first), Numbers(second)); !why.empty()) {
        problems += where + why + "\n";
      }
    }
  }
  return problems;
}

std::string FromLm63(const std::filesystem::path& input, int& refused) {
  const std::string ies = ReadFile(input.string());
  LuminaireData record;
  Lm63Details details;
  // Refused by the reader, or tilt factors EULUMDAT cannot hold.
  if (!record.ParseLm63(ies, details) || !CheckEulumdatForm(details)) {
    ++refused;
    return "";
  }
  if (std::string why = ThroughEulumdat(ies, record, details); !why.empty()) return why + "\n";
  const bool closingDropped =
      std::any_of(details.notes.begin(), details.notes.end(), [](const std::string& note) {
        return note.starts_with("the candela values at 360 degrees differ");
      });
  OutputOptions options;
  options.lm63 = Lm63Edition::k2002;
  std::string written;
  if (!record.FormatIes(written, input.filename().string(), 0, options)) return "no LM-63 form\n";
  if (std::string why = SamePhotometry(Numbers(ies), Numbers(written), closingDropped);
      !why.empty()) {
    return why + "\n";
  }
  return "";
}

}  // namespace
}  // namespace candorix::test

int main(int argc, char** argv) {
  using namespace candorix::test;
  std::vector<char*> ldtArguments = {argv[0]};
  std::vector<std::filesystem::path> iesFiles;
  bool ies = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--ies") {
      ies = true;
    } else if (ies) {
      for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
        std::string extension = entry.path().extension().string();
        for (char& c : extension) c = static_cast<char>(c | 0x20);
        if (entry.is_regular_file() && extension == ".ies") iesFiles.push_back(entry.path());
      }
    } else {
      ldtArguments.push_back(argv[i]);
    }
  }
  std::sort(iesFiles.begin(), iesFiles.end());
  int failed = 0;
  int passed = 0;
  int refused = 0;
  for (const auto& file : iesFiles) {
    const std::string problems = FromLm63(file, refused);
    if (problems.empty()) {
      ++passed;
    } else {
      ++failed;
      std::cout << file.string() << ":\n" << problems;
    }
  }
  if (!iesFiles.empty()) {
    std::cout << "LM-63: " << passed << " passed (" << refused << " refused), " << failed
              << " failed\n";
  }
  const int status =
      CompareEveryInput(static_cast<int>(ldtArguments.size()), ldtArguments.data(), FromEulumdat);
  return failed == 0 ? status : 1;
}

// LuminaireData::FormatEulumdat: the record as an EULUMDAT file, one value
// per line in the format's order, that the EULUMDAT reader reads back as
// the same record.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "candorix/luminaire_data.h"
#include "input_kind.h"
#include "number_conversion.h"
#include "number_format.h"
#include "output_path.h"
#include "record_rules.h"
#include "shortest_real.h"
#include "text_output.h"
#include "write_eulumdat.h"

namespace candorix {
namespace {

constexpr std::size_t kFieldLength = 79;  // the longest text the reader gives a field

// Whether the reader gives `text` back from a line of its own: one line
// (no LF; no NUL or 0x1A, which end a line's text or the file), at most
// kFieldLength characters.
bool WritableText(std::string_view text) {
  return text.size() <= kFieldLength &&
         text.find_first_of(std::string_view("\n\0\x1a", 3)) == std::string_view::npos;
}

// The text as the file has it: each control byte but TAB as a space, so
// that no text adds or breaks a line for a reader that ends one at a CR.
std::string_view Shown(std::string_view text, std::string& buffer) {
  const auto control = [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
  };
  if (std::none_of(text.begin(), text.end(), control)) return text;
  buffer.assign(text);
  std::replace_if(buffer.begin(), buffer.end(), control, ' ');
  return buffer;
}

// Appends the text fields' lines as the file has them, and the lines
// between them, until `out` holds `size` bytes or every text.
void AppendHead(const LuminaireData& r, std::string& out, std::size_t size) {
  std::string shown;
  const auto line = [&out, &shown](std::string_view text) {
    out += Shown(text, shown);
    out += "\r\n";
  };
  // Lines 1 to 26 and the lamp sets, the numbers as any: a number line is
  // never what makes a file look like another kind.
  line(r.companyId);
  for (int i = 0; i < 6; ++i) line("0");
  for (const std::string* text :
       {&r.reportNumber, &r.luminaireName, &r.luminaireNumber, &r.fileName, &r.dateUser}) {
    line(*text);
  }
  for (int i = 0; i < 14; ++i) line("0");
  for (const LampSet& lamps : r.lampSets) {
    if (out.size() >= size) break;
    line("0");
    line(lamps.lampType);
    line("0");
    line(lamps.colourAppearanceText);
    line(lamps.colourRenderingText);
    line("0");
  }
}

}  // namespace

bool EulumdatWritable(const LuminaireData& r) {
  // The reader takes a byte-order mark at the start of the file for none.
  if (!ConsistentRecord(r) || r.companyId.starts_with("\xEF\xBB\xBF")) return false;
  for (const std::string* text : {&r.companyId, &r.reportNumber, &r.luminaireName,
                                  &r.luminaireNumber, &r.fileName, &r.dateUser}) {
    if (!WritableText(*text)) return false;
  }
  for (const LampSet& lamps : r.lampSets) {
    // The reader takes a lamp type after its blanks.
    if (!WritableText(lamps.lampType) || lamps.lampType.starts_with(' ') ||
        lamps.lampType.starts_with('\t')) {
      return false;
    }
    if (std::isnan(lamps.colourAppearance) || std::isnan(lamps.colourRendering)) return false;
  }
  for (const float value :
       {r.cPlaneStep, r.gammaStep, r.downwardFluxFraction, r.lightOutputRatio, r.tilt}) {
    if (std::isnan(value)) return false;
  }
  if (std::any_of(r.directRatios.begin(), r.directRatios.end(),
                  [](float value) { return std::isnan(value); })) {
    return false;
  }
  // The EULUMDAT reader refuses a file whose first bytes look like another
  // kind (a company called "IESNA...", a text "TILT=..."): such a record
  // has no EULUMDAT form it would read back from.
  std::string head;
  AppendHead(r, head, kInputHeadSize);
  return DetectInputKind(std::string_view(head).substr(0, kInputHeadSize)) == InputKind::kEulumdat;
}

namespace {

class Lines {
 public:
  explicit Lines(TextOutput& file) : file_(file) {}
  void Text(std::string_view text) { file_.WriteLine(Shown(text, shown_)); }
  void Integer(std::int64_t value) {
    line_.clear();
    AppendInteger(line_, value);
    file_.WriteLine(line_);
  }
  void Real(float value) {
    line_.clear();
    AppendShortestFloat(line_, value);
    file_.WriteLine(line_);
  }
  // The line as the file had it ("3000K"), where it is one and reads as
  // the number; else the number.
  void RealAsText(float value, const std::string& text) {
    const std::string_view shown = Shown(text, shown_);
    if (WritableText(text) && FloatBits(ParseReal(shown)) == FloatBits(value)) {
      file_.WriteLine(shown);
    } else {
      Real(value);
    }
  }
  void Reals(const float* values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Real(values[i]);
  }

 private:
  TextOutput& file_;
  std::string line_;
  std::string shown_;
};

void Format(const LuminaireData& r, TextOutput& file) {
  Lines out(file);
  out.Text(r.companyId);         // line 1
  out.Integer(r.typeIndicator);  // line 2
  out.Integer(r.symmetry);       // line 3
  out.Integer(r.cPlaneCount);    // line 4: Mc
  out.Real(r.cPlaneStep);        // line 5
  out.Integer(r.gammaCount);     // line 6: Ng
  out.Real(r.gammaStep);         // line 7
  out.Text(r.reportNumber);      // lines 8 to 12
  out.Text(r.luminaireName);
  out.Text(r.luminaireNumber);
  out.Text(r.fileName);
  out.Text(r.dateUser);
  out.Integer(r.luminaireLength);  // lines 13 to 15
  out.Integer(r.luminaireWidth);
  out.Integer(r.luminaireHeight);
  out.Integer(r.areaLength);  // lines 16 to 21
  out.Integer(r.areaWidth);
  out.Integer(r.areaHeightC0);
  out.Integer(r.areaHeightC90);
  out.Integer(r.areaHeightC180);
  out.Integer(r.areaHeightC270);
  out.Real(r.downwardFluxFraction);  // lines 22 to 25
  out.Real(r.lightOutputRatio);
  out.Real(r.intensityFactor);
  out.Real(r.tilt);
  out.Integer(r.lampSetCount);  // line 26: n
  for (const LampSet& lamps : r.lampSets) {
    out.Integer(lamps.lampCount);
    out.Text(lamps.lampType);
    out.Real(lamps.totalFlux);
    out.RealAsText(lamps.colourAppearance, lamps.colourAppearanceText);
    out.RealAsText(lamps.colourRendering, lamps.colourRenderingText);
    out.Real(lamps.wattage);
  }
  out.Reals(r.directRatios.data(), r.directRatios.size());
  out.Reals(r.cAngles.data(), r.cAngles.size());
  out.Reals(r.gammaAngles.data(), r.gammaAngles.size());
  out.Reals(r.intensities.data(), r.intensities.size());
}

// About the size of the file, so that the text rarely needs to move.
std::size_t EstimatedSize(const LuminaireData& r) {
  constexpr std::size_t kHeader = 1024;
  constexpr std::size_t kPerValue = 8;
  return kHeader + kPerValue * (r.cAngles.size() + r.gammaAngles.size() + r.intensities.size());
}

}  // namespace

ReadResult CheckEulumdatConversion(const LuminaireData& record, const Lm63Details& details) {
  ReadResult result = CheckEulumdatForm(details);
  if (result && !EulumdatWritable(record)) {
    result.error = ReadError::kNoEulumdatForm;
    result.reason = "a text of the file would make its EULUMDAT form read as another kind of file";
  }
  return result;
}

std::string EulumdatOutputPath(std::string_view inputPath) {
  const PathParts parts = SplitPath(inputPath);
  std::string path(parts.drive);
  path.append(parts.directory).append(parts.baseName).append(".ldt");
  return path;
}

bool LuminaireData::FormatEulumdat(std::string& out) const noexcept {
  if (!EulumdatWritable(*this)) return false;
  return FormatGuarded(out, EstimatedSize(*this),
                       [this](TextOutput& file) { Format(*this, file); });
}

bool LuminaireData::FormatEulumdat(const ByteSink& sink) const noexcept {
  if (sink.write == nullptr || !EulumdatWritable(*this)) return false;
  return FormatGuarded(sink, EstimatedSize(*this),
                       [this](TextOutput& file) { Format(*this, file); });
}

}  // namespace candorix

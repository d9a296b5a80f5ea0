// The rows of the LM-63 editions' table, and what their functions compute.
#include "lm63_editions.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <limits>

#include "number_format.h"
#include "number_lines.h"
#include "real_chars.h"
#include "wrapped_output.h"

namespace candorix {
namespace {

constexpr int kKeywordWidth = 82;  // LM-63-1995: keyword lines of at most 80 characters

// ---- LM-63-1995 ----

constexpr std::array<KeywordLine, 8> kKeywords1995 = {{
    {"[TEST]\t\t", KeywordText::kReportNumber},
    {"[MANUFAC]\t", KeywordText::kCompanyId},
    {"[LUMCAT]\t", KeywordText::kLuminaireNumber},
    {"[LUMINAIRE]\t", KeywordText::kLuminaireName},
    {"[LAMP]\t\t", KeywordText::kLampType},
    {"[DATE]\t\t", KeywordText::kDateUser},
    {"[OTHER]\t\t", KeywordText::kSourcePath, "EULUMDAT file: "},
    {"[OTHER]\t\t", KeywordText::kLampSetIndex, "Lamp set #"},
}};

void WrappedKeywordLine(TextOutput& file, std::string_view line, std::size_t) {
  WriteWrapped(file, line, kKeywordWidth);
}

// The relative photometry of the file, with the lumens per lamp and the
// multiplier in exactly this grouping. A lamp set without lamps is written
// as one lamp that gives the set's whole flux, so that the counts stay
// finite and the multiplier still turns the intensities into candela. The
// opening's width is the area's length, its length the area's width.
Counts Counts1995(const LuminaireData& r, const LampSet& lamps) {
  Counts counts;
  counts.lamps = lamps.lampCount == 0 ? 1 : lamps.lampCount;
  const auto lampCount = static_cast<double>(counts.lamps);
  counts.lumensPerLamp = Stated(lamps.totalFlux) / lampCount;
  counts.multiplier = Stated(r.intensityFactor) * lampCount * counts.lumensPerLamp * 0.001;
  counts.width = static_cast<double>(r.areaLength) * 0.001;
  counts.length = static_cast<double>(r.areaWidth) * 0.001;
  return counts;
}

void AppendOneDecimalOf(std::string& line, double value) { AppendFixed(line, value, 1); }
void AppendTwoDecimals(std::string& line, double value) { AppendFixed(line, value, 2); }

// Whether the number written from `start` of `line` on is within `share` of
// `value`. The text is a plain decimal (a minus sign aside), which
// ParseDouble reads exactly.
bool Within(const std::string& line, std::size_t start, double value, double share) {
  std::string_view text(line.data() + start, line.size() - start);
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  double written = 0.0;
  if (!ParseDouble(text, written)) return false;  // never for a finite text
  if (negative) written = -written;
  return std::fabs(written - value) <= share * std::fabs(value);
}

// The multiplier with three decimals where they are within 0.05 % of it
// (every published file), else with the fewest decimals that are within
// 0.005 %, so that a small flux is neither written as 0.000 nor misstated
// (0.4 lm gives 0.0004, 12.3 lm 0.0123, not 0.012). Enough decimals always
// come: five significant digits are within 0.005 %.
void AppendMultiplier1995(std::string& line, double multiplier) {
  const std::size_t start = line.size();
  AppendFixed(line, multiplier, 3);
  if (Within(line, start, multiplier, 5e-4)) return;
  for (int decimals = 4; decimals < kMaxFixedDecimals; ++decimals) {
    line.resize(start);
    AppendFixed(line, multiplier, decimals);
    if (Within(line, start, multiplier, 5e-5)) return;
  }
}

void AppendFutureUse(std::string& line, const OutputOptions&) { line += '1'; }

// ---- LM-63-2002 and -2019 ----

constexpr std::array<KeywordLine, 9> kKeywords2002 = {{
    {"[TEST] ", KeywordText::kReportNumber},
    {"[TESTLAB] ", KeywordText::kNothing},
    {"[ISSUEDATE] ", KeywordText::kDateUser},
    {"[MANUFAC] ", KeywordText::kCompanyId},
    {"[LUMCAT] ", KeywordText::kLuminaireNumber},
    {"[LUMINAIRE] ", KeywordText::kLuminaireName},
    {"[LAMP] ", KeywordText::kLampType},
    {"[OTHER] ", KeywordText::kSourcePath, "EULUMDAT file: "},
    {"[OTHER] ", KeywordText::kLampSetIndex, "Lamp set #"},
}};

constexpr std::array<KeywordLine, 9> kKeywords2019 = {{
    {"[TEST] ", KeywordText::kReportNumber},
    {"[TESTLAB] ", KeywordText::kNothing},
    {"[ISSUEDATE] ", KeywordText::kDateUser},
    {"[MANUFAC] ", KeywordText::kCompanyId},
    {"[LUMCAT] ", KeywordText::kLuminaireNumber},
    {"[LUMINAIRE] ", KeywordText::kLuminaireName},
    {"[LAMP] ", KeywordText::kLampType},
    {"[FILEGENINFO] ", KeywordText::kSourcePath, "Converted from the EULUMDAT file "},
    {"[OTHER] ", KeywordText::kLampSetIndex, "Lamp set #"},
}};

void ContinuedKeywordLine(TextOutput& file, std::string_view line, std::size_t keywordLength) {
  WriteContinued(file, line.substr(0, keywordLength), line.substr(keywordLength), kLongKeywordLine);
}

// The photometry as the EULUMDAT file gives it: relative, or absolute where
// the number of lamps is negative (then lumens per lamp -1 and that many
// lamps). Either way value × multiplier is candela: the multiplier is the
// conversion factor times the flux in kilolumen, the product of the two
// floats exact in a double and rounded once by the division. A circular
// area (width 0) is a circle of its length's diameter, as width and length
// both minus the diameter; otherwise width and length are the area's.
Counts CountsAsStated(const LuminaireData& r, const LampSet& lamps) {
  Counts counts;
  counts.multiplier = Stated(r.intensityFactor) * Stated(lamps.totalFlux) / 1000.0;
  if (lamps.lampCount < 0) {
    counts.lamps = -static_cast<std::int64_t>(lamps.lampCount);
    counts.lumensPerLamp = -1.0;
  } else {
    counts.lamps = lamps.lampCount == 0 ? 1 : lamps.lampCount;
    counts.lumensPerLamp = Stated(lamps.totalFlux) / static_cast<double>(counts.lamps);
  }
  if (r.areaWidth == 0 && r.areaLength > 0) {
    counts.width = counts.length = -static_cast<double>(r.areaLength) / 1000.0;
  } else {
    counts.width = static_cast<double>(r.areaWidth) / 1000.0;
    counts.length = static_cast<double>(r.areaLength) / 1000.0;
  }
  return counts;
}

// A value worked out from floats, as the shortest text of the float nearest
// to it; where that float would be 0, subnormal or beyond the range (a
// product of extreme values), as the shortest text of the double, so that
// no value is lost.
void AppendWorkedOut(std::string& line, double value) {
  const double magnitude = std::fabs(value);
  if (value == 0.0 || (magnitude >= FLT_MIN && magnitude <= FLT_MAX)) {
    AppendShortest(line, static_cast<float>(value));
  } else {
    AppendShortestDouble(line, value);
  }
}

void AppendFileGenerationType(std::string& line, const OutputOptions& options) {
  AppendFixed(line, options.fileGenerationType, 5);
}

constexpr EditionLayout k1995 = {
    "IESNA:LM-63-1995",  kKeywords1995,
    WrappedKeywordLine,  Counts1995,
    AppendOneDecimalOf,  AppendMultiplier1995,
    AppendTwoDecimals,   AppendOneDecimal,
    WriteOneDecimalLine, "1.0",
    AppendFutureUse,
};

constexpr EditionLayout k2002 = {
    "IESNA:LM-63-2002",   kKeywords2002,
    ContinuedKeywordLine, CountsAsStated,
    AppendWorkedOut,      AppendWorkedOut,
    AppendShortestDouble, AppendShortest,
    WriteShortestLine,    "1",
    AppendFutureUse,
};

constexpr EditionLayout k2019 = {
    "IES:LM-63-2019",         kKeywords2019,
    ContinuedKeywordLine,     CountsAsStated,
    AppendWorkedOut,          AppendWorkedOut,
    AppendShortestDouble,     AppendShortest,
    WriteShortestLine,        "1",
    AppendFileGenerationType,
};

}  // namespace

const EditionLayout* LayoutOf(Lm63Edition edition) {
  switch (edition) {
    case Lm63Edition::k1995:
      return &k1995;
    case Lm63Edition::k2002:
      return &k2002;
    case Lm63Edition::k2019:
      return &k2019;
  }
  return nullptr;
}

bool ValidOptions(const OutputOptions& options) {
  // Only values near 1 can pass, and their text fits the string's own room.
  if (LayoutOf(options.lm63) == nullptr || !(options.fileGenerationType > 0.5) ||
      !(options.fileGenerationType < 2.0)) {
    return false;
  }
  std::string text;
  AppendFixed(text, options.fileGenerationType, 5);
  return text.size() == 7 && text.starts_with("1.") &&
         text.find_first_not_of("01", 2) == std::string::npos;
}

double Stated(float value) {
  if (!std::isinf(value)) return value;
  return std::copysign(static_cast<double>(std::numeric_limits<float>::max()), value);
}

}  // namespace candorix

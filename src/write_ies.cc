// LuminaireData::FormatIes: one lamp set as an LM-63 file of the edition
// the options name, after that edition's row of the table in lm63_editions.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/luminaire_data.h"
#include "escaped_text.h"
#include "lm63_editions.h"
#include "number_format.h"
#include "number_lines.h"
#include "record_rules.h"
#include "text_output.h"
#include "wrapped_output.h"

namespace candorix {
namespace {

// The text a keyword line of the layout holds.
std::string_view KeywordTextOf(const LuminaireData& r, const LampSet& lamps, KeywordText text,
                               std::string_view shownSource, std::string_view lampSetNumber) {
  switch (text) {
    case KeywordText::kReportNumber:
      return r.reportNumber;
    case KeywordText::kCompanyId:
      return r.companyId;
    case KeywordText::kLuminaireNumber:
      return r.luminaireNumber;
    case KeywordText::kLuminaireName:
      return r.luminaireName;
    case KeywordText::kLampType:
      return lamps.lampType;
    case KeywordText::kDateUser:
      return r.dateUser;
    case KeywordText::kNothing:
      return {};
    case KeywordText::kSourcePath:
      return shownSource;
    case KeywordText::kLampSetIndex:
      return lampSetNumber;
  }
  return {};
}

// The LM-63 file of lamp set `lampSetIndex` of a consistent record, in the
// layout of one edition.
void Format(const LuminaireData& r, TextOutput& file, std::string_view sourcePath,
            std::int32_t lampSetIndex, const EditionLayout& layout, const OutputOptions& options) {
  const LampSet& lamps = r.lampSets[static_cast<std::size_t>(lampSetIndex)];

  file.WriteLine(layout.firstLine);
  std::string escapedSource;
  const std::string_view shownSource = EscapeControls(sourcePath, escapedSource);
  std::string lampSetNumber;
  AppendInteger(lampSetNumber, lampSetIndex);
  std::string line;
  for (const KeywordLine& keyword : layout.keywords) {
    // Only a file with several lamp sets names its lamp set.
    if (keyword.text == KeywordText::kLampSetIndex && r.lampSetCount <= 1) continue;
    line.assign(keyword.keyword);
    line.append(keyword.lead);
    line.append(KeywordTextOf(r, lamps, keyword.text, shownSource, lampSetNumber));
    layout.keywordLine(file, line, keyword.keyword.size());
  }
  file.WriteLine("TILT=NONE");

  // A file without symmetry closes the circle with a copy of plane 0 at 360
  // degrees; symmetry 3 is written as the full circle too.
  const bool fullCircle = r.symmetry == 0 || r.symmetry == 3;
  const std::size_t planes =
      static_cast<std::size_t>(r.symmetry == 3 ? r.cPlaneCount : r.storedPlaneCount);
  const auto gammas = static_cast<std::size_t>(r.gammaCount);

  const Counts counts = layout.counts(r, lamps);
  line.clear();
  AppendInteger(line, counts.lamps);
  line += ' ';
  layout.appendLumens(line, counts.lumensPerLamp);
  line += ' ';
  layout.appendMultiplier(line, counts.multiplier);
  line += ' ';
  AppendInteger(line, r.gammaCount);
  line += ' ';
  AppendInteger(line, static_cast<std::int64_t>(planes) + (fullCircle ? 1 : 0));
  line += " 1 2 ";  // type C, metres
  layout.appendMetres(line, counts.width);
  line += ' ';
  layout.appendMetres(line, counts.length);
  line += ' ';
  layout.appendMetres(line, counts.height);
  // Cut like the lines of numbers, so that no line exceeds 130 characters;
  // only values near the float range make this line that long.
  WriteWrapped(file, line, static_cast<int>(kNumberLineLimit) + 2);

  // Ballast factor, the edition's second number, input watts.
  line.assign(layout.ballastFactor);
  line += ' ';
  layout.appendSecondFactor(line, options);
  line += ' ';
  layout.appendValue(line, lamps.wattage);
  file.WriteLine(line);

  std::string closing;
  if (fullCircle) {
    closing = " ";
    layout.appendValue(closing, 360.0f);
  }
  layout.numberLine(file, r.gammaAngles.data(), gammas, {});
  layout.numberLine(file, r.cAngles.data(), planes, closing);
  // Each plane's row as the full circle gives it (the first stored planes
  // are their own rows).
  const auto row = [&](std::size_t plane) {
    const std::int32_t stored = r.PlaneRow(static_cast<std::int32_t>(plane));
    return r.intensities.data() + static_cast<std::size_t>(stored) * gammas;
  };
  for (std::size_t plane = 0; plane < planes; ++plane) {
    layout.numberLine(file, row(plane), gammas, {});
  }
  if (fullCircle) layout.numberLine(file, row(0), gammas, {});
}

// About the size of the file, so that the text rarely needs to move.
std::size_t EstimatedSize(const LuminaireData& r) {
  constexpr std::size_t kHeader = 1024;
  constexpr std::size_t kPerValue = 8;
  const std::size_t rows = r.symmetry == 3 ? 2 : 1;  // symmetry 3 writes each row twice
  return kHeader +
         kPerValue * (r.cAngles.size() + 2 * r.gammaAngles.size() + rows * r.intensities.size());
}

// Whether any of `values` is NaN, in one pass without a branch per value: a
// NaN's magnitude bits exceed the infinity's, 0x7F800000, so adding 0x7FFFFF
// to them sets bit 31, and the sums are ORed (which vectorises).
bool AnyNaN(const std::vector<float>& values) {
  std::uint32_t over = 0;
  for (const float value : values) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    over |= (bits & 0x7FFFFFFFu) + 0x007FFFFFu;
  }
  return (over >> 31) != 0;
}

}  // namespace

bool ConsistentRecord(const LuminaireData& r) {
  // The counts the reader accepts, and its rules for the symmetry and the
  // C-planes.
  if (r.cPlaneCount < 0 || r.gammaCount < 0 || r.lampSetCount < 0 ||
      BrokenPlaneRule(r.symmetry, r.cPlaneCount) != PlaneRule::kNone) {
    return false;
  }
  const std::int32_t stored = StoredPlanes(r.symmetry, r.cPlaneCount);
  if (r.storedPlaneCount != stored) return false;
  if (r.lampSets.size() != static_cast<std::size_t>(r.lampSetCount) ||
      r.cAngles.size() != static_cast<std::size_t>(r.cPlaneCount) ||
      r.gammaAngles.size() != static_cast<std::size_t>(r.gammaCount) ||
      r.intensities.size() !=
          static_cast<std::uint64_t>(stored) * static_cast<std::uint64_t>(r.gammaCount)) {
    return false;
  }
  // NaN, which no EULUMDAT text reads as, has no LM-63 form.
  for (const LampSet& lamps : r.lampSets) {
    if (std::isnan(lamps.totalFlux) || std::isnan(lamps.wattage)) return false;
  }
  return !std::isnan(r.intensityFactor) && !AnyNaN(r.cAngles) && !AnyNaN(r.gammaAngles) &&
         !AnyNaN(r.intensities);
}

bool LuminaireData::FormatIes(std::string& out, std::string_view sourcePath,
                              std::int32_t lampSetIndex) const noexcept {
  return FormatIes(out, sourcePath, lampSetIndex, OutputOptions{});
}

bool LuminaireData::FormatIes(const ByteSink& sink, std::string_view sourcePath,
                              std::int32_t lampSetIndex) const noexcept {
  return FormatIes(sink, sourcePath, lampSetIndex, OutputOptions{});
}

bool LuminaireData::FormatIes(std::string& out, std::string_view sourcePath,
                              std::int32_t lampSetIndex,
                              const OutputOptions& options) const noexcept {
  if (lampSetIndex < 0 || lampSetIndex >= lampSetCount || !ValidOptions(options) ||
      !ConsistentRecord(*this)) {
    return false;
  }
  return FormatGuarded(out, EstimatedSize(*this), [&](TextOutput& file) {
    Format(*this, file, sourcePath, lampSetIndex, *LayoutOf(options.lm63), options);
  });
}

bool LuminaireData::FormatIes(const ByteSink& sink, std::string_view sourcePath,
                              std::int32_t lampSetIndex,
                              const OutputOptions& options) const noexcept {
  if (sink.write == nullptr || lampSetIndex < 0 || lampSetIndex >= lampSetCount ||
      !ValidOptions(options) || !ConsistentRecord(*this)) {
    return false;
  }
  return FormatGuarded(sink, EstimatedSize(*this), [&](TextOutput& file) {
    Format(*this, file, sourcePath, lampSetIndex, *LayoutOf(options.lm63), options);
  });
}

}  // namespace candorix

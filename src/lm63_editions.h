// What each edition of LM-63 writes, as one table: the LM-63-1995 layout and
// the LM-63-2002 and -2019 ones side by side. The writer (write_ies.cc)
// follows a row of it and holds no rule of its own about an edition.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "candorix/luminaire_data.h"
#include "candorix/output_options.h"
#include "text_output.h"

namespace candorix {

// What the text of a keyword line is.
enum class KeywordText : std::uint8_t {
  kReportNumber,     // line 8
  kCompanyId,        // line 1
  kLuminaireNumber,  // line 10
  kLuminaireName,    // line 9
  kLampType,         // the lamp set's
  kDateUser,         // line 12
  kNothing,          // no EULUMDAT field gives it ([TESTLAB])
  kSourcePath,       // the EULUMDAT file's name, control characters escaped
  kLampSetIndex,     // only in a file with several lamp sets
};

struct KeywordLine {
  std::string_view keyword;  // with what separates it from its text
  KeywordText text;
  std::string_view lead = {};  // words in front of the text
};

// The first numeric line's values of one lamp set, before their spelling.
struct Counts {
  std::int64_t lamps = 0;
  double lumensPerLamp = 0.0;
  double multiplier = 0.0;
  double width = 0.0;  // of the luminous opening, metres
  double length = 0.0;
  double height = 0.0;
};

struct EditionLayout {
  std::string_view firstLine;
  std::span<const KeywordLine> keywords;
  // Writes one keyword line, whose first `keywordLength` characters are the
  // keyword and what separates it from its text.
  void (*keywordLine)(TextOutput& file, std::string_view line, std::size_t keywordLength);
  // The counts of a lamp set, with the lamps, the flux and the opening as
  // the edition states them.
  Counts (*counts)(const LuminaireData& record, const LampSet& lamps);
  // The spelling of the counts' lumens and multiplier, of lengths in
  // metres, and of every value the file holds as a float.
  void (*appendLumens)(std::string& line, double value);
  void (*appendMultiplier)(std::string& line, double value);
  void (*appendMetres)(std::string& line, double value);
  void (*appendValue)(std::string& line, float value);
  // A line of angles or intensities, `closing` after the last value.
  void (*numberLine)(TextOutput& file, const float* values, std::size_t count,
                     std::string_view closing);
  std::string_view ballastFactor;  // the first number of the second line
  // The second number of the second line: 1, or the file generation type.
  void (*appendSecondFactor)(std::string& line, const OutputOptions& options);
};

// The row of `edition`; null for a value that names no edition.
const EditionLayout* LayoutOf(Lm63Edition edition);

// Whether the writers take `options`: an edition they know, and a file
// generation type of "1." and five decimals each 0 or 1.
bool ValidOptions(const OutputOptions& options);

// A float as the file states it: an infinity (a magnitude beyond the float
// range) as the largest float of its sign.
double Stated(float value);

}  // namespace candorix

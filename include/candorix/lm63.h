/**
 * @file
 * @brief What an LM-63 file says beyond the record, and telling the two
 * input formats apart.
 *
 * LuminaireData::ParseLm63() fills the same record an EULUMDAT file fills;
 * what EULUMDAT has no place for (the edition, the keywords as written, the
 * tilt data, the numbers of the two header lines as written) goes into an
 * Lm63Details beside it.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/export.h"
#include "candorix/read_result.h"
#include "candorix/version.h"

namespace candorix {
inline namespace v1 {

/** @brief One label line of an LM-63 file, with the [MORE] lines that continue it. */
struct Lm63Keyword {
  /**
   * @brief The keyword between the brackets, such as "LUMINAIRE"; empty for
   * a label line that is no keyword (every label line of a 1986 file).
   */
  std::string name;
  /** @brief The text after the keyword and its blanks; [MORE] lines joined by an LF. */
  std::string text;
  std::int64_t line = 0;  ///< The physical line (1-based) the keyword is on.
};

/** @brief What an LM-63 file says that the record has no place for. */
struct Lm63Details {
  /** @brief The edition, by its first line: 1986 (none), 1991, 1995, 2002 or 2019. */
  std::int32_t edition = 0;
  std::vector<Lm63Keyword> keywords;  ///< The label lines in file order.
  std::int64_t tiltLine = 0;          ///< The physical line of `TILT=`.
  bool tiltIncluded = false;          ///< `TILT=INCLUDE` (else `TILT=NONE`).
  std::int32_t tiltGeometry = 0;   ///< With `TILT=INCLUDE`: the lamp-to-luminaire geometry, 1 to 3.
  std::vector<float> tiltAngles;   ///< With `TILT=INCLUDE`: the tilt angles, degrees.
  std::vector<float> tiltFactors;  ///< With `TILT=INCLUDE`: one factor per tilt angle.
  std::int32_t lampCount = 0;      ///< The number of lamps as written.
  float lumensPerLamp = 0.0f;      ///< As written; -1 for absolute photometry.
  float multiplier = 0.0f;         ///< The candela multiplier as written.
  std::int32_t unitsType = 0;      ///< 1 feet, 2 metres.
  float width = 0.0f;              ///< The luminous opening's width as written.
  float length = 0.0f;             ///< The luminous opening's length as written.
  float height = 0.0f;             ///< The luminous opening's height as written.
  float ballastFactor = 0.0f;      ///< The ballast factor as written.
  /**
   * @brief The second number of the ballast line: the ballast-lamp
   * photometric factor (1986, 1991), "future use" (1995, 2002) or the file
   * generation type (2019).
   */
  float secondFactor = 0.0f;
  float inputWatts = 0.0f;  ///< The input watts as written.
  /**
   * @brief What the record does not hold as the file has it: a keyword text
   * cut to the field's length, a flux computed from the distribution.
   */
  std::vector<std::string> notes;
};

/** @brief The two formats an input may be in. */
enum class InputFormat : std::int32_t {
  kEulumdat = 0,  ///< EULUMDAT (.ldt).
  kLm63 = 1,      ///< IESNA LM-63 (.ies), any edition.
};

/**
 * @brief Which format a file is in, by its content, not its name.
 *
 * LM-63 when its first 4096 bytes (after a UTF-8 byte-order mark) begin
 * with "IESNA" or "IES:", or hold a line that begins with "TILT=", as
 * every LM-63 file has before its numbers: the rule by which the EULUMDAT
 * reader refuses an LM-63 file (ReadError::kLm63File). Everything else is
 * taken as EULUMDAT, whose reader then says what else it may be.
 * @param head The file's first bytes (4096 are enough) or all of it.
 * @return InputFormat::kLm63 or InputFormat::kEulumdat.
 */
CANDORIX_API InputFormat DetectInputFormat(std::string_view head) noexcept;

/**
 * @brief Whether the EULUMDAT form of an LM-63 file keeps all it says about
 * the light: EULUMDAT has no tilt factors, so `TILT=INCLUDE` data convert
 * only when every factor is 1.
 * @param details What LuminaireData::ParseLm63() or ReadLm63() gave.
 * @return Success, or ReadError::kNoEulumdatForm at the `TILT=` line with
 *   the first factor that is not 1.
 */
CANDORIX_API ReadResult CheckEulumdatForm(const Lm63Details& details);

}  // namespace v1
}  // namespace candorix

// What LuminaireData::FormatEulumdat asks of a record, for callers that
// must tell a record it refuses from a write that failed.
#pragma once

#include <string>
#include <string_view>

#include "candorix/luminaire_data.h"

namespace candorix {

// Whether FormatEulumdat writes the record: its arrays match its counts, it
// holds no NaN, its texts are single lines (no LF, NUL or 0x1A) of at most
// 79 characters (each other control byte but TAB is written as a space),
// and none makes the file look like another kind to it.
bool EulumdatWritable(const LuminaireData& record);

// Whether the EULUMDAT file of an LM-63 file's record keeps what the file
// says about the light (CheckEulumdatForm) and can be written: success, or
// ReadError::kNoEulumdatForm with the reason.
ReadResult CheckEulumdatConversion(const LuminaireData& record, const Lm63Details& details);

// The name of the EULUMDAT file an LM-63 file at `inputPath` converts to:
// its drive, directory and base name with the extension "ldt".
std::string EulumdatOutputPath(std::string_view inputPath);

}  // namespace candorix

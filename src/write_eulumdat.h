// What LuminaireData::FormatEulumdat asks of a record, for callers that
// must tell a record it refuses from a write that failed.
#pragma once

#include "candorix/luminaire_data.h"

namespace candorix {

// Whether FormatEulumdat writes the record: its arrays match its counts, it
// holds no NaN, its texts are single lines of at most 79 characters that
// the EULUMDAT reader gives back, and none makes the file look like another
// kind to it.
bool EulumdatWritable(const LuminaireData& record);

}  // namespace candorix

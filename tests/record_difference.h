// Comparing two records field by field, floats by bit pattern, for tests
// that check a record survives a round trip.
#pragma once

#include <string>

#include "candorix/luminaire_data.h"

namespace candorix::test {

// The first field in which the records differ ("cAngles[3]: 15 / 15.000001"),
// or "" when every field holds the same value.
std::string RecordDifference(const LuminaireData& a, const LuminaireData& b);

}  // namespace candorix::test

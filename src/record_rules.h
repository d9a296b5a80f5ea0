// Rules the reader enforces and the writer relies on.
#pragma once

#include <cstdint>

#include "candorix/luminaire_data.h"

namespace candorix {

// Stored C-planes for a valid symmetry, or -1 for an invalid one.
inline std::int32_t StoredPlanes(std::int32_t symmetry, std::int32_t cPlaneCount) {
  switch (symmetry) {
    case 0:
      return cPlaneCount;
    case 1:
      return 1;
    case 2:
    case 3:
      return cPlaneCount / 2 + 1;
    case 4:
      return cPlaneCount / 4 + 1;
    default:
      return -1;
  }
}

// Whether the record's counts and array sizes agree as the reader leaves
// them and no value to be written is NaN, so that every lamp set can be
// written.
bool ConsistentRecord(const LuminaireData& record);

}  // namespace candorix

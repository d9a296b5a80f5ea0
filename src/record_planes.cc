// LuminaireData's C-planes: where each stored row lies, and which row each
// C-plane of the full circle takes.
#include <cstddef>
#include <cstdint>
#include <limits>

#include "candorix/luminaire_data.h"
#include "record_rules.h"

namespace candorix {

std::int32_t LuminaireData::RowPlane(std::int32_t row) const noexcept {
  return candorix::RowPlane(symmetry, cPlaneCount, row);
}

float LuminaireData::RowAngle(std::int32_t row) const noexcept {
  const std::int32_t plane = RowPlane(row);
  if (plane < 0 || static_cast<std::size_t>(plane) >= cAngles.size()) {
    return std::numeric_limits<float>::quiet_NaN();
  }
  return cAngles[static_cast<std::size_t>(plane)];
}

std::int32_t LuminaireData::PlaneRow(std::int32_t plane) const noexcept {
  return candorix::PlaneRow(symmetry, cPlaneCount, plane);
}

}  // namespace candorix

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

// The rules the symmetry and the number of C-planes (zero or more) meet in
// a record the reader leaves: the first one broken, in the order the reader
// checks them, or kNone.
enum class PlaneRule : std::uint8_t {
  kNone,
  kBadSymmetry,          // a symmetry indicator other than 0 to 4
  kNoCPlanes,            // symmetry 0 with no C-plane to close the circle with
  kTooFewCPlanes,        // fewer C-planes than the symmetry stores rows
  kSymmetryThreePlanes,  // symmetry 3 without C90 and C270 among its planes
};
inline PlaneRule BrokenPlaneRule(std::int32_t symmetry, std::int32_t cPlaneCount) {
  const std::int32_t stored = StoredPlanes(symmetry, cPlaneCount);
  if (stored < 0) return PlaneRule::kBadSymmetry;
  // Every stored row needs its C-plane angle, and a file without symmetry
  // at least one plane to close the circle with.
  if (symmetry == 0 && cPlaneCount == 0) return PlaneRule::kNoCPlanes;
  if (cPlaneCount < stored) return PlaneRule::kTooFewCPlanes;
  // Symmetry 3 is written as the full circle, which needs the C90 and C270
  // planes among the file's C-angles: a positive multiple of 4 of them.
  if (symmetry == 3 && (cPlaneCount <= 0 || cPlaneCount % 4 != 0)) {
    return PlaneRule::kSymmetryThreePlanes;
  }
  return PlaneRule::kNone;
}

// The stored row that holds the intensities of C-plane `plane` (0 to
// cPlaneCount - 1, in the file's order) over the full circle, by the
// symmetry's mirror planes; -1 for a plane or symmetry outside the record.
// Symmetry 3 stores its rows from C270 through C0 to C90, and a plane of the
// other half takes the row of its mirror image in the C90-C270 plane. The
// rows of the other symmetries begin at C0, and the first stored planes map
// to themselves.
inline std::int32_t PlaneRow(std::int32_t symmetry, std::int32_t cPlaneCount, std::int32_t plane) {
  if (plane < 0 || plane >= cPlaneCount) return -1;
  const std::int32_t half = cPlaneCount / 2;
  // About the C0-C180 plane: C(360 - a) is C(a).
  const std::int32_t folded = plane <= half ? plane : cPlaneCount - plane;
  switch (symmetry) {
    case 0:
      return plane;
    case 1:
      return 0;
    case 2:
      return folded;
    case 3: {
      // In 64 bits: the sums exceed the int32 range for the largest counts.
      const std::int64_t planes = cPlaneCount;
      const auto rowOf = [planes](std::int64_t p) {
        return static_cast<std::int32_t>((p + planes - 3 * planes / 4) % planes);
      };
      const std::int32_t row = rowOf(plane);
      if (row <= half) return row;
      return rowOf((half + planes - plane) % planes);
    }
    case 4:
      // Then about the C90-C270 plane: C(180 - a) is C(a).
      return folded <= cPlaneCount / 4 ? folded : half - folded;
    default:
      return -1;
  }
}

// The C-plane (0 to cPlaneCount - 1) whose intensities stored row `row`
// holds, the inverse of PlaneRow on the stored planes; -1 for a row outside
// the stored ones.
inline std::int32_t RowPlane(std::int32_t symmetry, std::int32_t cPlaneCount, std::int32_t row) {
  const std::int32_t stored = StoredPlanes(symmetry, cPlaneCount);
  if (row < 0 || row >= stored || row >= cPlaneCount) return -1;
  if (symmetry == 3) {
    const std::int64_t planes = cPlaneCount;
    return static_cast<std::int32_t>((row + 3 * planes / 4) % planes);
  }
  return row;
}

// Whether the record's counts and array sizes agree as the reader leaves
// them and no value to be written is NaN, so that every lamp set can be
// written.
bool ConsistentRecord(const LuminaireData& record);

}  // namespace candorix

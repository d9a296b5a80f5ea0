// The photometry of an LM-63 file as read, and its EULUMDAT form.
#pragma once

#include <cstdint>
#include <vector>

#include "candorix/luminaire_data.h"

namespace candorix {

// The numbers after the TILT data, as read and checked for their own sake:
// counts whole and in range, angles ascending within 0 to 180 (vertical)
// and 0 to 360 (horizontal).
struct Lm63Photometry {
  double multiplier = 1.0;      // the candela multiplier
  double factor = 1.0;          // ballast factor times any other factor the edition applies
  bool absolute = false;        // lumens per lamp -1
  std::int64_t tiltLine = 0;    // for reasons
  std::int64_t headerLine = 0;  // the line of the number of lamps
  std::int64_t anglesLine = 0;  // the line of the first horizontal angle
  std::vector<float> vertical;
  std::vector<float> horizontal;
  // horizontal.size() rows of vertical.size() values, as written.
  std::vector<double> candela;
  // The line of each row's first value.
  std::vector<std::int64_t> rowLines;
};

// Fills `record` with the EULUMDAT form of the photometry and of what
// `details` holds (the keywords, the numbers of the two header lines), and
// adds to the details' notes what it cut or computed. Refuses horizontal
// angles that are no EULUMDAT symmetry, absolute photometry without flux and a luminous
// opening beyond EULUMDAT's millimetres. Throws std::bad_alloc.
ReadResult FillRecord(const Lm63Photometry& photometry, Lm63Details& details,
                      LuminaireData& record);

}  // namespace candorix

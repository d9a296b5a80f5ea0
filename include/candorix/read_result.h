// The outcome of reading an EULUMDAT file: success, or why and where not.
#pragma once

#include <cstdint>
#include <string>

#include "candorix/export.h"
#include "candorix/version.h"

namespace candorix {

// What stopped a read. The numbers are stable: other languages see them.
enum class ReadError : std::int32_t {
  kNone = 0,
  kSystem = 1,            // the file could not be opened or read
  kNotRegularFile = 2,    // a directory, device, FIFO or socket
  kEndsBefore = 3,        // the file ends before a value the format calls for
  kNegativeCount = 4,     // a count below zero
  kTooManyValues = 5,     // a count asks for more lines than the file has bytes
  kBadSymmetry = 6,       // a symmetry indicator other than 0 to 4
  kTooFewCPlanes = 7,     // fewer C-planes than the symmetry stores
  kNoCPlanes = 8,         // symmetry 0 with no C-plane
  kSymmetryThreePlanes = 9,  // symmetry 3 with C-planes not a positive multiple of 4
  kOutOfMemory = 10,      // the record's arrays could not be had
};

struct CANDORIX_API ReadResult {
  ReadError error = ReadError::kNone;
  // The physical line (1-based) of the value concerned, or where the file
  // ended; 0 when the failure has no line (the file could not be opened).
  std::int64_t line = 0;
  // The system's error number for kSystem, else 0.
  int systemError = 0;
  // A short English reason, empty on success: "the file ends before
  // intensity 3 of C-plane 7", "symmetry indicator 7 is not 0 to 4".
  std::string reason;

  explicit operator bool() const { return error == ReadError::kNone; }
};

}  // namespace candorix

/**
 * @file
 * @brief The outcome of reading an EULUMDAT or LM-63 file: success, or why and where not.
 */
#pragma once

#include <cstdint>
#include <string>

#include "candorix/export.h"
#include "candorix/version.h"

namespace candorix {
inline namespace v1 {

/**
 * @brief What stopped a read.
 *
 * The numbers are stable: the C interface gives them as
 * candorix_error_code, and other languages see them.
 */
enum class ReadError : std::int32_t {
  kNone = 0,                 ///< The file was read.
  kSystem = 1,               ///< The file could not be opened or read.
  kNotRegularFile = 2,       ///< A directory, device, FIFO or socket.
  kEndsBefore = 3,           ///< The file ends before a value the format calls for.
  kNegativeCount = 4,        ///< A count below zero.
  kTooManyValues = 5,        ///< A count asks for more lines than the file has bytes.
  kBadSymmetry = 6,          ///< A symmetry indicator other than 0 to 4.
  kTooFewCPlanes = 7,        ///< Fewer C-planes than the symmetry stores.
  kNoCPlanes = 8,            ///< Symmetry 0 with no C-plane.
  kSymmetryThreePlanes = 9,  ///< Symmetry 3 with C-planes not a positive multiple of 4.
  kOutOfMemory = 10,         ///< The record's arrays could not be had.
  kLm63File = 11,            ///< An LM-63 (IES) file, not EULUMDAT.
  kUtf16Text = 12,           ///< UTF-16 text, which EULUMDAT never is.
  kCrOnlyLineEnds = 13,      ///< Lines that end in CR only.
  kXmlFile = 14,             ///< An XML file, not EULUMDAT.
  kGldfFile = 15,            ///< A GLDF file (a zip archive), not EULUMDAT.
  kZipArchive = 16,          ///< Another zip archive.
  kNotANumber = 17,          ///< An LM-63 value that is no number.
  kNotFinite = 18,           ///< An LM-63 value beyond the range of a float.
  kInconsistent = 19,        ///< An LM-63 value the format or the file's other values rule out.
  kNoEulumdatForm = 20,      ///< LM-63 photometry EULUMDAT cannot hold (type A or B, tilt factors).
  kTiltFile = 21,            ///< LM-63 tilt data in another file (`TILT=<file>`).
  kNotZipArchive = 22,       ///< A container that is no readable zip archive.
  kNoContainerMembers = 23,  ///< A container with no EULUMDAT (.ldt) or LM-63 (.ies) member.
  kContainerLimit = 24,      ///< A container beyond a limit on its size, entries or members.
  kEncryptedMember = 25,     ///< A container's member that is encrypted.
  kUnsupportedMethod = 26,   ///< A container's member compressed other than stored or deflated.
  kDamagedMember = 27,       ///< A container's member whose data are damaged or cut short.
};

/** @brief Whether a read succeeded, and if not, why and where. */
struct CANDORIX_API ReadResult {
  ReadError error = ReadError::kNone;  ///< What stopped the read; kNone on success.
  /**
   * @brief The physical line (1-based) of the value concerned, or where the
   * file ended; 0 when the failure has no line (the file could not be opened).
   */
  std::int64_t line = 0;
  int systemError = 0;  ///< The system's error number for ReadError::kSystem, else 0.
  /**
   * @brief A short English reason, empty on success: "the file ends before
   * intensity 3 of C-plane 7", "symmetry indicator 7 is not 0 to 4".
   */
  std::string reason;

  /** @brief Whether the read succeeded. */
  explicit operator bool() const noexcept { return error == ReadError::kNone; }
};

}  // namespace v1
}  // namespace candorix

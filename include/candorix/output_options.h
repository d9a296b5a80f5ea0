/**
 * @file
 * @brief What a caller may choose about the files the writers make.
 */
#pragma once

#include <cstdint>

#include "candorix/version.h"

namespace candorix {
inline namespace v1 {

/** @brief The edition of IESNA LM-63 an output follows; the numbers are the years. */
enum class Lm63Edition : std::int32_t {
  k1995 = 1995,  ///< IESNA LM-63-1995, the default.
  k2002 = 2002,  ///< IESNA LM-63-2002.
  k2019 = 2019,  ///< ANSI/IES LM-63-19.
};

/**
 * @brief The choices a conversion's outputs take. A default-constructed
 * value gives the outputs every earlier release gave.
 */
struct OutputOptions {
  Lm63Edition lm63 = Lm63Edition::k1995;  ///< The edition of the LM-63 outputs.
  /**
   * @brief The file generation type an LM-63-2019 output states, written
   * with five decimals: 1.00001 undefined (the default), 1.00010 computer
   * simulation, 1.00000 a test at an unaccredited laboratory, 1.10000 at an
   * accredited one, plus 0.00100 for lumen-scaled data and 0.01000 for
   * interpolated angles. Valid are the values whose five decimals are each 0
   * or 1 after "1."; the writers refuse others, whatever the edition.
   */
  double fileGenerationType = 1.00001;
};

}  // namespace v1
}  // namespace candorix

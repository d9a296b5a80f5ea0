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
};

}  // namespace v1
}  // namespace candorix

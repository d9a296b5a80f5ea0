/* The conversion from C and other languages: EULUMDAT bytes in, one
 * LM-63-1995 file per lamp set out. Every function is safe to call with a
 * null conversion; every buffer comes with its length. */
#ifndef CANDORIX_CANDORIX_H
#define CANDORIX_CANDORIX_H

#include <stddef.h>
#include <stdint.h>

#include "candorix/export.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct candorix_conversion candorix_conversion;

/* Converts the `size` bytes at `bytes`, an EULUMDAT file, quoting
 * `source_path` (`source_path_size` bytes) in each output and naming the
 * outputs after it. Returns null only when memory runs out; otherwise the
 * caller frees the result with candorix_free. */
CANDORIX_API candorix_conversion* candorix_convert(const void* bytes, size_t size,
                                                   const char* source_path,
                                                   size_t source_path_size);

/* Frees a conversion; null is ignored. */
CANDORIX_API void candorix_free(candorix_conversion* conversion);

/* 1 when the input was read and every output formatted, else 0. */
CANDORIX_API int candorix_ok(const candorix_conversion* conversion);

/* Why the input was refused: a NUL-terminated English text, "" on success. */
CANDORIX_API const char* candorix_reason(const candorix_conversion* conversion);

/* The physical line (1-based) where reading stopped, 0 when none. */
CANDORIX_API int64_t candorix_line(const candorix_conversion* conversion);

/* The number of outputs: one per lamp set, 0 after a refusal. */
CANDORIX_API size_t candorix_output_count(const candorix_conversion* conversion);

/* The name of output `index` (as the command line names it, NUL-terminated)
 * and its length in `*size`; null for an index out of range. */
CANDORIX_API const char* candorix_output_path(const candorix_conversion* conversion,
                                              size_t index, size_t* size);

/* The bytes of output `index` and their count in `*size`; null for an index
 * out of range. They stay valid until candorix_free. */
CANDORIX_API const unsigned char* candorix_output_bytes(const candorix_conversion* conversion,
                                                        size_t index, size_t* size);

/* The luminaire name (line 9 of the input, NUL-terminated), "" after a refusal. */
CANDORIX_API const char* candorix_luminaire_name(const candorix_conversion* conversion);

/* The symmetry indicator (0 to 4), -1 after a refusal. */
CANDORIX_API int32_t candorix_symmetry(const candorix_conversion* conversion);

#ifdef __cplusplus
}
#endif

#endif

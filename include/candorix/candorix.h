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

/* ---- The record that was read ------------------------------------------
 * Everything below reads the record held by a conversion. The pointers stay
 * valid until candorix_free. After a refusal (or with a null conversion)
 * texts are "" with size 0, numbers are 0, arrays are null with count 0,
 * except where a function says otherwise. */

/* Why the input was refused, as a stable number (0 when it was read). The
 * values equal candorix::ReadError's. */
typedef enum candorix_error_code {
  CANDORIX_OK = 0,
  CANDORIX_ERROR_SYSTEM = 1,
  CANDORIX_ERROR_NOT_REGULAR_FILE = 2,
  CANDORIX_ERROR_ENDS_BEFORE = 3,
  CANDORIX_ERROR_NEGATIVE_COUNT = 4,
  CANDORIX_ERROR_TOO_MANY_VALUES = 5,
  CANDORIX_ERROR_BAD_SYMMETRY = 6,
  CANDORIX_ERROR_TOO_FEW_C_PLANES = 7,
  CANDORIX_ERROR_NO_C_PLANES = 8,
  CANDORIX_ERROR_SYMMETRY_THREE_PLANES = 9,
  CANDORIX_ERROR_OUT_OF_MEMORY = 10
} candorix_error_code;

CANDORIX_API int32_t candorix_error(const candorix_conversion* conversion);

/* The text lines of the file. */
typedef enum candorix_text_field {
  CANDORIX_COMPANY_ID = 0,       /* line 1 */
  CANDORIX_REPORT_NUMBER = 1,    /* line 8 */
  CANDORIX_LUMINAIRE_NAME = 2,   /* line 9 */
  CANDORIX_LUMINAIRE_NUMBER = 3, /* line 10 */
  CANDORIX_FILE_NAME = 4,        /* line 11 */
  CANDORIX_DATE_USER = 5         /* line 12 */
} candorix_text_field;

/* A text field as the file's bytes (NUL-terminated, its length in `*size`
 * when `size` is not null); "" for an unknown field. */
CANDORIX_API const char* candorix_text(const candorix_conversion* conversion,
                                       candorix_text_field field, size_t* size);
/* The same text as UTF-8: the bytes themselves when they are valid UTF-8,
 * else read as Windows-1252. */
CANDORIX_API const char* candorix_text_utf8(const candorix_conversion* conversion,
                                            candorix_text_field field, size_t* size);

/* The integer lines of the file, and the count of stored C-planes. */
typedef enum candorix_integer_field {
  CANDORIX_TYPE_INDICATOR = 0,    /* line 2 */
  CANDORIX_SYMMETRY = 1,          /* line 3: 0 to 4 (-1 after a refusal) */
  CANDORIX_C_PLANE_COUNT = 2,     /* line 4 */
  CANDORIX_GAMMA_COUNT = 3,       /* line 6 */
  CANDORIX_LUMINAIRE_LENGTH = 4,  /* line 13, mm */
  CANDORIX_LUMINAIRE_WIDTH = 5,   /* line 14, mm */
  CANDORIX_LUMINAIRE_HEIGHT = 6,  /* line 15, mm */
  CANDORIX_AREA_LENGTH = 7,       /* line 16, mm */
  CANDORIX_AREA_WIDTH = 8,        /* line 17, mm */
  CANDORIX_AREA_HEIGHT_C0 = 9,    /* line 18, mm */
  CANDORIX_AREA_HEIGHT_C90 = 10,  /* line 19, mm */
  CANDORIX_AREA_HEIGHT_C180 = 11, /* line 20, mm */
  CANDORIX_AREA_HEIGHT_C270 = 12, /* line 21, mm */
  CANDORIX_LAMP_SET_COUNT = 13,   /* line 26 */
  CANDORIX_STORED_PLANE_COUNT = 14
} candorix_integer_field;

CANDORIX_API int32_t candorix_integer(const candorix_conversion* conversion,
                                      candorix_integer_field field);

/* The real lines of the file. */
typedef enum candorix_real_field {
  CANDORIX_C_PLANE_STEP = 0,          /* line 5, degrees */
  CANDORIX_GAMMA_STEP = 1,            /* line 7, degrees */
  CANDORIX_DOWNWARD_FLUX_FRACTION = 2, /* line 22, percent */
  CANDORIX_LIGHT_OUTPUT_RATIO = 3,    /* line 23, percent */
  CANDORIX_INTENSITY_FACTOR = 4,      /* line 24 */
  CANDORIX_TILT = 5                   /* line 25, degrees */
} candorix_real_field;

CANDORIX_API float candorix_real(const candorix_conversion* conversion,
                                 candorix_real_field field);

/* The ten direct ratios, one per room index; null after a refusal. */
CANDORIX_API const float* candorix_direct_ratios(const candorix_conversion* conversion);

/* The C-plane angles (cPlaneCount values) and the gamma angles (gammaCount
 * values), degrees, in file order; their count in `*count`. */
CANDORIX_API const float* candorix_c_angles(const candorix_conversion* conversion,
                                            size_t* count);
CANDORIX_API const float* candorix_gamma_angles(const candorix_conversion* conversion,
                                                size_t* count);

/* The intensities, candela per 1000 lumen: storedPlaneCount rows of
 * gammaCount values one after another (row r is the r-th stored C-plane);
 * their total count in `*count`. */
CANDORIX_API const float* candorix_intensities(const candorix_conversion* conversion,
                                               size_t* count);

/* The fields of lamp set `index` (below CANDORIX_LAMP_SET_COUNT): the
 * number of lamps (negative for absolute photometry), the lamp type (leading
 * blanks removed; as bytes and as UTF-8, like candorix_text), the total
 * flux in lumen, the colour appearance, the colour rendering and the
 * wattage including ballast. An index out of range gives 0 or "". */
CANDORIX_API int32_t candorix_lamp_count(const candorix_conversion* conversion, size_t index);
CANDORIX_API const char* candorix_lamp_type(const candorix_conversion* conversion, size_t index,
                                            size_t* size);
CANDORIX_API const char* candorix_lamp_type_utf8(const candorix_conversion* conversion,
                                                 size_t index, size_t* size);

typedef enum candorix_lamp_field {
  CANDORIX_LAMP_TOTAL_FLUX = 0,
  CANDORIX_LAMP_COLOUR_APPEARANCE = 1,
  CANDORIX_LAMP_COLOUR_RENDERING = 2,
  CANDORIX_LAMP_WATTAGE = 3
} candorix_lamp_field;

CANDORIX_API float candorix_lamp_real(const candorix_conversion* conversion, size_t index,
                                      candorix_lamp_field field);

/* The library's own version, which may differ from the header's
 * CANDORIX_VERSION_NUMBER when a program runs with a newer shared library. */
CANDORIX_API int candorix_version_number(void);
CANDORIX_API const char* candorix_version_string(void);

#ifdef __cplusplus
}
#endif

#endif

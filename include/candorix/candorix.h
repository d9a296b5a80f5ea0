/**
 * @file
 * @brief The conversion from C and other languages.
 *
 * EULUMDAT bytes in, one LM-63-1995 file per lamp set out, and the record
 * that was read. A conversion is an opaque handle made by candorix_convert()
 * and freed by candorix_free().
 *
 * - Every function accepts a null conversion and then answers as after a
 *   refusal; every buffer comes with its length.
 * - Memory: a conversion keeps the record it read and the names of its
 *   outputs. An output's bytes are formatted when candorix_output_bytes()
 *   asks for them, and a conversion keeps only the one output asked for
 *   last, so that a file with many lamp sets never holds all of its outputs
 *   at once.
 * - Lifetime: every pointer a conversion gives stays valid until
 *   candorix_free(), except the bytes of candorix_output_bytes(), which stay
 *   valid until the next candorix_output_bytes() call on the same
 *   conversion.
 * - Threads: distinct conversions are independent, and the library has no
 *   shared state. One conversion may be read from several threads at once
 *   through every function except candorix_output_bytes(), which changes
 *   the output the conversion keeps: calls of it on one conversion must not
 *   overlap each other or the use of the bytes it gave.
 */
#ifndef CANDORIX_CANDORIX_H
#define CANDORIX_CANDORIX_H

#include <stddef.h>
#include <stdint.h>

#include "candorix/export.h"
#include "candorix/version.h"

#ifdef __cplusplus
extern "C" {
#endif

/** @brief One converted (or refused) EULUMDAT file, opaque. */
typedef struct candorix_conversion candorix_conversion;

/**
 * @brief Reads an EULUMDAT file from memory.
 *
 * @param bytes The file's bytes; may be null when @p size is 0.
 * @param size The number of bytes at @p bytes.
 * @param source_path The input's name, quoted in each output's `[OTHER]`
 *   line and the base of the output names; may be null when
 *   @p source_path_size is 0. Not NUL-terminated necessarily; a path
 *   with a NUL byte within its @p source_path_size bytes is refused
 *   (#CANDORIX_ERROR_SYSTEM, "a NUL byte in the path"), since the output
 *   names made from it would name another file.
 * @param source_path_size The number of bytes at @p source_path.
 * @return A new conversion, which the caller frees with candorix_free():
 *   either read (candorix_ok() is 1) or refused with a reason. Null only
 *   when memory runs out. The input buffers may be freed as soon as this
 *   returns; the outputs are formatted later, from the record it keeps.
 */
CANDORIX_API candorix_conversion* candorix_convert(const void* bytes, size_t size,
                                                   const char* source_path,
                                                   size_t source_path_size) CANDORIX_NOEXCEPT;

/**
 * @brief The choices a conversion's outputs take, as the C++
 * candorix::OutputOptions.
 *
 * @p size is the structure's size as the caller's header has it:
 * `candorix_output_options options = CANDORIX_OUTPUT_OPTIONS_INIT;` sets
 * it and every choice to its default. A field that is zero, or beyond
 * @p size, takes its default, so that a caller built with an older header
 * keeps every default; a newer field this library does not know is not
 * read (candorix_version_number() tells which library runs).
 */
typedef struct candorix_output_options {
  size_t size; /**< sizeof(candorix_output_options) where the caller was built. */
  /**
   * The edition of the LM-63 outputs, its year: 1995 (the default), 2002
   * or 2019. With 2002 and 2019 several lamp sets are named lamp_00.ies,
   * lamp_01.ies, ... (candorix_output_path()).
   */
  int32_t lm63;
  /**
   * The file generation type an LM-63-2019 output states, written with five
   * decimals: 1.00001 (undefined, the default), 1.00010, 1.00000, 1.10000,
   * plus 0.00100 and 0.01000 (see candorix::OutputOptions).
   */
  double file_generation_type;
} candorix_output_options;

/** @brief An initialiser for a #candorix_output_options with every default. */
#define CANDORIX_OUTPUT_OPTIONS_INIT \
  { sizeof(candorix_output_options), 0, 0.0 }

/**
 * @brief candorix_convert() with the outputs' options.
 *
 * @param bytes As candorix_convert().
 * @param size As candorix_convert().
 * @param source_path As candorix_convert().
 * @param source_path_size As candorix_convert().
 * @param options The outputs' options, or null for every default (which is
 *   candorix_convert()). Read before this returns: it may be freed then.
 * @return As candorix_convert(); every output of the conversion follows
 *   @p options. Null also when @p options holds a choice there is not: an
 *   lm63 other than 0, 1995, 2002 and 2019, or a file generation type
 *   whose five decimals are not each 0 or 1 after "1.".
 */
CANDORIX_API candorix_conversion* candorix_convert_with_options(
    const void* bytes, size_t size, const char* source_path, size_t source_path_size,
    const candorix_output_options* options) CANDORIX_NOEXCEPT;

/**
 * @brief candorix_convert_with_options() on an EULUMDAT or an LM-63 file,
 * told apart by its content.
 *
 * An LM-63 file of any edition is read into the same record an EULUMDAT
 * file fills, and gives one output: the EULUMDAT file, named after the
 * source path with the extension "ldt" (`docs/lm63-input.md`). Refused
 * besides the LM-63 reader's refusals: tilt factors other than 1
 * (#CANDORIX_ERROR_NO_EULUMDAT_FORM), and a text that would make the
 * EULUMDAT file read as another kind of file (the same). An EULUMDAT file
 * converts as candorix_convert_with_options() converts it.
 * @param bytes As candorix_convert().
 * @param size As candorix_convert().
 * @param source_path As candorix_convert().
 * @param source_path_size As candorix_convert().
 * @param options As candorix_convert_with_options(); they concern the
 *   LM-63 outputs of an EULUMDAT file.
 * @return As candorix_convert_with_options().
 */
CANDORIX_API candorix_conversion* candorix_convert_any(
    const void* bytes, size_t size, const char* source_path, size_t source_path_size,
    const candorix_output_options* options) CANDORIX_NOEXCEPT;

/**
 * @brief The input's format.
 * @param conversion The conversion, or null.
 * @return 1 for an LM-63 input read by candorix_convert_any(), whose output
 *   is an EULUMDAT file; 0 for an EULUMDAT input, a refusal or null.
 */
CANDORIX_API int candorix_input_is_lm63(const candorix_conversion* conversion) CANDORIX_NOEXCEPT;

/**
 * @brief How many notes an LM-63 input has: what its EULUMDAT file does
 * not hold as the input has it (`docs/lm63-input.md`).
 *
 * A keyword text cut to the field's length ("[LUMINAIRE]: the luminaire
 * name holds the first 79 of its 100 bytes"), the flux of absolute
 * photometry computed from the distribution, a 360-degree plane that
 * differs from the 0-degree one, a luminous opening's shape not kept: the
 * command line writes each on standard error as `candorix: <path>: <note>`.
 * @param conversion The conversion, or null.
 * @return The number of notes, in the order the reader made them; 0 for
 *   an EULUMDAT input, after a refusal and for null.
 */
CANDORIX_API size_t candorix_note_count(const candorix_conversion* conversion) CANDORIX_NOEXCEPT;

/**
 * @brief One note of an LM-63 input (candorix_note_count()).
 * @param conversion The conversion, or null.
 * @param index The note, below candorix_note_count().
 * @param size Receives the note's length in bytes (0 when the result is
 *   null); may be null.
 * @return The NUL-terminated English text (ASCII, so UTF-8 as it is),
 *   valid until candorix_free(); null for an index out of range, after a
 *   refusal and for null.
 */
CANDORIX_API const char* candorix_note(const candorix_conversion* conversion, size_t index,
                                       size_t* size) CANDORIX_NOEXCEPT;

/**
 * @brief Frees a conversion and everything it gave.
 * @param conversion The conversion, or null, which is ignored.
 */
CANDORIX_API void candorix_free(candorix_conversion* conversion) CANDORIX_NOEXCEPT;

/**
 * @brief Whether the input was read.
 * @param conversion The conversion, or null.
 * @return 1 when the input was read, so that each of its outputs can be
 *   formatted; 0 after a refusal or for null.
 */
CANDORIX_API int candorix_ok(const candorix_conversion* conversion) CANDORIX_NOEXCEPT;

/**
 * @brief Why the input was refused.
 * @param conversion The conversion, or null.
 * @return A NUL-terminated English text such as "the file ends before
 *   intensity 3 of C-plane 7"; "" when it was read, and for null.
 */
CANDORIX_API const char* candorix_reason(const candorix_conversion* conversion) CANDORIX_NOEXCEPT;

/**
 * @brief Where reading stopped.
 * @param conversion The conversion, or null.
 * @return The physical line (1-based) of the value concerned, or where the
 *   file ended; 0 when the input was read, and for null.
 */
CANDORIX_API int64_t candorix_line(const candorix_conversion* conversion) CANDORIX_NOEXCEPT;

/**
 * @brief The number of outputs.
 * @param conversion The conversion, or null.
 * @return One per lamp set; 0 after a refusal and for null.
 */
CANDORIX_API size_t candorix_output_count(const candorix_conversion* conversion) CANDORIX_NOEXCEPT;

/**
 * @brief The name of an output, as the command line names it.
 * @param conversion The conversion, or null.
 * @param index The output, below candorix_output_count().
 * @param size Receives the name's length in bytes (0 when the result is
 *   null); may be null.
 * @return The NUL-terminated name, valid until candorix_free(); null for an
 *   index out of range, after a refusal and for null.
 */
CANDORIX_API const char* candorix_output_path(const candorix_conversion* conversion, size_t index,
                                              size_t* size) CANDORIX_NOEXCEPT;

/**
 * @brief The LM-63-1995 file of an output.
 *
 * Formats output @p index from the record, unless it is the output asked
 * for last, and keeps it in place of the one before.
 *
 * @param conversion The conversion, or null.
 * @param index The output, below candorix_output_count().
 * @param size Receives the number of bytes (0 when the result is null); may
 *   be null.
 * @return The bytes, not NUL-terminated, valid until the next
 *   candorix_output_bytes() call on this conversion or candorix_free().
 *   Null for an index out of range, after a refusal, for null, and when
 *   memory runs out (the conversion stays usable: a later call may succeed).
 */
CANDORIX_API const unsigned char* candorix_output_bytes(const candorix_conversion* conversion,
                                                        size_t index,
                                                        size_t* size) CANDORIX_NOEXCEPT;

/**
 * @brief The luminaire name: candorix_text() of CANDORIX_LUMINAIRE_NAME.
 * @param conversion The conversion, or null.
 * @return The NUL-terminated name as the file's bytes, valid until
 *   candorix_free(); "" after a refusal and for null.
 */
CANDORIX_API const char* candorix_luminaire_name(const candorix_conversion* conversion)
    CANDORIX_NOEXCEPT;

/**
 * @brief The symmetry indicator: candorix_integer() of CANDORIX_SYMMETRY.
 * @param conversion The conversion, or null.
 * @return 0 to 4; -1 after a refusal and for null.
 */
CANDORIX_API int32_t candorix_symmetry(const candorix_conversion* conversion) CANDORIX_NOEXCEPT;

/*
 * The record that was read. After a refusal, and for a null conversion,
 * texts are "" with size 0, numbers are 0 and arrays are null with count 0,
 * except where a function says otherwise. Every pointer stays valid until
 * candorix_free().
 */

/**
 * @brief Why an input was refused, as a stable number.
 *
 * The values equal those of the C++ candorix::ReadError and never change.
 * Only some can come from candorix_convert(): the others belong to reading
 * files, which the C interface leaves to its caller.
 */
typedef enum candorix_error_code {
  CANDORIX_OK = 0,                     /**< The input was read. */
  CANDORIX_ERROR_SYSTEM = 1,           /**< The file could not be opened or read. */
  CANDORIX_ERROR_NOT_REGULAR_FILE = 2, /**< A directory, device, FIFO or socket. */
  CANDORIX_ERROR_ENDS_BEFORE = 3,      /**< The file ends before a value the format calls for. */
  CANDORIX_ERROR_NEGATIVE_COUNT = 4,   /**< A count below zero. */
  CANDORIX_ERROR_TOO_MANY_VALUES = 5,  /**< A count asks for more lines than the file has bytes. */
  CANDORIX_ERROR_BAD_SYMMETRY = 6,     /**< A symmetry indicator other than 0 to 4. */
  CANDORIX_ERROR_TOO_FEW_C_PLANES = 7, /**< Fewer C-planes than the symmetry stores. */
  CANDORIX_ERROR_NO_C_PLANES = 8,      /**< Symmetry 0 with no C-plane. */
  CANDORIX_ERROR_SYMMETRY_THREE_PLANES =
      9,                                 /**< Symmetry 3, C-planes not a positive multiple of 4. */
  CANDORIX_ERROR_OUT_OF_MEMORY = 10,     /**< Memory ran out. */
  CANDORIX_ERROR_LM63_FILE = 11,         /**< An LM-63 (IES) file, not EULUMDAT. */
  CANDORIX_ERROR_UTF16_TEXT = 12,        /**< UTF-16 text, which EULUMDAT never is. */
  CANDORIX_ERROR_CR_ONLY_LINE_ENDS = 13, /**< Lines that end in CR only. */
  CANDORIX_ERROR_XML_FILE = 14,          /**< An XML file, not EULUMDAT. */
  CANDORIX_ERROR_GLDF_FILE = 15,         /**< A GLDF file (a zip archive), not EULUMDAT. */
  CANDORIX_ERROR_ZIP_ARCHIVE = 16,       /**< Another zip archive. */
  CANDORIX_ERROR_NOT_A_NUMBER = 17,      /**< An LM-63 value that is no number. */
  CANDORIX_ERROR_NOT_FINITE = 18,        /**< An LM-63 value beyond the range of a float. */
  CANDORIX_ERROR_INCONSISTENT = 19,      /**< An LM-63 value the format or the file rules out. */
  CANDORIX_ERROR_NO_EULUMDAT_FORM = 20,  /**< LM-63 photometry EULUMDAT cannot hold. */
  CANDORIX_ERROR_TILT_FILE = 21          /**< LM-63 tilt data in another file. */
} candorix_error_code;

/**
 * @brief Why the input was refused, as a #candorix_error_code.
 * @param conversion The conversion, or null.
 * @return #CANDORIX_OK when the input was read, the refusal's code
 *   otherwise, and #CANDORIX_ERROR_OUT_OF_MEMORY for null (which is what
 *   candorix_convert() gives when memory runs out).
 */
CANDORIX_API int32_t candorix_error(const candorix_conversion* conversion) CANDORIX_NOEXCEPT;

/*
 * Field selectors: each function that takes one takes it as a plain int32_t,
 * so that any value is safe to pass; the enums below name the known ones,
 * and an unknown value gives the function's empty answer.
 *
 * The enums come from candorix/record_fields.def, the record's list of
 * values, each with its line and unit: an enumerator is CANDORIX_ and the
 * value's name there, numbered from 0 in file order within its kind. The
 * numbers never change; a value added to the list takes the next number.
 */
#ifndef CANDORIX_DOXYGEN
#define CANDORIX_FIELD_ENUM_(C) CANDORIX_##C,
#define CANDORIX_LAMP_ENUM_(C) CANDORIX_LAMP_##C,
#define CANDORIX_LAMP_TEXT_ENUM_(C) CANDORIX_LAMP_##C##_TEXT,
#define CANDORIX_IGNORE_(C)
#endif

/**
 * @brief The text lines of an EULUMDAT file: the TEXT values of
 * record_fields.def, from CANDORIX_COMPANY_ID = 0 (line 1) to
 * CANDORIX_DATE_USER = 5 (line 12).
 */
typedef enum candorix_text_field {
#ifndef CANDORIX_DOXYGEN
#define CANDORIX_FIELD_TEXT_(C) CANDORIX_FIELD_ENUM_(C)
#define CANDORIX_FIELD_INTEGER_(C)
#define CANDORIX_FIELD_REAL_(C)
#define CANDORIX_FIELD_DERIVED_(C)
#define CANDORIX_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_FIELD_##kind##_(C)
#include "candorix/record_fields.def"
#undef CANDORIX_FIELD
#undef CANDORIX_FIELD_TEXT_
#undef CANDORIX_FIELD_INTEGER_
#undef CANDORIX_FIELD_REAL_
#undef CANDORIX_FIELD_DERIVED_
#endif
} candorix_text_field;

/**
 * @brief A text line as the file's bytes.
 * @param conversion The conversion, or null.
 * @param field The line, a #candorix_text_field.
 * @param size Receives the length in bytes; may be null.
 * @return The NUL-terminated text (it may hold other NUL bytes: @p size
 *   tells its length); "" for an unknown field.
 */
CANDORIX_API const char* candorix_text(const candorix_conversion* conversion, int32_t field,
                                       size_t* size) CANDORIX_NOEXCEPT;

/**
 * @brief A text line as UTF-8.
 *
 * The file's bytes themselves when they are valid UTF-8; otherwise each byte
 * read as Windows-1252, what EULUMDAT files from Windows tools hold (the
 * five bytes that code page leaves undefined become U+0081, U+008D, U+008F,
 * U+0090 and U+009D).
 *
 * @param conversion The conversion, or null.
 * @param field The line, a #candorix_text_field.
 * @param size Receives the length in bytes; may be null.
 * @return The NUL-terminated UTF-8 text; "" for an unknown field.
 */
CANDORIX_API const char* candorix_text_utf8(const candorix_conversion* conversion, int32_t field,
                                            size_t* size) CANDORIX_NOEXCEPT;

/**
 * @brief The integer lines of an EULUMDAT file, and the count of stored
 * C-planes: the INTEGER and DERIVED values of record_fields.def, from
 * CANDORIX_TYPE_INDICATOR = 0 (line 2) to CANDORIX_LAMP_SET_COUNT = 13
 * (line 26) and CANDORIX_STORED_PLANE_COUNT = 14. CANDORIX_SYMMETRY is -1
 * after a refusal.
 */
typedef enum candorix_integer_field {
#ifndef CANDORIX_DOXYGEN
#define CANDORIX_FIELD_TEXT_(C)
#define CANDORIX_FIELD_INTEGER_(C) CANDORIX_FIELD_ENUM_(C)
#define CANDORIX_FIELD_REAL_(C)
#define CANDORIX_FIELD_DERIVED_(C) CANDORIX_FIELD_ENUM_(C)
#define CANDORIX_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_FIELD_##kind##_(C)
#include "candorix/record_fields.def"
#undef CANDORIX_FIELD
#undef CANDORIX_FIELD_TEXT_
#undef CANDORIX_FIELD_INTEGER_
#undef CANDORIX_FIELD_REAL_
#undef CANDORIX_FIELD_DERIVED_
#endif
} candorix_integer_field;

/**
 * @brief An integer of the record.
 * @param conversion The conversion, or null.
 * @param field The value, a #candorix_integer_field.
 * @return The value; 0 for an unknown field.
 */
CANDORIX_API int32_t candorix_integer(const candorix_conversion* conversion,
                                      int32_t field) CANDORIX_NOEXCEPT;

/**
 * @brief The real lines of an EULUMDAT file: the REAL values of
 * record_fields.def, from CANDORIX_C_PLANE_STEP = 0 (line 5) to
 * CANDORIX_TILT = 5 (line 25).
 */
typedef enum candorix_real_field {
#ifndef CANDORIX_DOXYGEN
#define CANDORIX_FIELD_TEXT_(C)
#define CANDORIX_FIELD_INTEGER_(C)
#define CANDORIX_FIELD_REAL_(C) CANDORIX_FIELD_ENUM_(C)
#define CANDORIX_FIELD_DERIVED_(C)
#define CANDORIX_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_FIELD_##kind##_(C)
#include "candorix/record_fields.def"
#undef CANDORIX_FIELD
#undef CANDORIX_FIELD_TEXT_
#undef CANDORIX_FIELD_INTEGER_
#undef CANDORIX_FIELD_REAL_
#undef CANDORIX_FIELD_DERIVED_
#endif
} candorix_real_field;

/**
 * @brief A real number of the record, as the reader rounded it to a float.
 * @param conversion The conversion, or null.
 * @param field The value, a #candorix_real_field.
 * @return The value; 0 for an unknown field.
 */
CANDORIX_API float candorix_real(const candorix_conversion* conversion,
                                 int32_t field) CANDORIX_NOEXCEPT;

/**
 * @brief The direct ratios.
 * @param conversion The conversion, or null.
 * @return The ten direct ratios, one per room index (0.60, 0.80, 1.00,
 *   1.25, 1.50, 2.00, 2.50, 3.00, 4.00, 5.00); null after a refusal.
 */
CANDORIX_API const float* candorix_direct_ratios(const candorix_conversion* conversion)
    CANDORIX_NOEXCEPT;

/**
 * @brief The C-plane angles, degrees, in file order.
 * @param conversion The conversion, or null.
 * @param count Receives their number, CANDORIX_C_PLANE_COUNT; may be null.
 * @return The first angle; null when there is none.
 */
CANDORIX_API const float* candorix_c_angles(const candorix_conversion* conversion,
                                            size_t* count) CANDORIX_NOEXCEPT;

/**
 * @brief The gamma angles, degrees, in file order.
 * @param conversion The conversion, or null.
 * @param count Receives their number, CANDORIX_GAMMA_COUNT; may be null.
 * @return The first angle; null when there is none.
 */
CANDORIX_API const float* candorix_gamma_angles(const candorix_conversion* conversion,
                                                size_t* count) CANDORIX_NOEXCEPT;

/**
 * @brief The intensities, candela per 1000 lumen.
 *
 * CANDORIX_STORED_PLANE_COUNT rows of CANDORIX_GAMMA_COUNT values one
 * after another: row r holds the C-plane at candorix_plane_angles()[r].
 *
 * @param conversion The conversion, or null.
 * @param count Receives their total number; may be null.
 * @return The first intensity; null when there is none.
 */
CANDORIX_API const float* candorix_intensities(const candorix_conversion* conversion,
                                               size_t* count) CANDORIX_NOEXCEPT;

/**
 * @brief The C-angle of each stored row of candorix_intensities().
 *
 * The rows begin at C0, but for symmetry 3, whose rows run from C270
 * through C0 to C90.
 *
 * @param conversion The conversion, or null.
 * @param count Receives their number, CANDORIX_STORED_PLANE_COUNT; may be null.
 * @return The angle of row 0, degrees; null when there is none.
 */
CANDORIX_API const float* candorix_plane_angles(const candorix_conversion* conversion,
                                                size_t* count) CANDORIX_NOEXCEPT;

/**
 * @brief The stored row of each C-plane over the full circle.
 *
 * Entry i is the row of candorix_intensities() that holds the C-plane at
 * candorix_c_angles()[i], by the symmetry's mirror planes: the full circle
 * at the file's C-angles, the planes the LM-63 output describes.
 *
 * @param conversion The conversion, or null.
 * @param count Receives their number, CANDORIX_C_PLANE_COUNT; may be null.
 * @return The row of the first C-plane; null when there is none.
 */
CANDORIX_API const int32_t* candorix_plane_rows(const candorix_conversion* conversion,
                                                size_t* count) CANDORIX_NOEXCEPT;

/**
 * @brief The number of lamps of a lamp set.
 * @param conversion The conversion, or null.
 * @param index The lamp set, below CANDORIX_LAMP_SET_COUNT.
 * @return The number, negative in files that give absolute photometry; 0
 *   for an index out of range.
 */
CANDORIX_API int32_t candorix_lamp_count(const candorix_conversion* conversion,
                                         size_t index) CANDORIX_NOEXCEPT;

/**
 * @brief The lamp type of a lamp set as the file's bytes, leading blanks removed.
 * @param conversion The conversion, or null.
 * @param index The lamp set, below CANDORIX_LAMP_SET_COUNT.
 * @param size Receives the length in bytes; may be null.
 * @return The NUL-terminated text; "" for an index out of range.
 */
CANDORIX_API const char* candorix_lamp_type(const candorix_conversion* conversion, size_t index,
                                            size_t* size) CANDORIX_NOEXCEPT;

/**
 * @brief The lamp type of a lamp set as UTF-8, as candorix_text_utf8() gives text lines.
 * @param conversion The conversion, or null.
 * @param index The lamp set, below CANDORIX_LAMP_SET_COUNT.
 * @param size Receives the length in bytes; may be null.
 * @return The NUL-terminated UTF-8 text; "" for an index out of range.
 */
CANDORIX_API const char* candorix_lamp_type_utf8(const candorix_conversion* conversion,
                                                 size_t index, size_t* size) CANDORIX_NOEXCEPT;

/**
 * @brief The real numbers of a lamp set: the REAL and REAL_TEXT lamp-set
 * values of record_fields.def, CANDORIX_LAMP_TOTAL_FLUX = 0,
 * CANDORIX_LAMP_COLOUR_APPEARANCE = 1, CANDORIX_LAMP_COLOUR_RENDERING = 2
 * (each the number its line begins with) and CANDORIX_LAMP_WATTAGE = 3.
 */
typedef enum candorix_lamp_field {
#ifndef CANDORIX_DOXYGEN
#define CANDORIX_LAMP_FIELD_INTEGER_(C)
#define CANDORIX_LAMP_FIELD_TEXT_(C)
#define CANDORIX_LAMP_FIELD_REAL_(C) CANDORIX_LAMP_ENUM_(C)
#define CANDORIX_LAMP_FIELD_REAL_TEXT_(C) CANDORIX_LAMP_ENUM_(C)
#define CANDORIX_LAMP_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_LAMP_FIELD_##kind##_(C)
#include "candorix/record_fields.def"
#undef CANDORIX_LAMP_FIELD
#undef CANDORIX_LAMP_FIELD_INTEGER_
#undef CANDORIX_LAMP_FIELD_TEXT_
#undef CANDORIX_LAMP_FIELD_REAL_
#undef CANDORIX_LAMP_FIELD_REAL_TEXT_
#endif
} candorix_lamp_field;

/**
 * @brief A real number of a lamp set, as the reader rounded it to a float.
 * @param conversion The conversion, or null.
 * @param index The lamp set, below CANDORIX_LAMP_SET_COUNT.
 * @param field The value, a #candorix_lamp_field.
 * @return The value; 0 for an index out of range or an unknown field.
 */
CANDORIX_API float candorix_lamp_real(const candorix_conversion* conversion, size_t index,
                                      int32_t field) CANDORIX_NOEXCEPT;

/**
 * @brief The text lines of a lamp set, as the file has them: the TEXT and
 * REAL_TEXT lamp-set values of record_fields.def, CANDORIX_LAMP_TYPE_TEXT =
 * 0 (leading blanks removed), CANDORIX_LAMP_COLOUR_APPEARANCE_TEXT = 1 (such
 * as "nw/4000K") and CANDORIX_LAMP_COLOUR_RENDERING_TEXT = 2 (such as
 * "1B/85").
 */
typedef enum candorix_lamp_text_field {
#ifndef CANDORIX_DOXYGEN
#define CANDORIX_LAMP_FIELD_INTEGER_(C)
#define CANDORIX_LAMP_FIELD_TEXT_(C) CANDORIX_LAMP_TEXT_ENUM_(C)
#define CANDORIX_LAMP_FIELD_REAL_(C)
#define CANDORIX_LAMP_FIELD_REAL_TEXT_(C) CANDORIX_LAMP_TEXT_ENUM_(C)
#define CANDORIX_LAMP_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_LAMP_FIELD_##kind##_(C)
#include "candorix/record_fields.def"
#undef CANDORIX_LAMP_FIELD
#undef CANDORIX_LAMP_FIELD_INTEGER_
#undef CANDORIX_LAMP_FIELD_TEXT_
#undef CANDORIX_LAMP_FIELD_REAL_
#undef CANDORIX_LAMP_FIELD_REAL_TEXT_
#endif
} candorix_lamp_text_field;

/**
 * @brief A text line of a lamp set as the file's bytes.
 * @param conversion The conversion, or null.
 * @param index The lamp set, below CANDORIX_LAMP_SET_COUNT.
 * @param field The line, a #candorix_lamp_text_field.
 * @param size Receives the length in bytes; may be null.
 * @return The NUL-terminated text; "" for an index out of range or an
 *   unknown field.
 */
CANDORIX_API const char* candorix_lamp_text(const candorix_conversion* conversion, size_t index,
                                            int32_t field, size_t* size) CANDORIX_NOEXCEPT;

/**
 * @brief A text line of a lamp set as UTF-8, as candorix_text_utf8() gives text lines.
 * @param conversion The conversion, or null.
 * @param index The lamp set, below CANDORIX_LAMP_SET_COUNT.
 * @param field The line, a #candorix_lamp_text_field.
 * @param size Receives the length in bytes; may be null.
 * @return The NUL-terminated UTF-8 text; "" for an index out of range or an
 *   unknown field.
 */
CANDORIX_API const char* candorix_lamp_text_utf8(const candorix_conversion* conversion,
                                                 size_t index, int32_t field,
                                                 size_t* size) CANDORIX_NOEXCEPT;

#ifndef CANDORIX_DOXYGEN
#undef CANDORIX_FIELD_ENUM_
#undef CANDORIX_LAMP_ENUM_
#undef CANDORIX_LAMP_TEXT_ENUM_
#undef CANDORIX_IGNORE_
#endif

/**
 * @brief The library's own version as a number, major * 10000 + minor * 100 + patch.
 *
 * It may differ from the header's #CANDORIX_VERSION_NUMBER when a program
 * runs with a newer shared library. Safe from any thread.
 * @return The number, such as 10200 for 1.2.0.
 */
CANDORIX_API int candorix_version_number(void) CANDORIX_NOEXCEPT;

/**
 * @brief The library's own version as text, such as "1.2.0".
 * @return A static NUL-terminated string. Safe from any thread.
 */
CANDORIX_API const char* candorix_version_string(void) CANDORIX_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif

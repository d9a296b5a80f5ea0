/* The WebAssembly module is the core library and its C interface
 * (candorix/candorix.h), exported as they are, and two functions of its own
 * for the JavaScript wrapper: candorix_web_fields and candorix_web_record. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "candorix/candorix.h"

/* The record's values as candorix/record_fields.def lists them, then its
 * arrays: "kind member" entries, each ended by ';', in the order
 * candorix_web_record packs them. Lamp-set values have kinds that begin
 * with LAMP_; the arrays are ARRAY (floats) and INT32_ARRAY. */
const char* candorix_web_fields(void);

/* The record of a conversion that read its file, packed into one block so
 * that the wrapper takes it with one call instead of one per field, every
 * figure a double (every int32, float and pointer is exact in a double):
 * the header's numbers in list order; a pointer and a count for each array;
 * the number of lamp sets; the byte counts of the header's texts; for each
 * lamp set its numbers and the byte counts of its texts, in list order
 * (a REAL_TEXT value gives one of each). The texts' bytes follow as UTF-8,
 * one after another in the same order. The arrays stay where the conversion
 * keeps them; the wrapper copies them out once. NULL when there is no memory
 * for the block. The caller frees it with free(). */
double* candorix_web_record(const candorix_conversion* conversion);

const char* candorix_web_fields(void) {
  return
#define CANDORIX_FIELD(kind, member, Name, python, C, line, unit, reason) #kind " " #member ";"
#define CANDORIX_LAMP_FIELD(kind, member, Name, python, C, line, unit, reason) \
  "LAMP_" #kind " " #member ";"
#include "candorix/record_fields.def"
#undef CANDORIX_FIELD
#undef CANDORIX_LAMP_FIELD
      "ARRAY directRatios;ARRAY cAngles;ARRAY gammaAngles;ARRAY intensities;ARRAY planeAngles;"
      "INT32_ARRAY planeRows;";
}

/* How many figures and texts the header and each lamp set have. */
#define IS_NUMBER_TEXT 0
#define IS_NUMBER_INTEGER 1
#define IS_NUMBER_REAL 1
#define IS_NUMBER_DERIVED 1
#define IS_NUMBER_REAL_TEXT 1
#define IS_TEXT_TEXT 1
#define IS_TEXT_INTEGER 0
#define IS_TEXT_REAL 0
#define IS_TEXT_DERIVED 0
#define IS_TEXT_REAL_TEXT 1
enum {
  kHeaderNumbers = 0
#define CANDORIX_FIELD(kind, member, Name, python, C, line, unit, reason) +IS_NUMBER_##kind
#include "candorix/record_fields.def"
#undef CANDORIX_FIELD
  ,
  kHeaderTexts = 0
#define CANDORIX_FIELD(kind, member, Name, python, C, line, unit, reason) +IS_TEXT_##kind
#include "candorix/record_fields.def"
#undef CANDORIX_FIELD
  ,
  kLampNumbers = 0
#define CANDORIX_LAMP_FIELD(kind, member, Name, python, C, line, unit, reason) +IS_NUMBER_##kind
#include "candorix/record_fields.def"
#undef CANDORIX_LAMP_FIELD
  ,
  kLampTexts = 0
#define CANDORIX_LAMP_FIELD(kind, member, Name, python, C, line, unit, reason) +IS_TEXT_##kind
#include "candorix/record_fields.def"
#undef CANDORIX_LAMP_FIELD
  ,
  kArrays = 6,
  kLampSets = kHeaderNumbers + 2 * kArrays,
  kTextSizes = kLampSets + 1,
  kLampSetFigures = kTextSizes + kHeaderTexts,
  kFiguresPerLampSet = kLampNumbers + kLampTexts
};

/* One lamp set's figures at `set`: its count and reals, in list order, then
 * the sizes of its texts; the texts' pointers into `texts`. */
static void lamp_set_figures(const candorix_conversion* conversion, size_t index, double* set,
                             const char** texts, size_t* sizes) {
  int real = 0;
  int text = 0;
  double* number = set;
  (void)real;
#define LAMP_INTEGER_(member) *number++ = candorix_lamp_count(conversion, index);
#define LAMP_TEXT_(member)                                                      \
  texts[text] = candorix_lamp_text_utf8(conversion, index, text, &sizes[text]); \
  ++text;
#define LAMP_REAL_(member) *number++ = candorix_lamp_real(conversion, index, real++);
#define LAMP_REAL_TEXT_(member) LAMP_REAL_(member) LAMP_TEXT_(member)
#define CANDORIX_LAMP_FIELD(kind, member, Name, python, C, line, unit, reason) \
  LAMP_##kind##_(member)
#include "candorix/record_fields.def"
#undef CANDORIX_LAMP_FIELD
  for (int i = 0; i < kLampTexts; ++i) set[kLampNumbers + i] = (double)sizes[i];
}

double* candorix_web_record(const candorix_conversion* conversion) {
  const int32_t lamp_sets = candorix_integer(conversion, CANDORIX_LAMP_SET_COUNT);
  const size_t lamp_set_count = lamp_sets > 0 ? (size_t)lamp_sets : 0;
  const char* texts[kHeaderTexts];
  size_t sizes[kHeaderTexts];
  uint64_t text_bytes = 0;
  for (int field = 0; field < kHeaderTexts; ++field) {
    texts[field] = candorix_text_utf8(conversion, field, &sizes[field]);
    text_bytes += sizes[field];
  }
  for (size_t i = 0; i < lamp_set_count; ++i) {
    for (int field = 0; field < kLampTexts; ++field) {
      size_t size = 0;
      candorix_lamp_text_utf8(conversion, i, field, &size);
      text_bytes += size;
    }
  }
  const uint64_t figures = kLampSetFigures + (uint64_t)kFiguresPerLampSet * lamp_set_count;
  const uint64_t block_bytes = figures * sizeof(double) + text_bytes;
  if (block_bytes > SIZE_MAX) return NULL;
  double* block = malloc((size_t)block_bytes);
  if (block == NULL) return NULL;

  double* number = block;
  int integer = 0;
  int real = 0;
#define HEADER_TEXT_(member)
#define HEADER_INTEGER_(member) *number++ = candorix_integer(conversion, integer++);
#define HEADER_DERIVED_(member) HEADER_INTEGER_(member)
#define HEADER_REAL_(member) *number++ = candorix_real(conversion, real++);
#define CANDORIX_FIELD(kind, member, Name, python, C, line, unit, reason) HEADER_##kind##_(member)
#include "candorix/record_fields.def"
#undef CANDORIX_FIELD
  size_t count = 0;
  double* array = block + kHeaderNumbers;
  *array++ = (double)(uintptr_t)candorix_direct_ratios(conversion);
  *array++ = 10;
  *array++ = (double)(uintptr_t)candorix_c_angles(conversion, &count);
  *array++ = (double)count;
  *array++ = (double)(uintptr_t)candorix_gamma_angles(conversion, &count);
  *array++ = (double)count;
  *array++ = (double)(uintptr_t)candorix_intensities(conversion, &count);
  *array++ = (double)count;
  *array++ = (double)(uintptr_t)candorix_plane_angles(conversion, &count);
  *array++ = (double)count;
  *array++ = (double)(uintptr_t)candorix_plane_rows(conversion, &count);
  *array++ = (double)count;
  block[kLampSets] = (double)lamp_set_count;

  char* text = (char*)(block + figures);
  for (int field = 0; field < kHeaderTexts; ++field) {
    block[kTextSizes + field] = (double)sizes[field];
    if (sizes[field] > 0) memcpy(text, texts[field], sizes[field]);
    text += sizes[field];
  }
  for (size_t i = 0; i < lamp_set_count; ++i) {
    const char* lamp_texts[kLampTexts];
    size_t lamp_sizes[kLampTexts];
    lamp_set_figures(conversion, i, block + kLampSetFigures + kFiguresPerLampSet * i, lamp_texts,
                     lamp_sizes);
    for (int field = 0; field < kLampTexts; ++field) {
      if (lamp_sizes[field] > 0) memcpy(text, lamp_texts[field], lamp_sizes[field]);
      text += lamp_sizes[field];
    }
  }
  return block;
}

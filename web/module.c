/* The WebAssembly module is the core library and its C interface
 * (candorix/candorix.h), exported as they are, and one function of its own
 * for the JavaScript wrapper: candorix_web_record. */
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "candorix/candorix.h"

/* Where candorix_web_record puts each figure, in doubles from the start of
 * its block; core.js reads the block by the same numbers. */
enum {
  kIntegers = 0,        /* the 15 candorix_integer fields */
  kReals = 15,          /* the 6 candorix_real fields */
  kDirectRatios = 21,   /* where the 10 direct ratios are */
  kCAngles = 22,        /* where the C angles are, then their number */
  kGammaAngles = 24,    /* where the gamma angles are, then their number */
  kIntensities = 26,    /* where the intensities are, then their number */
  kPlaneAngles = 28,    /* where the stored rows' C-angles are, then their number */
  kPlaneRows = 30,      /* where each C-plane's stored row is, then their number */
  kLampSets = 32,       /* the number of lamp sets */
  kTextSizes = 33,      /* the bytes of each of the 6 texts */
  kLampSetFigures = 39, /* 8 per lamp set: count, 4 reals, the bytes of its 3 texts */
  kFiguresPerLampSet = 8,
  kTextCount = 6,
  kLampTextCount = 3
};

/* The record of a conversion that read its file, packed into one block so
 * that the wrapper takes it with one call instead of one per field: the
 * figures above as doubles (every int32, float and pointer is exact in a
 * double), then the bytes of the six texts and of the lamp sets' texts (type,
 * colour appearance, colour rendering) as UTF-8, one after another. The float arrays stay where the
 * conversion keeps them; the wrapper copies them out once. NULL when there is no memory for the
 * block. The caller frees it with free(). */
double* candorix_web_record(const candorix_conversion* conversion);

double* candorix_web_record(const candorix_conversion* conversion) {
  const int32_t lamp_sets = candorix_integer(conversion, CANDORIX_LAMP_SET_COUNT);
  const size_t lamp_set_count = lamp_sets > 0 ? (size_t)lamp_sets : 0;
  const char* texts[kTextCount];
  size_t sizes[kTextCount];
  uint64_t text_bytes = 0;
  for (int field = 0; field < kTextCount; ++field) {
    texts[field] = candorix_text_utf8(conversion, field, &sizes[field]);
    text_bytes += sizes[field];
  }
  for (size_t i = 0; i < lamp_set_count; ++i) {
    for (int field = 0; field < kLampTextCount; ++field) {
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

  for (int field = 0; field < 15; ++field) {
    block[kIntegers + field] = candorix_integer(conversion, field);
  }
  for (int field = 0; field < 6; ++field) {
    block[kReals + field] = candorix_real(conversion, field);
  }
  size_t count = 0;
  block[kDirectRatios] = (double)(uintptr_t)candorix_direct_ratios(conversion);
  block[kCAngles] = (double)(uintptr_t)candorix_c_angles(conversion, &count);
  block[kCAngles + 1] = (double)count;
  block[kGammaAngles] = (double)(uintptr_t)candorix_gamma_angles(conversion, &count);
  block[kGammaAngles + 1] = (double)count;
  block[kIntensities] = (double)(uintptr_t)candorix_intensities(conversion, &count);
  block[kIntensities + 1] = (double)count;
  block[kPlaneAngles] = (double)(uintptr_t)candorix_plane_angles(conversion, &count);
  block[kPlaneAngles + 1] = (double)count;
  block[kPlaneRows] = (double)(uintptr_t)candorix_plane_rows(conversion, &count);
  block[kPlaneRows + 1] = (double)count;
  block[kLampSets] = (double)lamp_set_count;

  char* text = (char*)(block + figures);
  for (int field = 0; field < kTextCount; ++field) {
    block[kTextSizes + field] = (double)sizes[field];
    if (sizes[field] > 0) memcpy(text, texts[field], sizes[field]);
    text += sizes[field];
  }
  for (size_t i = 0; i < lamp_set_count; ++i) {
    double* set = block + kLampSetFigures + kFiguresPerLampSet * i;
    set[0] = candorix_lamp_count(conversion, i);
    for (int field = 0; field < 4; ++field) {
      set[1 + field] = candorix_lamp_real(conversion, i, field);
    }
    for (int field = 0; field < kLampTextCount; ++field) {
      size_t size = 0;
      const char* lamp_text = candorix_lamp_text_utf8(conversion, i, field, &size);
      set[5 + field] = (double)size;
      if (size > 0) memcpy(text, lamp_text, size);
      text += size;
    }
  }
  return block;
}

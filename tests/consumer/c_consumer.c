/* Converts an EULUMDAT file in memory with the C interface and compares its
 * one output, name and bytes, with the file the program wrote.
 *   c_consumer INPUT SOURCE_PATH EXPECTED */
#include <candorix/candorix.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The whole file at `path` in a buffer the caller frees; null on failure. */
static unsigned char* ReadAll(const char* path, size_t* size) {
  FILE* file = fopen(path, "rb");
  unsigned char* bytes = NULL;
  size_t capacity = 0;
  *size = 0;
  if (file == NULL) return NULL;
  for (;;) {
    if (*size == capacity) {
      unsigned char* grown = realloc(bytes, capacity = capacity * 2 + 4096);
      if (grown == NULL) break;
      bytes = grown;
    }
    const size_t got = fread(bytes + *size, 1, capacity - *size, file);
    *size += got;
    if (got == 0) break;
  }
  const int failed = ferror(file) || bytes == NULL;
  fclose(file);
  if (failed) {
    free(bytes);
    return NULL;
  }
  return bytes;
}

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  size_t input_size = 0, expected_size = 0, output_size = 0, path_size = 0;
  unsigned char* input = ReadAll(argv[1], &input_size);
  unsigned char* expected = ReadAll(argv[3], &expected_size);
  candorix_conversion* conversion = candorix_convert(input, input_size, argv[2], strlen(argv[2]));
  int status = 1;
  if (input == NULL || expected == NULL || !candorix_ok(conversion) ||
      candorix_output_count(conversion) != 1) {
    fputs("not converted: ", stderr);
    fputs(candorix_reason(conversion), stderr);
    fputs("\n", stderr);
  } else {
    const unsigned char* bytes = candorix_output_bytes(conversion, 0, &output_size);
    const char* path = candorix_output_path(conversion, 0, &path_size);
    if (output_size == expected_size && memcmp(bytes, expected, output_size) == 0 &&
        path_size == strlen(argv[3]) && strcmp(path, argv[3]) == 0) {
      status = 0;
    } else {
      fputs("the conversion differs from ", stderr);
      fputs(argv[3], stderr);
      fputs("\n", stderr);
    }
  }
  candorix_free(conversion);
  free(input);
  free(expected);
  return status;
}

/* Converts an EULUMDAT file with Candorix's C interface, as the candorix
 * program does: `convert_c LAMP.ldt` writes LAMP.ies (or LAMP.i00, LAMP.i01,
 * ... for several lamp sets) next to it with the same messages and exit
 * status. Unlike the program, it writes each file in place, without its
 * replace-whole-or-not-at-all safety.
 *
 * Build: cc convert.c $(pkg-config --cflags --libs --static candorix)
 *        or link Candorix::candorix with CMake. */
#include <candorix/candorix.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The whole file at `path` in a buffer the caller frees, its size in
 * `*size`; null with errno set when it cannot be read. */
static unsigned char* ReadAll(const char* path, size_t* size) {
  FILE* file = fopen(path, "rb");
  unsigned char* bytes = NULL;
  size_t capacity = 0;
  int error = 0;
  *size = 0;
  if (file == NULL) return NULL;
  for (;;) {
    if (*size == capacity) {
      unsigned char* grown = realloc(bytes, capacity = capacity * 2 + 65536);
      if (grown == NULL) {
        error = ENOMEM;
        break;
      }
      bytes = grown;
    }
    const size_t got = fread(bytes + *size, 1, capacity - *size, file);
    *size += got;
    if (got == 0) {
      if (ferror(file)) error = errno != 0 ? errno : EIO;
      break;
    }
  }
  fclose(file);
  if (error != 0) {
    free(bytes);
    errno = error;
    return NULL;
  }
  return bytes;
}

/* "Could not read file PATH" on standard output, and why on standard error. */
static int Refuse(const char* path, long long line, const char* reason) {
  printf("Could not read file %s\n", path);
  if (line > 0) {
    fprintf(stderr, "candorix: %s:%lld: %s\n", path, line, reason);
  } else {
    fprintf(stderr, "candorix: %s: %s\n", path, reason);
  }
  return 1;
}

/* Writes the `size` bytes at `bytes` as the file `path`; 0 with errno set
 * when that fails. */
static int WriteAll(const char* path, const unsigned char* bytes, size_t size) {
  FILE* file = fopen(path, "wb");
  if (file == NULL) return 0;
  int error = 0;
  if (fwrite(bytes, 1, size, file) != size) error = errno != 0 ? errno : EIO;
  if (fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  errno = error;
  return error == 0;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "Usage: %s FILE.ldt\n", argc > 0 ? argv[0] : "convert_c");
    return 2;
  }
  const char* input = argv[1];
  size_t size = 0;
  unsigned char* bytes = ReadAll(input, &size);
  if (bytes == NULL) return Refuse(input, 0, strerror(errno));

  candorix_conversion* conversion = candorix_convert(bytes, size, input, strlen(input));
  free(bytes); /* the conversion keeps the record, not the input */
  if (conversion == NULL) return Refuse(input, 0, "out of memory");
  if (candorix_error(conversion) != CANDORIX_OK) {
    const int status =
        Refuse(input, (long long)candorix_line(conversion), candorix_reason(conversion));
    candorix_free(conversion);
    return status;
  }

  int status = 0;
  /* One output at a time: each is formatted when asked for and replaced by
   * the next, so memory holds one output however many lamp sets there are. */
  for (size_t i = 0; i < candorix_output_count(conversion); ++i) {
    const char* name = candorix_output_path(conversion, i, NULL);
    size_t ies_size = 0;
    const unsigned char* ies = candorix_output_bytes(conversion, i, &ies_size);
    if (ies == NULL) {
      printf("Could not write IESNA file %s\n", name);
      fprintf(stderr, "candorix: %s: out of memory\n", name);
      status = 1;
      break;
    }
    if (!WriteAll(name, ies, ies_size)) {
      printf("Could not write IESNA file %s\n", name);
      fprintf(stderr, "candorix: %s: %s\n", name, strerror(errno));
      status = 1;
      break;
    }
    printf("IESNA file %s written\n", name);
  }
  candorix_free(conversion);
  return status;
}

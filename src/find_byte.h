// Finding a byte in a run of bytes, as the line reader does for line ends
// and the end of the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace candorix {

// The first `byte` in [begin, end), or nullptr, eight bytes at a time: a
// word's bytes equal to `byte` become zero, and (x - 1...1) & ~x & 80...80
// is not zero exactly when one of its bytes is.
inline const char* FindByteByWords(const char* begin, const char* end, char byte) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  const std::uint64_t pattern = kOnes * static_cast<unsigned char>(byte);
  const char* p = begin;
  for (; end - p >= 8; p += 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    word ^= pattern;
    if (((word - kOnes) & ~word & kHighs) != 0) break;
  }
  for (; p != end; ++p) {
    if (*p == byte) return p;
  }
  return nullptr;
}

// The first `byte` in [begin, end), or nullptr. The C library's memchr
// where it is fast; the WebAssembly module's C library looks at four bytes
// at a time, where its 64-bit integers hold eight.
inline const char* FindByte(const char* begin, const char* end, char byte) {
#ifdef __EMSCRIPTEN__
  return FindByteByWords(begin, end, byte);
#else
  if (begin == end) return nullptr;
  return static_cast<const char*>(
      std::memchr(begin, static_cast<unsigned char>(byte), static_cast<std::size_t>(end - begin)));
#endif
}

}  // namespace candorix

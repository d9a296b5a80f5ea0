/*
 * Turns the name bytes of a zip member into UTF-8, choosing between three readings in a fixed
 * order. The flag word is tested first and settles the matter without a look at the extra fields;
 * otherwise these are walked to their end, and a name found there wins over code page 437. Both
 * UTF-8 sources go through the same replacement step, so malformed bytes in either become U+FFFD.
 * Nothing is kept between calls.
 */
#include "zip_names.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "text_utf8.h"

namespace candorix {
namespace {

// Code page 437 from 0x80 to 0xFF, as Unicode.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

unsigned char Byte(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]);
}

std::string Cp437(std::string_view raw) {
  std::string name;
  // A byte grows to at most three: the largest value in the table, 0x25A0, takes three bytes in
  // UTF-8, so no append has to reallocate.
  name.reserve(raw.size() * 3);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const unsigned char b = Byte(raw, i);
    if (b < 0x80) {
      name += static_cast<char>(b);
    } else {
      AppendUtf8(name, kCp437High[b - 0x80]);
    }
  }
  return name;
}

std::uint16_t Little16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(Byte(bytes, at) | (Byte(bytes, at + 1) << 8));
}

}  // namespace

std::string Utf8WithReplacements(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    const Utf8Sequence sequence = Utf8SequenceAt(bytes, at);
    if (sequence.valid) {
      out.append(bytes.substr(at, sequence.length));
    } else {
      out.append(kReplacement);
    }
    at += sequence.length;
  }
  return out;
}

std::string ZipMemberName(std::string_view raw, std::uint16_t flags, std::string_view extra) {
  if ((flags & 0x800) != 0) return Utf8WithReplacements(raw);
  // The Unicode Path field: tag, size, version 1, the CRC of the name as
  // stored, then the name in UTF-8.
  std::string_view unicode;
  bool found = false;
  for (std::size_t e = 0; e + 4 <= extra.size();) {
    const std::uint16_t tag = Little16(extra, e);
    const std::size_t size = Little16(extra, e + 2);
    if (tag == 0x7075 && size > 5 && Byte(extra, e + 4) == 1) {
      // Four header bytes, the version byte and four CRC bytes come before the name: with e = 0
      // and size 13 it runs from 9 to 17, eight bytes.
      const std::size_t start = e + 9;
      const std::size_t end = std::min(e + 4 + size, extra.size());
      unicode = start < end ? extra.substr(start, end - start) : std::string_view();
      found = true;
    }
    // The size leaves out the four header bytes. Adding them moves the walk on even past a field
    // of size 0, so the loop ends.
    e += 4 + size;
  }
  if (found) return Utf8WithReplacements(unicode);
  return Cp437(raw);
}

}  // namespace candorix

// What the first bytes of an input say it is, so that a file of another
// kind is refused for what it is instead of being read as EULUMDAT values:
// an LM-63 file, UTF-16 text, lines that end in CR only, XML, GLDF or zip.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace candorix {

enum class InputKind : std::uint8_t {
  kEulumdat,  // nothing says otherwise: read as EULUMDAT
  kLm63,      // first line IESNA... or IES:..., or a TILT= line
  kUtf16,     // a UTF-16 byte-order mark, or NULs every other byte
  kCrOnly,    // no LF in the first line, which holds CR line ends
  kXml,       // <?xml, or a first and a second line that begin with '<'
  kGldf,      // a zip archive holding product.xml
  kZip,       // another zip archive
};

// The bytes DetectInputKind looks at: the input's first ones, as many as it
// has up to this.
inline constexpr std::size_t kInputHeadSize = 4096;

// The kind of the input whose first bytes (up to kInputHeadSize, before any
// 0x1A) are `head`.
InputKind DetectInputKind(std::string_view head);

}  // namespace candorix

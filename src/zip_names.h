// The names of a zip archive's members as their writer meant them, in
// UTF-8: the archive's own character set is code page 437 unless a member
// says otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace candorix {

// The name of a member whose directory entry holds the name bytes `raw`,
// the general-purpose flags `flags` and the extra fields `extra`: `raw` as
// UTF-8 when bit 11 of the flags is set; else the UTF-8 name of its
// Info-ZIP Unicode Path field (tag 0x7075, version 1; the last one when
// there are several); else `raw` read as code page 437. Bytes that are no
// well-formed UTF-8 become U+FFFD, each maximal part of a sequence once,
// so that the name is always UTF-8. Throws std::bad_alloc when memory runs
// out.
std::string ZipMemberName(std::string_view raw, std::uint16_t flags, std::string_view extra);

// `bytes` with each maximal part of an ill-formed UTF-8 sequence as U+FFFD.
std::string Utf8WithReplacements(std::string_view bytes);

}  // namespace candorix

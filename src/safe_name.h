// One safe file name for a path inside a container, and the numbering of
// names that clash: the names the web page gives the outputs it packs, so
// that every front end names a container's outputs alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace candorix {

// At most this many UTF-16 units, the unit the page counts in.
inline constexpr std::size_t kSafeNameLongest = 200;

// `path` as one file name: its parts (split at / and \) each with the
// characters no file name may hold on Windows (U+0000-U+001F,
// U+007F-U+009F, < > : " / \ | ? *) as "_" and its trailing dots and
// blanks removed, the empty ones (and so "." and "..") left out, joined by
// "_"; "output" when none is left. A Windows device name (CON, PRN, AUX,
// NUL, COM0-9, LPT0-9, also with ¹²³) gets a "_" before it. Cut to
// kSafeNameLongest UTF-16 units, keeping an extension of 1 to 8 units, and
// never inside a character: a character of two units that would be cut in
// half is left out. Bytes that are no UTF-8 count one unit each and pass
// through. Throws std::bad_alloc when memory runs out.
std::string SafeFileName(std::string_view path);

// `safe` numbered `n`: " (n)" before its extension (the part from its last
// dot), or at its end.
std::string NumberedName(std::string_view safe, std::int32_t n);

// SafeFileName() of each of `paths`, in order, each one of its own: a name
// already taken (ignoring the case of ASCII letters) numbered 2, 3, ... as
// NumberedName() numbers it. Throws std::bad_alloc when memory runs out.
std::vector<std::string> UniqueSafeNames(const std::vector<std::string>& paths);

// Whether two names are the same but for the case of ASCII letters.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// `name` with its ASCII letters in lower case.
std::string LowerAscii(std::string_view name);

}  // namespace candorix

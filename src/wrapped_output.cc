/*
 * Both writers walk a view along the text and copy nothing until WritePiece puts each piece, with
 * its line end, straight into the room TextOutput reserves.
 */
#include "wrapped_output.h"

#include <cstddef>
#include <cstring>

namespace candorix {
namespace {

// Writes `lead`, then `piece` with each control byte but TAB as a space, then
// a line end.
void WritePiece(TextOutput& out, std::string_view piece, std::string_view lead = {}) {
  // Each byte is written as one byte, so this room is exact.
  char* at = out.Reserve(lead.size() + piece.size() + 2);
  if (!lead.empty()) std::memcpy(at, lead.data(), lead.size());
  at += lead.size();
  for (const char c : piece) {
    const auto byte = static_cast<unsigned char>(c);
    *at++ = (byte < 0x20 && byte != '\t') || byte == 0x7F ? ' ' : c;
  }
  at[0] = '\r';
  at[1] = '\n';
  out.Commit(at + 2);
}

}  // namespace

void WriteWrapped(TextOutput& out, std::string_view text, int width) {
  // Needs a width of at least 3: a limit of 0 would never shorten the rest.
  const auto limit = static_cast<std::size_t>(width - 2);
  std::string_view rest = text;
  while (rest.size() > limit) {
    std::size_t cut = rest.rfind(' ', limit);  // the last space of the first width - 1
    // After a cut the rest begins with a space; cutting at 0 again would loop forever.
    if (cut == std::string_view::npos || cut == 0) cut = limit;
    WritePiece(out, rest.substr(0, cut));
    rest.remove_prefix(cut);
  }
  WritePiece(out, rest);
}

void WriteContinued(TextOutput& out, std::string_view keyword, std::string_view text,
                    std::size_t limit) {
  if (text.empty()) {
    WritePiece(out, {}, keyword.substr(0, keyword.find_last_not_of(' ') + 1));
    return;
  }
  std::string_view lead = keyword;
  while (!text.empty()) {
    // Unsigned, so the lead must be shorter than the limit; 256 leaves 249 after "[MORE] ".
    const std::size_t room = limit - lead.size();
    std::size_t cut = text.size();
    std::size_t next = cut;
    if (text.size() > room) {
      cut = text.rfind(' ', room);  // what comes before it fits
      next = cut + 1;
      // A hard cut drops no character, so both positions agree.
      if (cut == std::string_view::npos || cut == 0) cut = next = room;
    }
    WritePiece(out, text.substr(0, cut), lead);
    text.remove_prefix(next);
    lead = "[MORE] ";
  }
}

}  // namespace candorix

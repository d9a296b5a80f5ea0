#include "wrapped_output.h"

#include <cstddef>

namespace candorix {
namespace {

// Writes `piece` and a line end, each control byte but TAB as a space.
void WritePiece(TextOutput& out, std::string_view piece) {
  char* at = out.Reserve(piece.size() + 2);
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
  const auto limit = static_cast<std::size_t>(width - 2);
  std::string_view rest = text;
  while (rest.size() > limit) {
    std::size_t cut = rest.rfind(' ', limit);  // the last space of the first width - 1
    if (cut == std::string_view::npos || cut == 0) cut = limit;
    WritePiece(out, rest.substr(0, cut));
    rest.remove_prefix(cut);
  }
  WritePiece(out, rest);
}

}  // namespace candorix

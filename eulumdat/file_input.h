// Reads a whole regular file into memory.
#pragma once

#include <string>

namespace candorix {

// Replaces `content` with the bytes of the regular file at `path` (a link to
// one is followed). Returns false for anything else (missing, a directory, a
// device, a FIFO, a socket) or on a read error, without blocking on it.
bool ReadRegularFile(const std::string& path, std::string& content);

}  // namespace candorix

// Reads a whole regular file into memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "byte_buffer.h"

namespace candorix {

// The bytes of a file. Its buffer goes on to ByteBuffer::Recycle at the end.
struct FileContent {
  FileContent() = default;
  FileContent(const FileContent&) = delete;
  FileContent& operator=(const FileContent&) = delete;
  ~FileContent() { ByteBuffer::Recycle(std::move(buffer)); }
  std::string_view view() const { return {buffer.data(), size}; }

  ByteBuffer buffer;
  std::size_t size = 0;
};

// Replaces `content` with the bytes of the regular file at `path` (a link to
// one is followed). Returns false for anything else (missing, a directory, a
// device, a FIFO, a socket) or on a read error, without blocking on it.
bool ReadRegularFile(const std::string& path, FileContent& content);

}  // namespace candorix

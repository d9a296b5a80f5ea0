// Shared by the fuzz targets: a private scratch directory per process and
// checks that abort, so that libFuzzer records the input that broke them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "candorix/luminaire_data.h"

namespace candorix::fuzz {

// A directory made with mkdtemp on first use and removed when the process
// exits normally.
const std::string& ScratchDir();

// Replaces `path` with a new file of `size` bytes; aborts when that fails.
void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size);

// The bytes of the file at `path`; aborts when it can't be read.
std::string ReadBytes(const std::string& path);

// Prints `what` and aborts when `condition` is false.
void Check(bool condition, const char* what);

// Hands out a string in pieces of at most `piece` bytes, as a ByteSource.
struct Pieces {
  std::string_view rest;
  std::size_t piece;
  static std::int64_t Read(void* context, char* buffer, std::size_t capacity);
};

// Whether two records hold the same values, floats compared by bit pattern.
bool SameRecord(const LuminaireData& a, const LuminaireData& b);

}  // namespace candorix::fuzz

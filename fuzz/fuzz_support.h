// Shared by the fuzz targets: a private scratch directory per process and
// checks that abort, so that libFuzzer records the input that broke them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace candorix::fuzz

// The driver's system calls: messages to standard output, and whether two
// paths name one file.
#pragma once

#include <string>
#include <string_view>

namespace candorix {

// Writes `text` to standard output as it is, unbuffered. A console message is
// no part of the result, so a failure is ignored.
void WriteStandardOutput(std::string_view text);

// Whether both paths exist and name the same file, through any name or link.
bool SameFile(const std::string& first, const std::string& second);

}  // namespace candorix

// The command line of candorix: usage text, version, reading, one file per
// lamp set.
#pragma once

#include <cstdio>

namespace candorix {

// Writes the usage text to `stream`: standard error, or standard output
// when --help asks for it.
void PrintUsage(std::FILE* stream = stderr);

// Runs the program on its command line and returns the exit status: 0 after
// the usage text, the version or a complete conversion, 1 when the input
// can't be read or an output file can't be written.
int RunCandorix(int argc, const char* const* argv);

}  // namespace candorix

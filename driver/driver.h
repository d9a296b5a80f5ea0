// The command line of candorix: usage text, version, reading, one file per
// lamp set.
#pragma once

#include <cstdio>

namespace candorix {

// Writes the short usage text that -? asks for to `stream`.
void PrintUsage(std::FILE* stream = stderr);

// Runs the program on its command line and returns the exit status. Before
// "--", the first -?, --help or --version is answered and nothing is
// converted; every other argument is a file, converted in order as a run of
// its own would convert it. No file at all shows the usage text. 0 after the
// usage text, the help, the version or when every file was converted; 1
// when any file can't be read or any output file can't be written, or when
// standard output can't take the help or the version.
int RunCandorix(int argc, const char* const* argv);

}  // namespace candorix

// The command line of candorix: usage text, reading, one file per lamp set.
#pragma once

namespace candorix {

// Writes the usage text to standard error.
void PrintUsage();

// Runs the program on its command line and returns the exit status: 0 after
// the usage text or a complete conversion, 1 when the input can't be read or
// an output file can't be written.
int RunCandorix(int argc, const char* const* argv);

}  // namespace candorix

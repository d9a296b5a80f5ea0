// Converts an EULUMDAT file with Candorix's C++ interface, as the candorix
// program does: `convert_cpp LAMP.ldt` writes LAMP.ies (or LAMP.i00,
// LAMP.i01, ... for several lamp sets) next to it with the same messages and
// exit status.
//
// Build (C++17 or later): c++ -std=c++17 convert.cc $(pkg-config --cflags --libs candorix)
//        or link Candorix::candorix with CMake.
#include <candorix/luminaire_data.h>
#include <candorix/output_path.h>

#include <cstdint>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: " << (argc > 0 ? argv[0] : "convert_cpp") << " FILE.ldt\n";
    return 2;
  }
  const std::string input = argv[1];

  // Reads the file as it is needed: memory follows its values, not its size.
  candorix::LuminaireData record;
  const candorix::ReadResult read = record.ReadEulumdat(input);
  if (!read) {
    std::cout << "Could not read file " << input << '\n' << std::flush;
    std::cerr << "candorix: " << input;
    if (read.line > 0) std::cerr << ':' << read.line;
    std::cerr << ": " << read.reason << '\n';
    return 1;
  }

  for (std::int32_t i = 0; i < record.lampSetCount; ++i) {
    const std::string name = candorix::OutputPath(input, i, record.lampSetCount);
    if (!record.WriteIes(name, input, i)) {
      std::cout << "Could not write IESNA file " << name << '\n' << std::flush;
      std::cerr << "candorix: " << name << ": could not be written\n";
      return 1;
    }
    std::cout << "IESNA file " << name << " written\n";
  }
  return 0;
}

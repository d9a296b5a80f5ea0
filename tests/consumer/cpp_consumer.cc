// Converts an EULUMDAT file in memory with the C++17 interface and compares
// the LM-63-1995 file of its one lamp set with the one the program wrote.
//   cpp_consumer INPUT SOURCE_PATH EXPECTED
#include <candorix/candorix.h>
#include <candorix/export.h>
#include <candorix/luminaire_data.h>
#include <candorix/output_path.h>
#include <candorix/read_result.h>
#include <candorix/version.h>

#if __cplusplus != 201703L
#error "compiled as C++17 to show that the public headers need no later standard"
#endif

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

static std::string ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  candorix::LuminaireData record;
  const candorix::ReadResult read = record.ParseEulumdat(ReadAll(argv[1]));
  std::string ies;
  if (!read || !record.FormatIes(ies, argv[2], 0)) {
    std::cerr << argv[1] << ": not converted: " << read.reason << '\n';
    return 1;
  }
  if (ies != ReadAll(argv[3])) {
    std::cerr << "the conversion differs from " << argv[3] << '\n';
    return 1;
  }
  return 0;
}

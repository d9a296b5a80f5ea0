// The core against the command line: for every .ldt file in the directories
// given, ParseEulumdat of its bytes and FormatIes of each lamp set must give
// exactly the files and messages the program gives, and a refusal must be
// the program's refusal.
//   core_matches_program DIR...
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "candorix/luminaire_data.h"
#include "candorix/output_path.h"
#include "test_support.h"

namespace candorix::test {
namespace {

// The mismatches between the core and the program for one file, as text.
std::string Compare(const std::filesystem::path& input) {
  const std::string bytes = ReadFile(input.string());
  const std::string name = input.filename().string();
  TempDir dir;
  WriteFile(dir / name, bytes);
  const RunResult run = RunCandorixBinary({name}, dir.path());

  LuminaireData record;
  const ReadResult read = record.ParseEulumdat(bytes);
  std::string expectedOut;
  std::vector<std::string> files = {name};
  std::string problems;
  if (!read) {
    expectedOut = "Could not read file " + name + "\n";
  } else {
    for (std::int32_t i = 0; i < record.lampSetCount; ++i) {
      const std::string output = OutputPath(name, i, record.lampSetCount);
      expectedOut += "IESNA file " + output + " written\n";
      files.push_back(output);
      std::string formatted;
      if (!record.FormatIes(formatted, name, i)) problems += "  FormatIes failed\n";
      if (!std::filesystem::exists(dir / output) || ReadFile(dir / output) != formatted) {
        problems += "  " + output + " differs from FormatIes\n";
      }
    }
  }
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  if (run.out != expectedOut) problems += "  standard output:\n" + run.out;
  if (run.status != (read ? 0 : 1)) problems += "  status " + std::to_string(run.status) + "\n";
  if (dir.Entries() != files) problems += "  other files than expected\n";
  return problems;
}

}  // namespace
}  // namespace candorix::test

int main(int argc, char** argv) {
  return candorix::test::CompareEveryInput(argc, argv, candorix::test::Compare);
}

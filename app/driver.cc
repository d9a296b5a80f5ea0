#include "driver.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "candorix/luminaire_data.h"
#include "output_path.h"
#include "platform.h"

namespace candorix {
namespace {

// One message line on standard output, in one write.
void PrintLine(std::string_view before, const std::string& path, std::string_view after) {
  std::string line;
  line.reserve(before.size() + path.size() + after.size());
  line.append(before).append(path).append(after);
  WriteStandardOutput(line);
}

// One file per lamp set, in order, stopping at the first that can't be
// written. Returns whether every file was written.
bool WriteLampSets(const LuminaireData& record, const std::string& inputPath) {
  const PathParts parts = SplitPath(inputPath);
  for (std::int32_t i = 0; i < record.lampSetCount; ++i) {
    const std::string outputPath = OutputPath(parts, i, record.lampSetCount);
    // Never replace the input with its own conversion.
    if (SameFile(outputPath, inputPath) || !record.WriteIes(outputPath, inputPath, i)) {
      PrintLine("Could not write IESNA file ", outputPath, "\n");
      return false;
    }
    PrintLine("IESNA file ", outputPath, " written\n");
  }
  return true;
}

}  // namespace

void PrintUsage() {
  static const char* const kUsage[20] = {
      "CANDORIX - Photometric Data File Conversion Utility",
      "",
      "Version:   1.00C",
      "Released:  May 23, 2002",
      "Author:    The Candorix developers",
      "",
      "Purpose:   This freeware utility program converts EULUMDAT photometric",
      "           data files into equivalent IESNA LM-63-1995 data files.",
      "",
      "Usage:     CANDORIX <filename>",
      "",
      "           where <filename> is the file name of an EULUMDAT file.",
      "",
      "Result:    If the EULUMDAT file contains only one lamp description the",
      "           equivalent LM-63-1995 file is named \"filename.ies\". If it",
      "           contains more than one lamp description, each equivalent",
      "           LM-63-1995 file is named \"filename.i$$\", where \"$$\" is the",
      "           lamp number.",
      "",
      "Example:   \"CANDORIX abc123.ldt\" produces the LM-63 file \"abc123.ies\".",
  };
  for (const char* line : kUsage) {
    (void)std::fputs(line, stderr);
    (void)std::fputc('\n', stderr);
  }
}

int RunCandorix(int argc, const char* const* argv) {
  if (argc != 2 || std::strcmp(argv[1], "-?") == 0) {
    PrintUsage();
    return 0;
  }
  const std::string inputPath = argv[1];
  LuminaireData record;
  if (!record.ReadEulumdat(inputPath)) {
    PrintLine("Could not read file ", inputPath, "\n");
    return 1;
  }
  return WriteLampSets(record, inputPath) ? 0 : 1;
}

}  // namespace candorix

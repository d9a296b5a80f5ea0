// Interim: the old driver's platform calls on Windows, through the Windows
// file layer, until the driver uses files.h itself.
#include <string>

#include "files.h"
#include "platform.h"

namespace candorix {

void WriteStandardOutput(std::string_view text) { app::WriteStandardOutput(text); }

bool SameFile(const std::string& first, const std::string& second) {
  app::InputFile a;
  app::InputFile b;
  std::string reason;
  return a.Open(first, reason) && b.Open(second, reason) && a.Identity() == b.Identity();
}

}  // namespace candorix

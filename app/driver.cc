#include "driver.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>

#include "candorix/luminaire_data.h"
#include "files.h"
#include "output_path.h"

namespace candorix {
namespace {

// Bridge to the core until its in-memory interface lands: reading by path,
// formatting through a file in memory.
bool ReadRecord(LuminaireData& record, app::InputFile& input, const std::string& path,
                std::int64_t& line, std::string& reason) {
  (void)input;
  line = 0;
  if (record.ReadEulumdat(path)) return true;
  reason = "not a complete EULUMDAT file";
  return false;
}

bool FormatLampSet(const LuminaireData& record, std::string& out, const std::string& path,
                   std::int32_t index) {
  const int fd = ::memfd_create("candorix", MFD_CLOEXEC);
  if (fd < 0) return false;
  bool ok = record.WriteIes("/proc/self/fd/" + std::to_string(fd), path, index);
  char block[65536];
  for (off_t at = 0; ok;) {
    const ssize_t got = ::pread(fd, block, sizeof block, at);
    if (got < 0) ok = false;
    if (got <= 0) break;
    out.append(block, static_cast<std::size_t>(got));
    at += got;
  }
  (void)::close(fd);
  return ok;
}

std::string LampSetOutputPath(const std::string& path, std::int32_t index, std::int32_t count) {
  return OutputPath(SplitPath(path), index, count);
}

// One message line, written in one piece; in pieces when there is no memory
// to join them.
void Say(void (*write)(std::string_view), std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (const std::string_view part : parts) size += part.size();
  try {
    std::string line;
    line.reserve(size);
    for (const std::string_view part : parts) line.append(part);
    write(line);
  } catch (const std::bad_alloc&) {
    for (const std::string_view part : parts) write(part);
  }
}

std::string_view OutOfMemory() { return std::strerror(ENOMEM); }

// "Could not read file <path>" on standard output, and why on standard error:
// "candorix: <path>:<line>: <reason>", without the line when there is none.
int RefuseInput(std::string_view path, std::int64_t line, std::string_view reason) {
  Say(app::WriteStandardOutput, {"Could not read file ", path, "\n"});
  char number[24];
  const auto end = std::to_chars(number, number + sizeof number, line).ptr;
  const std::string_view lineText =
      line > 0 ? std::string_view(number, static_cast<std::size_t>(end - number)) : "";
  Say(app::WriteStandardError,
      {"candorix: ", path, line > 0 ? ":" : "", lineText, ": ", reason, "\n"});
  return 1;
}

// Reads the input, then writes one file per lamp set in order, stopping at
// the first that can't be written. Returns the exit status.
int Convert(const char* argument) {
  std::string path;
  LuminaireData record;
  app::InputFile input;
  std::int64_t line = 0;
  std::string reason;
  try {
    path = argument;
    if (!input.Open(path, reason)) return RefuseInput(path, 0, reason);
    if (!ReadRecord(record, input, path, line, reason)) return RefuseInput(path, line, reason);
  } catch (const std::bad_alloc&) {
    return RefuseInput(argument, line, OutOfMemory());
  }

  std::string bytes;  // the output of one lamp set, its memory kept for the next
  std::string name;
  for (std::int32_t i = 0; i < record.lampSetCount; ++i) {
    std::string_view why;
    name.clear();
    try {
      name = LampSetOutputPath(path, i, record.lampSetCount);
      bytes.clear();
      if (!FormatLampSet(record, bytes, path, i)) {
        why = OutOfMemory();
      } else if (!app::ReplaceFile(name, bytes, input.Identity(), reason)) {
        why = reason;
      }
    } catch (const std::bad_alloc&) {
      why = OutOfMemory();
    }
    if (!why.empty()) {
      Say(app::WriteStandardOutput, {"Could not write IESNA file ", name, "\n"});
      Say(app::WriteStandardError, {"candorix: ", name, ": ", why, "\n"});
      return 1;
    }
    Say(app::WriteStandardOutput, {"IESNA file ", name, " written\n"});
  }
  return 0;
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
  return Convert(argv[1]);
}

}  // namespace candorix

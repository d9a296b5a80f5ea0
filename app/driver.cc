#include "driver.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>

#include "candorix/luminaire_data.h"
#include "candorix/output_path.h"
#include "candorix/version.h"
#include "escaped_text.h"
#include "files.h"
#include "output_path.h"

namespace candorix {
namespace {

// The reader's own words for memory that ran out, used for the writer too.
constexpr char kOutOfMemory[] = "out of memory";

std::int64_t ReadInput(void* context, char* buffer, std::size_t capacity) {
  return static_cast<platform::InputFile*>(context)->Read(buffer, capacity);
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

// "Could not read file <path>" on standard output, and why on standard error:
// "candorix: <path>:<line>: <reason>", without the line when there is none.
int RefuseInput(std::string_view argument, std::int64_t line, std::string_view reason) {
  std::string storage;
  std::string_view path = argument;
  try {
    path = EscapeControls(argument, storage);
  } catch (const std::bad_alloc&) {
    path = {};
  }
  Say(platform::WriteStandardOutput, {"Could not read file ", path, "\n"});
  char number[24];
  const auto end = std::to_chars(number, number + sizeof number, line).ptr;
  const std::string_view lineText =
      line > 0 ? std::string_view(number, static_cast<std::size_t>(end - number)) : "";
  Say(platform::WriteStandardError,
      {"candorix: ", path, line > 0 ? ":" : "", lineText, ": ", reason, "\n"});
  return 1;
}

// Reads the input, then writes one file per lamp set in order, stopping at
// the first that can't be written. Returns the exit status. Memory that runs
// out is an ordinary failure: the core never throws, and std::bad_alloc
// from the strings here is caught.
int Convert(const char* argument) {
  std::string path;
  LuminaireData record;
  platform::InputFile input;
  std::string reason;
  // The output names, and their escaped forms, take no memory of their own
  // once this is reserved: whatever fails later, a message can name the file.
  std::string name;
  std::string shown;
  PathParts parts;
  try {
    path = argument;
    parts = SplitPath(path);
    name.reserve(path.size() + 16);
    if (EscapeControls(path, shown).data() != path.data()) shown.reserve(4 * (path.size() + 16));
    if (!input.Open(path, reason)) return RefuseInput(argument, 0, reason);
    ByteSource source;
    source.read = ReadInput;
    source.context = &input;
    source.size = input.Size();
    ReadResult result = record.ReadEulumdat(source);
    if (!result) {
      return RefuseInput(argument, result.line,
                         result.reason.empty() ? std::string_view(kOutOfMemory) : result.reason);
    }
  } catch (const std::bad_alloc&) {
    return RefuseInput(argument, 0, kOutOfMemory);
  }

  for (std::int32_t i = 0; i < record.lampSetCount; ++i) {
    bool written = false;
    std::string_view why = kOutOfMemory;
    name.clear();
    AppendOutputPath(name, parts, i, record.lampSetCount);
    const std::string_view nameShown = EscapeControls(name, shown);
    // Held from before the output is put in place until it is announced, so
    // that an interrupt never leaves a complete output unannounced.
    platform::InterruptsHeld held;
    try {
      written = platform::WriteIesFile(record, name, path, i, input.Identity(), reason, &held);
      why = reason;
    } catch (const std::bad_alloc&) {
      why = kOutOfMemory;
    }
    if (!written) {
      Say(platform::WriteStandardOutput, {"Could not write IESNA file ", nameShown, "\n"});
      Say(platform::WriteStandardError, {"candorix: ", nameShown, ": ", why, "\n"});
      return 1;
    }
    Say(platform::WriteStandardOutput, {"IESNA file ", nameShown, " written\n"});
  }
  return 0;
}

}  // namespace

void PrintUsage(std::FILE* stream) {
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
    (void)std::fputs(line, stream);
    (void)std::fputc('\n', stream);
  }
}

int RunCandorix(int argc, const char* const* argv) {
  if (argc != 2 || std::strcmp(argv[1], "-?") == 0) {
    PrintUsage();
    return 0;
  }
  // GNU's two requests, on standard output: no file was ever named so.
  if (std::strcmp(argv[1], "--help") == 0) {
    PrintUsage(stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    (void)std::fputs("candorix " CANDORIX_VERSION_STRING
                     "\n"
                     "Copyright (c) 2026 The Candorix developers. MIT License: free to use,"
                     " change and pass on, with no warranty.\n",
                     stdout);
    return 0;
  }
  return Convert(argv[1]);
}

}  // namespace candorix

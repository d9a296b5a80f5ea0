#include "driver.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

#include "candorix/lm63.h"
#include "candorix/output_options.h"
#include "candorix/version.h"
#include "convert_file.h"
#include "escaped_text.h"
#include "files.h"

namespace candorix {
namespace {

// The words for memory that ran out before the input could be opened.
constexpr char kOutOfMemory[] = "out of memory";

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

// What the announcement needs: the room for an output name's escaped form,
// and the outcome, whose input format names the outputs' kind.
struct Announcement {
  std::string* shown;
  const platform::Outcome* outcome;
};

// The kind of the outputs an input gives, as the messages name it.
std::string_view OutputKind(const platform::Outcome& outcome) {
  return outcome.format == InputFormat::kLm63 ? "EULUMDAT file " : "IESNA file ";
}

// "IESNA file <name> written" (or "EULUMDAT file ..." for an LM-63 input),
// as soon as the output is in place.
void Announce(void* context, std::string_view output) {
  const auto& announcement = *static_cast<const Announcement*>(context);
  std::string_view shown = output;
  try {
    shown = EscapeControls(output, *announcement.shown);
  } catch (const std::bad_alloc&) {
    // A member's output name may outgrow the room reserved for the input's:
    // then as it is.
  }
  Say(platform::WriteStandardOutput, {OutputKind(*announcement.outcome), shown, " written\n"});
}

// "Could not write IESNA file <name>" (or "EULUMDAT file ...") on standard
// output, and why on standard error.
void RefuseOutput(const platform::Outcome& outcome, std::string& shown) {
  const std::string_view nameShown = EscapeControls(outcome.path, shown);
  Say(platform::WriteStandardOutput, {"Could not write ", OutputKind(outcome), nameShown, "\n"});
  Say(platform::WriteStandardError, {"candorix: ", nameShown, ": ", outcome.Reason(), "\n"});
}

// What the EULUMDAT form of an LM-63 input (`path`) does not hold as it has it.
void SayNotes(std::string_view path, const platform::Outcome& outcome, std::string& shown) {
  for (const std::string& note : outcome.notes) {
    Say(platform::WriteStandardError,
        {"candorix: ", EscapeControls(path, shown), ": ", note, "\n"});
  }
}

// A container's member once converted or refused: its notes and its
// failure, as a file's, the member named by the container's path, "/" and
// its name.
void ReportMember(void* context, std::string_view member, const platform::Outcome& outcome) {
  try {
    std::string& shown = *static_cast<std::string*>(context);
    SayNotes(member, outcome, shown);
    if (outcome.stage == platform::Stage::kInput) {
      RefuseInput(member, outcome.line, outcome.Reason());
    } else if (outcome.stage == platform::Stage::kOutput) {
      RefuseOutput(outcome, shown);
    }
  } catch (const std::bad_alloc&) {
    // The member's failure still counts in the container's status.
  }
}

// Converts the file, announcing each output as it is put in place, and
// reports the failure that stopped it (for a container, each member's as it
// comes). Returns the exit status. Memory that runs out is an ordinary
// failure: std::bad_alloc from the strings here is caught.
int Convert(const char* argument, const OutputOptions& options) {
  std::string path;
  // The output names' escaped forms take no memory of their own once this
  // is reserved: whatever fails later, a message can name the file.
  std::string shown;
  platform::Outcome outcome;
  try {
    path = argument;
    if (EscapeControls(path, shown).data() != path.data()) shown.reserve(4 * (path.size() + 16));
  } catch (const std::bad_alloc&) {
    return RefuseInput(argument, 0, kOutOfMemory);
  }
  Announcement announcement{&shown, &outcome};
  const platform::Announcer announcer{Announce, &announcement};
  std::string memberShown;
  const platform::MemberReporter reporter{ReportMember, &memberShown};
  const bool converted = platform::ConvertFile(path, options, outcome, &announcer, &reporter);
  SayNotes(path, outcome, shown);
  if (converted) return 0;
  // Each member that failed has said so.
  if (outcome.stage == platform::Stage::kMembers) return 1;
  if (outcome.stage == platform::Stage::kInput) {
    return RefuseInput(argument, outcome.line, outcome.Reason());
  }
  RefuseOutput(outcome, shown);
  return 1;
}

// Writes `text` to standard output and flushes it: 0, or 1 with the
// reason on standard error when standard output can't take it (a full
// disk, /dev/full), so that a help or version nobody got is no success.
int WriteAnswer(const char* text) {
  errno = 0;
  const bool written = std::fputs(text, stdout) >= 0 && std::fflush(stdout) == 0;
  if (written) return 0;
  const int error = errno;
  std::clearerr(stdout);
  const std::string reason =
      error != 0 ? std::generic_category().message(error) : std::string("write error");
  Say(platform::WriteStandardError, {"candorix: standard output: ", reason, "\n"});
  return 1;
}

int PrintHelp() {
  return WriteAnswer(
      "Usage: candorix [--lm63=EDITION] [--] FILE...\n"
      "       candorix -? | --help | --version\n"
      "\n"
      "Converts each EULUMDAT file (.ldt) into IESNA LM-63 files next to it,\n"
      "one per lamp set: FILE.ies for one, FILE.i00, FILE.i01, ... for several.\n"
      "An IESNA LM-63 file of any edition (told by its content, not its name)\n"
      "becomes one EULUMDAT file next to it, FILE.ldt.\n"
      "A GLDF container or any zip archive has each of its EULUMDAT and LM-63\n"
      "members (named .ldt or .ies) converted so, each output next to the\n"
      "container named after it and the member: product.gldf_ldc_lamp.ies.\n"
      "The files are converted in order; a file that fails does not stop the rest.\n"
      "\n"
      "  --lm63=EDITION  the edition of the outputs: 1995 (the default), 2002 or\n"
      "             2019; also --lm63 EDITION. With 2002 and 2019 several lamp sets\n"
      "             give FILE_00.ies, FILE_01.ies, ...\n"
      "  -?         the short usage text, on standard error\n"
      "  --help     this help\n"
      "  --version  the version and the licence\n"
      "  --         what follows is file names only, even -? or --help\n"
      "\n"
      "Standard output has one line per output file, \"IESNA file PATH written\"\n"
      "(\"EULUMDAT file PATH written\"), or \"Could not read file PATH\" or\n"
      "\"Could not write IESNA file PATH\" (\"Could not write EULUMDAT file PATH\").\n"
      "After each failure standard error says why, as \"candorix: PATH:LINE: REASON\"\n"
      "(without LINE when there is none). A member's PATH is the container's, \"/\"\n"
      "and the member's name.\n"
      "\n"
      "Exit status: 0 when every file was converted (or a help, usage or version\n"
      "text was shown), 1 when any file could not be read or any output could not\n"
      "be written.\n"
      "\n"
      "The manual: man candorix (docs/command-line.md in the sources).\n");
}

int PrintVersion() {
  return WriteAnswer("candorix " CANDORIX_VERSION_STRING
                     "\n"
                     "Copyright (c) 2026 The Candorix developers. MIT License: free to use,"
                     " change and pass on, with no warranty.\n");
}

constexpr std::string_view kEditionOption = "--lm63";

// How many arguments from `a` on (before `end`) are an --lm63 option: 0 for
// none, 1 for --lm63=EDITION, 2 for --lm63 EDITION (1 when nothing follows).
int EditionOptionLength(const char* const* a, const char* const* end) {
  const std::string_view argument = *a;
  if (argument == kEditionOption) return a + 1 == end ? 1 : 2;
  return argument.starts_with(kEditionOption) && argument[kEditionOption.size()] == '=' ? 1 : 0;
}

// The value of the --lm63 option at `a`, `length` arguments long; null
// when none follows.
const char* EditionValue(const char* const* a, int length) {
  if (length == 2) return a[1];
  if (std::string_view(*a) == kEditionOption) return nullptr;
  return *a + kEditionOption.size() + 1;
}

// Sets `edition` to the one `value` names: 1995, 2002 or 2019.
bool EditionOf(const char* value, Lm63Edition& edition) {
  if (value == nullptr) return false;
  for (const Lm63Edition e : {Lm63Edition::k1995, Lm63Edition::k2002, Lm63Edition::k2019}) {
    char year[8];
    const auto end = std::to_chars(year, year + sizeof year, static_cast<int>(e)).ptr;
    if (std::string_view(year, static_cast<std::size_t>(end - year)) == value) {
      edition = e;
      return true;
    }
  }
  return false;
}

// An --lm63 option that names no edition: said on standard error, status 1,
// and nothing converted.
int RefuseEdition(const char* value) {
  std::string storage;
  std::string_view shown;
  try {
    if (value != nullptr) shown = EscapeControls(value, storage);
  } catch (const std::bad_alloc&) {
    shown = {};
  }
  Say(platform::WriteStandardError,
      {"candorix: --lm63 takes 1995, 2002 or 2019", value != nullptr ? ", not \"" : "", shown,
       value != nullptr ? "\"" : "", "\n"});
  return 1;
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
  // The first request among the options answers the command line; "--"
  // makes every argument after it a file name. The edition, wherever it is
  // given before "--", is every output's; the last one given counts.
  const char* const* files = argv + 1;
  const char* const* end = argv + (argc > 0 ? argc : 1);
  OutputOptions options;
  int fileCount = 0;
  bool optionsEnded = false;
  for (const char* const* a = files; a != end; ++a) {
    if (!optionsEnded) {
      if (std::strcmp(*a, "--") == 0) {
        optionsEnded = true;
        continue;
      }
      if (std::strcmp(*a, "-?") == 0) {
        PrintUsage();
        return 0;
      }
      if (std::strcmp(*a, "--help") == 0) return PrintHelp();
      if (std::strcmp(*a, "--version") == 0) return PrintVersion();
      if (const int length = EditionOptionLength(a, end); length != 0) {
        const char* const value = EditionValue(a, length);
        if (!EditionOf(value, options.lm63)) return RefuseEdition(value);
        a += length - 1;
        continue;
      }
    }
    ++fileCount;
  }
  if (fileCount == 0) {
    PrintUsage();
    return 0;
  }
  // Each file as a run of its own would convert it; a failure does not stop
  // the files after it, and the status says whether any failed.
  int status = 0;
  optionsEnded = false;
  for (const char* const* a = files; a != end; ++a) {
    if (!optionsEnded && std::strcmp(*a, "--") == 0) {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded) {
      if (const int length = EditionOptionLength(a, end); length != 0) {
        a += length - 1;
        continue;
      }
    }
    if (Convert(*a, options) != 0) status = 1;
  }
  return status;
}

}  // namespace candorix

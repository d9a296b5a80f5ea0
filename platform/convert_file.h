// The conversion of one file, written once for every front end: the input
// opened and read through the file layer, then for each lamp set in order
// its output named, formatted and put in place, stopping at the first that
// fails. The outcome is typed: front ends turn its codes into their own
// messages, exceptions or error numbers and never look at its words.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/luminaire_data.h"
#include "candorix/output_options.h"
#include "candorix/read_result.h"
#include "container_names.h"
#include "files.h"
#include "output_path.h"

namespace candorix::platform {

// Where a conversion stopped.
enum class Stage : std::uint8_t {
  kDone,     // every output is in place
  kInput,    // the input could not be opened or read: readError says why
  kOutput,   // an output could not be written: writeError says why
  kMembers,  // a container's members were each converted or refused, and some refused
};

// What a conversion did. Its strings keep their room when it is used again.
struct Outcome {
  Stage stage = Stage::kDone;
  // At the input: kSystem, kNotRegularFile, one of the reader's refusals,
  // or kOutOfMemory.
  ReadError readError = ReadError::kNone;
  // At an output: what the file layer refused, or kOutOfMemory.
  FileError writeError = FileError::kNone;
  // The system's error code (errno, or a Windows error code) where the
  // system refused, else 0.
  int systemError = 0;
  // The physical line where reading stopped; 0 for none.
  std::int64_t line = 0;
  // The failure's words; empty where memory ran out before they could be
  // had (Reason() has them then).
  std::string reason;
  // The file concerned: the input, or the output that failed; while the
  // outputs are written, the one being written.
  std::string path;
  // The outputs the input calls for (one per lamp set), and how many of
  // them, in lamp-set order, are in place.
  std::int32_t outputCount = 0;
  std::int32_t written = 0;
  // The input's format, by its content: an EULUMDAT file gives LM-63
  // files, an LM-63 file one EULUMDAT file. For a container, the format of
  // the member whose outputs are being written (at the end, the last one's).
  InputFormat format = InputFormat::kEulumdat;
  // Whether the input is a container (a zip archive), the members it has
  // to convert (those named .ldt or .ies) and how many of them converted.
  bool container = false;
  std::int32_t memberCount = 0;
  std::int32_t membersConverted = 0;
  // What the EULUMDAT form of an LM-63 input does not hold as the file has
  // it (Lm63Details::notes).
  std::vector<std::string> notes;

  explicit operator bool() const { return stage == Stage::kDone; }
  // The failure's words, "out of memory" where memory ran out before they
  // could be had; "" when done.
  std::string_view Reason() const;
};

// Told of each output as soon as it is in place, before the next is begun.
// Interrupting signals are held from just before the output is put in place
// until `announce` returns, so that an interrupt never leaves a complete
// output unannounced.
struct Announcer {
  void (*announce)(void* context, std::string_view output) = nullptr;
  void* context = nullptr;
};

// Told of each member of a container once it is converted or refused, with
// the member's path (the container's path, "/" and the member's name) and
// its own outcome: stage kDone, kInput with the member's refusal (its path
// the member's), or kOutput with the output that failed; its format and
// its notes.
struct MemberReporter {
  void (*report)(void* context, std::string_view member, const Outcome& outcome) = nullptr;
  void* context = nullptr;
};

// Converts the file at `path`, told EULUMDAT or LM-63 by its content. An
// EULUMDAT file gives one LM-63 file per lamp set named by OutputPath, an
// LM-63 file one EULUMDAT file beside it with the extension "ldt" (refused
// where EULUMDAT cannot hold its tilt factors); each output replaces its
// name whole, none of them the input.
// A zip archive (a GLDF container, or any other) converts each member
// named .ldt or .ies as a file of its own, in the order of their names and
// with the same guarantees, its outputs named after the member's path beside
// the container (ParseContainer in candorix/gldf.h names them alike) and
// never written over the container; a member that fails is reported and the
// next converted. The container is refused whole (stage kInput) when it
// can't be read or exceeds a limit, and ends at stage kMembers when any
// member failed.
// Returns whether every output is in place; `outcome` says what happened.
// Memory that runs out is an ordinary failure.
bool ConvertFile(const std::string& path, const OutputOptions& options, Outcome& outcome,
                 const Announcer* announcer = nullptr,
                 const MemberReporter* reporter = nullptr) noexcept;

// The core's naming of outputs (container_names.h): ConvertFile names every
// output with NameOutput, and a container's members' outputs, in order, each
// a name of its own by TakeOwnName, as ContainerOutputPaths names them.
using candorix::NameOutput;
using candorix::TakeOwnName;

// How many outputs a record read as `format` gives: one EULUMDAT file for
// an LM-63 input, one LM-63 file per lamp set for an EULUMDAT input.
std::int32_t OutputCount(const LuminaireData& record, InputFormat format);

// The two halves of ConvertFile, for the library's path functions.
//
// Opens and reads the input at `path` into `record` through `input`; on a
// refusal fills `outcome` (stage kInput, path left as it is) and returns
// false.
bool ReadInputFile(const std::string& path, InputFile& input, LuminaireData& record,
                   Outcome& outcome) noexcept;
// Writes lamp set `index` of `record` as the file `outputPath`, quoting
// `sourcePath`, never over `input`. Holds `held` (when given) just before
// the output is put in place. On a refusal fills `outcome` (stage kOutput,
// path left as it is) and returns false.
bool WriteOutputFile(const LuminaireData& record, const std::string& outputPath,
                     std::string_view sourcePath, std::int32_t index, const FileIdentity& input,
                     const OutputOptions& options, Outcome& outcome,
                     InterruptsHeld* held = nullptr) noexcept;

// WriteOutputFile for the record's EULUMDAT file, for the library's
// WriteEulumdat: `record` formatted by FormatEulumdat as the file
// `outputPath`, never over `input`.
bool WriteEulumdatOutputFile(const LuminaireData& record, const std::string& outputPath,
                             const FileIdentity& input, Outcome& outcome) noexcept;

}  // namespace candorix::platform

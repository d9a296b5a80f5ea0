// The English reasons of a refused read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "candorix/read_result.h"
#include "input_kind.h"

namespace candorix {

// The values of an EULUMDAT file, as a reason names them.
enum class Field : std::uint8_t {
// The values of record_fields.def: those of the header, then, of lamp
// set `index`, those of each lamp set.
#define CANDORIX_FIELD(kind, member, Name, python, C, line, unit, reason) k##Name,
#define CANDORIX_LAMP_FIELD(kind, member, Name, python, C, line, unit, reason) k##Name,
#include "candorix/record_fields.def"
#undef CANDORIX_FIELD
#undef CANDORIX_LAMP_FIELD
  // Number `index`:
  kDirectRatio,
  kCAngle,
  kGammaAngle,
  // Number `index` of C-plane `plane`:
  kIntensity,
  // All of them, as a count:
  kIntensities,
  // The number of fields, not one of them: the size of tables indexed by Field.
  kCount,
};

// The value a read was about to take when the input ended; numbers from 1.
struct Missing {
  Field field = Field::kCompanyId;
  std::int64_t index = 0;
  std::int64_t plane = 0;
};

// "the file ends before intensity 3 of C-plane 7"
std::string EndsBeforeText(const Missing& missing);
// "number of C-planes -3 is negative"
std::string NegativeCountText(Field count, std::int64_t value);
// "number of C-planes 2147483647 asks for more lines than the file has"
std::string TooManyValuesText(Field count, std::int64_t value);
// "symmetry indicator 7 is not 0 to 4"
std::string BadSymmetryText(std::int32_t symmetry);
// "symmetry 2 needs at least 1 C-plane, not 0"
std::string TooFewCPlanesText(std::int32_t symmetry, std::int32_t needed, std::int32_t found);
// "symmetry 3 needs a positive multiple of 4 C-planes, not 6"
std::string SymmetryThreePlanesText(std::int32_t cPlaneCount);
// The refusal of an input whose first bytes say it is not EULUMDAT:
// "an LM-63 (IES) file, not EULUMDAT", with no line. `kind` is not
// InputKind::kEulumdat.
ReadResult NotEulumdatResult(InputKind kind);
// The refusal of a read that ran out of memory at `line`: any failure to get
// memory ends a read as an ordinary refusal. Never throws.
ReadResult OutOfMemoryResult(std::int64_t line);

// The refusals of a container and of its members, with no line:
// "not a readable zip archive (<detail>)",
ReadResult NotZipArchiveResult(std::string_view detail);
// "a zip archive with no EULUMDAT (.ldt) or LM-63 (.ies) member",
ReadResult NoContainerMembersResult();
// "the zip archive is 300000000 bytes, more than the limit of 268435456
// (256 MiB)" and the like: `what` says what was counted ("the zip archive
// is", "member a.ldt unpacks to"), `unit` in what ("bytes", "entries").
ReadResult ContainerLimitResult(std::string_view what, std::uint64_t value, std::string_view unit,
                                std::uint64_t limit, std::string_view limitText);
// "the member is encrypted",
ReadResult EncryptedMemberResult();
// "the member is compressed by method 12, not stored or deflated",
ReadResult UnsupportedMethodResult(std::uint32_t method);
// "the member's data are damaged (<detail>)".
ReadResult DamagedMemberResult(std::string_view detail);

// The result of a read that stopped at `line` for `error`.
inline ReadResult Failure(ReadError error, std::int64_t line, std::string reason) {
  ReadResult result;
  result.error = error;
  result.line = line;
  result.reason = std::move(reason);
  return result;
}

// The system's text for an error number, e.g. "No such file or directory".
std::string SystemErrorText(int error);

}  // namespace candorix

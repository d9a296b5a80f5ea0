#include "read_reasons.h"

#include <array>
#include <iterator>
#include <new>
#include <string_view>
#include <system_error>

namespace candorix {
namespace {

// Indexed by Field: one name for each.
constexpr std::array<std::string_view, static_cast<std::size_t>(Field::kCount)> kNames = {
#define CANDORIX_FIELD(kind, member, Name, python, C, line, unit, reason) reason,
#define CANDORIX_LAMP_FIELD(kind, member, Name, python, C, line, unit, reason) reason,
#include "candorix/record_fields.def"
#undef CANDORIX_FIELD
#undef CANDORIX_LAMP_FIELD
    "direct ratio", "C-plane angle", "gamma angle", "intensity", "the intensities",
};
// A name too many does not compile; a name too few leaves the last one empty.
static_assert(!kNames.back().empty(), "kNames needs one name for each Field");

// The index is unchecked, so `field` must be below Field::kCount. The view points at a string
// literal and stays valid for the whole run.
std::string_view Name(Field field) { return kNames[static_cast<std::size_t>(field)]; }

// The name of a count without its article: "number of C-planes".
std::string_view CountName(Field count) {
  std::string_view name = Name(count);
  // Four characters are "the " with its blank: "the intensities" becomes "intensities". Other
  // names come back whole.
  if (name.starts_with("the ")) name.remove_prefix(4);
  return name;
}

}  // namespace

std::string EndsBeforeText(const Missing& missing) {
  std::string text = "the file ends before ";
  text += Name(missing.field);
  // Goes by the order of the enum: the fields from kLampCount through kIntensity are numbered and
  // get `index`. A field placed inside or outside that range gains or loses its number here.
  if (missing.field >= Field::kLampCount && missing.field <= Field::kIntensity) {
    text += ' ';
    text += std::to_string(missing.index);
  }
  if (missing.field == Field::kIntensity) {
    text += " of C-plane ";
    text += std::to_string(missing.plane);
  }
  return text;
}

// Prints the value as given, with its minus sign; the caller has already found it negative.
std::string NegativeCountText(Field count, std::int64_t value) {
  std::string text(CountName(count));
  text += ' ';
  text += std::to_string(value);
  text += " is negative";
  return text;
}

std::string TooManyValuesText(Field count, std::int64_t value) {
  constexpr std::string_view kRest = " for more lines than the file has";
  // Here the number goes in front and the verb is plural: 5000 gives "5000 intensities ask for
  // more lines than the file has". Other counts read as a name, its value and "asks".
  if (count == Field::kIntensities) {
    return std::to_string(value) + " intensities ask" + std::string(kRest);
  }
  std::string text(CountName(count));
  text += ' ';
  text += std::to_string(value);
  text += " asks";
  text += kRest;
  return text;
}

std::string BadSymmetryText(std::int32_t symmetry) {
  return "symmetry indicator " + std::to_string(symmetry) + " is not 0 to 4";
}

std::string TooFewCPlanesText(std::int32_t symmetry, std::int32_t needed, std::int32_t found) {
  return "symmetry " + std::to_string(symmetry) + " needs at least " + std::to_string(needed) +
         (needed == 1 ? " C-plane, not " : " C-planes, not ") + std::to_string(found);
}

std::string SymmetryThreePlanesText(std::int32_t cPlaneCount) {
  return "symmetry 3 needs a positive multiple of 4 C-planes, not " + std::to_string(cPlaneCount);
}

// `kind` indexes the table unchecked, so the rows must stand in the order of InputKind; a swapped
// pair would still compile and give the wrong reason.
ReadResult NotEulumdatResult(InputKind kind) {
  struct Refusal {
    ReadError error;
    std::string_view reason;
  };
  // Indexed by InputKind; kEulumdat has no refusal.
  static constexpr Refusal kRefusals[] = {
      {ReadError::kNone, ""},
      {ReadError::kLm63File, "an LM-63 (IES) file, not EULUMDAT"},
      {ReadError::kUtf16Text, "UTF-16 text; save the file as ASCII or UTF-8"},
      {ReadError::kCrOnlyLineEnds, "lines end in CR only"},
      {ReadError::kXmlFile, "an XML file, not EULUMDAT"},
      {ReadError::kGldfFile, "a GLDF file (a zip archive), not EULUMDAT"},
      {ReadError::kZipArchive, "a zip archive, not EULUMDAT"},
  };
  // Checks the number of rows, not their order, and relies on kZip staying the last InputKind.
  static_assert(std::size(kRefusals) == static_cast<std::size_t>(InputKind::kZip) + 1);
  const Refusal& refusal = kRefusals[static_cast<std::size_t>(kind)];
  ReadResult result;
  result.error = refusal.error;
  // Copying the reason may allocate. On failure the half-filled result is dropped for an
  // out-of-memory one.
  try {
    result.reason = refusal.reason;
  } catch (const std::bad_alloc&) {
    return OutOfMemoryResult(0);
  }
  return result;
}

ReadResult OutOfMemoryResult(std::int64_t line) {
  ReadResult result;
  // Error and line are set before the text, so they survive if the text itself finds no memory.
  result.error = ReadError::kOutOfMemory;
  result.line = line;
  try {
    result.reason = "out of memory";
  } catch (const std::bad_alloc&) {
    // The reason stays empty; the error says it all.
  }
  return result;
}

ReadResult NotZipArchiveResult(std::string_view detail) {
  std::string reason = "not a readable zip archive (";
  reason.append(detail);
  reason += ')';
  return Failure(ReadError::kNotZipArchive, 0, std::move(reason));
}

ReadResult NoContainerMembersResult() {
  return Failure(ReadError::kNoContainerMembers, 0,
                 "a zip archive with no EULUMDAT (.ldt) or LM-63 (.ies) member");
}

// Only words the refusal; the caller has compared `value` with `limit`. An empty `limitText`
// leaves out the brackets: "member a.ldt unpacks to 20 bytes, more than the limit of 10".
ReadResult ContainerLimitResult(std::string_view what, std::uint64_t value, std::string_view unit,
                                std::uint64_t limit, std::string_view limitText) {
  std::string reason(what);
  reason += ' ';
  reason += std::to_string(value);
  reason += ' ';
  reason.append(unit);
  reason += ", more than the limit of ";
  reason += std::to_string(limit);
  if (!limitText.empty()) {
    reason += " (";
    reason.append(limitText);
    reason += ')';
  }
  return Failure(ReadError::kContainerLimit, 0, std::move(reason));
}

ReadResult EncryptedMemberResult() {
  return Failure(ReadError::kEncryptedMember, 0, "the member is encrypted");
}

ReadResult UnsupportedMethodResult(std::uint32_t method) {
  return Failure(
      ReadError::kUnsupportedMethod, 0,
      "the member is compressed by method " + std::to_string(method) + ", not stored or deflated");
}

ReadResult DamagedMemberResult(std::string_view detail) {
  std::string reason = "the member's data are damaged (";
  reason.append(detail);
  reason += ')';
  return Failure(ReadError::kDamagedMember, 0, std::move(reason));
}

// `error` is an errno value, which is what generic_category understands; other system codes, such
// as those of GetLastError, have different numbers.
std::string SystemErrorText(int error) { return std::generic_category().message(error); }

}  // namespace candorix

// The C interface: a conversion held behind an opaque handle. The record is
// kept whole; an output is formatted when it is asked for, and only the
// last one asked for is kept.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "candorix/candorix.h"
#include "candorix/lm63.h"
#include "candorix/luminaire_data.h"
#include "candorix/output_options.h"
#include "candorix/output_path.h"
#include "candorix/version.h"
#include "lm63_editions.h"
#include "output_path.h"
#include "text_utf8.h"
#include "write_eulumdat.h"

namespace {

// Turns a photometric file held in memory into a handle that C callers query for its fields and
// its converted outputs. NewConversion checks the options, then Convert parses the input into the
// record and prepares the output paths, texts and plane lists once. The accessors after that
// mostly read the handle, and answer a null handle, a refused input or an index out of range with
// a neutral value. Output bytes are the exception: they are formatted on request into a buffer in
// the handle. Pointers handed out mostly point into the handle, so they must not be used after
// candorix_free.
constexpr std::size_t kNoOutput = std::numeric_limits<std::size_t>::max();
using candorix::LampSet;
using candorix::LuminaireData;

// The record's members in the order of the C interface's field enums, as
// record_fields.def lists them.
constexpr std::string LuminaireData::*kTextMembers[] = {
#define CANDORIX_TEXT_MEMBER_TEXT_(member) &LuminaireData::member,
#define CANDORIX_TEXT_MEMBER_INTEGER_(member)
#define CANDORIX_TEXT_MEMBER_REAL_(member)
#define CANDORIX_TEXT_MEMBER_DERIVED_(member)
#define CANDORIX_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_TEXT_MEMBER_##kind##_(member)
#include "candorix/record_fields.def"
#undef CANDORIX_FIELD
};
// Integer and derived members share this table, in the order record_fields.def lists them, and the
// other kinds expand to nothing. A field's number is its position here, so reordering the list
// changes what a C caller gets for a given number.
constexpr std::int32_t LuminaireData::*kIntegerMembers[] = {
#define CANDORIX_INTEGER_MEMBER_TEXT_(member)
#define CANDORIX_INTEGER_MEMBER_INTEGER_(member) &LuminaireData::member,
#define CANDORIX_INTEGER_MEMBER_REAL_(member)
#define CANDORIX_INTEGER_MEMBER_DERIVED_(member) &LuminaireData::member,
#define CANDORIX_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_INTEGER_MEMBER_##kind##_(member)
#include "candorix/record_fields.def"
#undef CANDORIX_FIELD
};
constexpr float LuminaireData::*kRealMembers[] = {
#define CANDORIX_REAL_MEMBER_TEXT_(member)
#define CANDORIX_REAL_MEMBER_INTEGER_(member)
#define CANDORIX_REAL_MEMBER_REAL_(member) &LuminaireData::member,
#define CANDORIX_REAL_MEMBER_DERIVED_(member)
#define CANDORIX_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_REAL_MEMBER_##kind##_(member)
#include "candorix/record_fields.def"
#undef CANDORIX_FIELD
};
// A REAL_TEXT field of a lamp set stands in two tables: its number is here and its text, the
// member with Text added to its name, is in kLampTextMembers. Its position can differ between the
// two.
constexpr float LampSet::*kLampRealMembers[] = {
#define CANDORIX_LAMP_REAL_MEMBER_INTEGER_(member)
#define CANDORIX_LAMP_REAL_MEMBER_TEXT_(member)
#define CANDORIX_LAMP_REAL_MEMBER_REAL_(member) &LampSet::member,
#define CANDORIX_LAMP_REAL_MEMBER_REAL_TEXT_(member) &LampSet::member,
#define CANDORIX_LAMP_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_LAMP_REAL_MEMBER_##kind##_(member)
#include "candorix/record_fields.def"
#undef CANDORIX_LAMP_FIELD
};
constexpr std::string LampSet::*kLampTextMembers[] = {
#define CANDORIX_LAMP_TEXT_MEMBER_INTEGER_(member)
#define CANDORIX_LAMP_TEXT_MEMBER_TEXT_(member) &LampSet::member,
#define CANDORIX_LAMP_TEXT_MEMBER_REAL_(member)
#define CANDORIX_LAMP_TEXT_MEMBER_REAL_TEXT_(member) &LampSet::member##Text,
#define CANDORIX_LAMP_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_LAMP_TEXT_MEMBER_##kind##_(member)
#include "candorix/record_fields.def"
#undef CANDORIX_LAMP_FIELD
};
// These two counts fix the layout of candorix_conversion::texts, which Convert fills and
// LampTextAt indexes. Being taken from the tables, they follow record_fields.def.
constexpr std::size_t kTextFields = std::size(kTextMembers);
constexpr std::size_t kLampTexts = std::size(kLampTextMembers);

// Entry `field` of `table`, or null for a number outside it: any int32_t
// a caller passes is safe.
template <typename Member, std::size_t kSize>
const Member* At(const Member (&table)[kSize], int32_t field) {
  // The result points at the table entry, which is itself a pointer to member. That leaves null
  // free to mean "no such field", and is why callers dereference twice.
  if (field < 0 || static_cast<std::size_t>(field) >= kSize) return nullptr;
  return &table[static_cast<std::size_t>(field)];
}

// A text of the record and, when its bytes are not UTF-8, their UTF-8 form.
struct Text {
  // Points at a string inside the conversion's own record, so that string must stay where it is
  // for as long as this entry is used. `converted` stays empty when the bytes are already UTF-8,
  // which is what TextAt tests.
  const std::string* bytes = nullptr;
  std::string converted;
};

}  // namespace

// A refused input leaves error, reason and line set, with the paths, texts and notes empty. An
// accepted one has error at kNone and everything else filled. The handle must not be copied: the
// entries in `texts` of the copy would still point into the record of the first.
struct candorix_conversion {
  candorix::ReadError error = candorix::ReadError::kNone;
  std::string reason;
  std::int64_t line = 0;
  candorix::LuminaireData record;
  candorix::OutputOptions options;
  // An LM-63 input, whose one output is the EULUMDAT file, and what that
  // file does not hold as the input has it (Lm63Details::notes).
  bool lm63 = false;
  std::vector<std::string> notes;
  std::string source;
  std::vector<std::string> paths;
  // The six text fields in candorix_text_field's order, then the three texts
  // of each lamp set in candorix_lamp_text_field's order.
  std::vector<Text> texts;
  // The C-angle of each stored row, and the stored row of each C-plane.
  std::vector<float> planeAngles;
  std::vector<std::int32_t> planeRows;
  // The output last asked for: its index (kNoOutput for none) and bytes.
  // candorix_output_bytes changes them through a const handle: they are
  // what the handle shows, not what it is.
  mutable std::size_t outputIndex = kNoOutput;
  // Written without a lock, so calls to candorix_output_bytes on one handle must not overlap
  // between threads, although they take it as const.
  mutable std::string output;

  bool Ok() const { return error == candorix::ReadError::kNone; }
};

namespace {

// A null pointer gives an empty view whatever the size says, so a size passed along with null is
// never read through.
std::string_view View(const void* bytes, std::size_t size) {
  if (bytes == nullptr) return {};
  return {static_cast<const char*>(bytes), size};
}

// Keeps only the address of `bytes`, so it must be given strings that live in the conversion's
// record, never a temporary. Text that is already UTF-8, plain ASCII included, costs no second
// copy.
void AddText(candorix_conversion& conversion, const std::string& bytes) {
  Text text;
  text.bytes = &bytes;
  if (!candorix::IsUtf8(bytes)) text.converted = candorix::Windows1252ToUtf8(bytes);
  conversion.texts.push_back(std::move(text));
}

// Fills `conversion`; throws std::bad_alloc when memory runs out.
void Convert(candorix_conversion& conversion, std::string_view input, std::string_view source,
             bool either = false) {
  // The output names are made from the path: with a NUL inside, a caller
  // taking them as C strings would write another file.
  if (source.find('\0') != std::string_view::npos) {
    conversion.error = candorix::ReadError::kSystem;
    conversion.reason = "a NUL byte in the path";
    return;
  }
  candorix::LuminaireData& record = conversion.record;
  // The input is examined only when the caller accepts either format. Otherwise it goes to the
  // EULUMDAT reader whatever it looks like.
  conversion.lm63 = either && candorix::DetectInputFormat(input) == candorix::InputFormat::kLm63;
  candorix::ReadResult read;
  if (conversion.lm63) {
    candorix::Lm63Details details;
    read = record.ParseLm63(input, details);
    // The check needs a record that was read successfully, and its refusal replaces the reader's
    // result, so both kinds of failure are reported below in the same way. The notes are taken
    // over only when both steps pass.
    if (read) read = candorix::CheckEulumdatConversion(record, details);
    if (read) conversion.notes = std::move(details.notes);
  } else {
    read = record.ParseEulumdat(input);
  }
  // Running out of memory is not stored in the handle but thrown, so that NewConversion deletes
  // the handle and returns null, as it does for a failed allocation anywhere else in here.
  if (read.error == candorix::ReadError::kOutOfMemory) throw std::bad_alloc();
  if (!read) {
    conversion.error = read.error;
    conversion.reason = read.reason;
    conversion.line = read.line;
    // Drops whatever the reader had filled in before it refused. Nothing has been added to the
    // paths or texts yet, so the output count of a refused input is 0.
    conversion.record = candorix::LuminaireData();
    return;
  }
  conversion.source = source;
  if (conversion.lm63) {
    conversion.paths.push_back(candorix::EulumdatOutputPath(source));
  } else {
    // One output for each lamp set, in their order, so the index of a path is also the lamp set
    // number that candorix_output_bytes passes to FormatIes.
    const auto count = static_cast<std::size_t>(record.lampSetCount);
    conversion.paths.reserve(count);
    for (std::int32_t i = 0; i < record.lampSetCount; ++i) {
      conversion.paths.push_back(
          candorix::OutputPath(source, i, record.lampSetCount, conversion.options));
    }
  }
  // The order of these pushes is the layout TextAt and LampTextAt count on: the record's texts,
  // then those of lamp set 0, of lamp set 1 and so on. From here on the record's strings must not
  // be moved or replaced, since the entries point at them.
  conversion.texts.reserve(kTextFields + kLampTexts * record.lampSets.size());
  for (const auto member : kTextMembers) AddText(conversion, record.*member);
  for (const candorix::LampSet& lampSet : record.lampSets) {
    for (const auto member : kLampTextMembers) AddText(conversion, lampSet.*member);
  }
  conversion.planeAngles.reserve(static_cast<std::size_t>(record.storedPlaneCount));
  for (std::int32_t row = 0; row < record.storedPlaneCount; ++row) {
    conversion.planeAngles.push_back(record.RowAngle(row));
  }
  conversion.planeRows.reserve(record.cAngles.size());
  // Indexed by C-plane, unlike planeAngles, which is indexed by stored row; the two lists can
  // differ in length.
  for (std::int32_t plane = 0; plane < record.cPlaneCount; ++plane) {
    conversion.planeRows.push_back(record.PlaneRow(plane));
  }
}

// The C options as the writer takes them. A field is read where the
// caller's size covers it (offsetof plus its size at most options->size)
// and it is not zero; every other one keeps its default. False for a
// choice there is not.
bool OptionsOf(const candorix_output_options* options, candorix::OutputOptions& out) {
  // Starting from the defaults means that a null pointer, a short struct or a zero field needs no
  // handling of its own.
  out = {};
  if (options == nullptr) return true;
  const auto covers = [options](std::size_t offset, std::size_t size) {
    // The whole field must fit: one of 8 bytes at offset 16 is read when size is 24, but not when
    // it is 20. A caller built with a shorter struct is therefore never read past its end.
    return offset + size <= options->size;
  };
  if (covers(offsetof(candorix_output_options, lm63), sizeof options->lm63) && options->lm63 != 0) {
    out.lm63 = static_cast<candorix::Lm63Edition>(options->lm63);
  }
  if (covers(offsetof(candorix_output_options, file_generation_type),
             sizeof options->file_generation_type) &&
      options->file_generation_type != 0.0) {
    // A NaN compares unequal to 0.0, so it is passed on to ValidOptions like any other number.
    out.fileGenerationType = options->file_generation_type;
  }
  // The edition was cast from the caller's integer without a look at its range, so this check has
  // to come before the options are used.
  return candorix::ValidOptions(out);
}

// Treats a null handle like a refused one, which lets the accessors take the result of a failed
// conversion without a test of their own.
bool Ok(const candorix_conversion* conversion) { return conversion != nullptr && conversion->Ok(); }

// `text` as a C string with its length in `*size`.
const char* Sized(const std::string& text, size_t* size) {
  // The size matters for a text with a NUL inside, where strlen would stop early. The pointer is
  // good only as long as the string itself, so `text` must belong to the conversion.
  if (size != nullptr) *size = text.size();
  return text.c_str();
}

// The literal has static storage, so this pointer stays good even without a handle.
const char* Empty(size_t* size) {
  if (size != nullptr) *size = 0;
  return "";
}

// Text `index` of `conversion` (see candorix_conversion::texts), as bytes or
// as UTF-8; "" when there is none.
const char* TextAt(const candorix_conversion* conversion, std::size_t index, bool utf8,
                   size_t* size) {
  if (!Ok(conversion) || index >= conversion->texts.size()) return Empty(size);
  const Text& text = conversion->texts[index];
  // An empty `converted` means the bytes are UTF-8 as they stand, so both forms then return the
  // same string.
  if (utf8 && !text.converted.empty()) return Sized(text.converted, size);
  return Sized(*text.bytes, size);
}

// An array's first value and its count in `*count`; null with 0 when empty.
const float* Array(const std::vector<float>& values, size_t* count) {
  if (count != nullptr) *count = values.size();
  // data() of an empty vector may be non-null, so null is returned explicitly.
  return values.empty() ? nullptr : values.data();
}

const float* NoArray(size_t* count) {
  if (count != nullptr) *count = 0;
  return nullptr;
}

const candorix::LampSet* LampSetAt(const candorix_conversion* conversion, size_t index) {
  if (!Ok(conversion) || index >= conversion->record.lampSets.size()) return nullptr;
  return &conversion->record.lampSets[index];
}

// Lamp-set text `field` of lamp set `index`, as bytes or as UTF-8.
const char* LampTextAt(const candorix_conversion* conversion, size_t index, int32_t field,
                       bool utf8, size_t* size) {
  // Both checks are needed before the index is computed. With three texts to a lamp set, field 3
  // of set 0 would otherwise land on field 0 of set 1. Keeping `index` below the number of lamp
  // sets also keeps the product below from wrapping around.
  if (LampSetAt(conversion, index) == nullptr || At(kLampTextMembers, field) == nullptr) {
    return Empty(size);
  }
  // With six record texts and three per lamp set, field 2 of lamp set 1 is entry 6 + 3 * 1 + 2 =
  // 11.
  return TextAt(conversion, kTextFields + kLampTexts * index + static_cast<std::size_t>(field),
                utf8, size);
}

}  // namespace

extern "C" {

candorix_conversion* candorix_convert(const void* bytes, size_t size, const char* source_path,
                                      size_t source_path_size) noexcept {
  return candorix_convert_with_options(bytes, size, source_path, source_path_size, nullptr);
}

namespace {

// Returns null for options that are refused and for lack of memory; an input that is refused still
// gives a handle, which carries the reason. Exceptions must not reach a C caller, and as the
// function is noexcept, one of a type not caught here would end the program.
candorix_conversion* NewConversion(const void* bytes, size_t size, const char* source_path,
                                   size_t source_path_size, const candorix_output_options* options,
                                   bool either) noexcept {
  candorix::OutputOptions chosen;
  if (!OptionsOf(options, chosen)) return nullptr;
  auto* conversion = new (std::nothrow) candorix_conversion;
  if (conversion == nullptr) return nullptr;
  // Must be set before Convert runs, because the output paths are made from these options.
  conversion->options = chosen;
  try {
    Convert(*conversion, View(bytes, size), View(source_path, source_path_size), either);
  } catch (const std::bad_alloc&) {
    delete conversion;
    return nullptr;
  } catch (const std::length_error&) {
    delete conversion;
    return nullptr;
  }
  return conversion;
}

}  // namespace

candorix_conversion* candorix_convert_with_options(
    const void* bytes, size_t size, const char* source_path, size_t source_path_size,
    const candorix_output_options* options) noexcept {
  return NewConversion(bytes, size, source_path, source_path_size, options, false);
}

// Differs from candorix_convert_with_options only in letting Convert detect the format, so an
// EULUMDAT input is still accepted.
candorix_conversion* candorix_convert_any(const void* bytes, size_t size, const char* source_path,
                                          size_t source_path_size,
                                          const candorix_output_options* options) noexcept {
  return NewConversion(bytes, size, source_path, source_path_size, options, true);
}

int candorix_input_is_lm63(const candorix_conversion* conversion) noexcept {
  // An LM-63 input that was refused gives 0 too, even though the format was recognised.
  return Ok(conversion) && conversion->lm63 ? 1 : 0;
}

size_t candorix_note_count(const candorix_conversion* conversion) noexcept {
  return Ok(conversion) ? conversion->notes.size() : 0;
}

const char* candorix_note(const candorix_conversion* conversion, size_t index,
                          size_t* size) noexcept {
  if (!Ok(conversion) || index >= conversion->notes.size()) {
    if (size != nullptr) *size = 0;
    // Null rather than "", so that a missing note can be told from an empty one.
    return nullptr;
  }
  return Sized(conversion->notes[index], size);
}

// Null is allowed, as delete ignores it. The handle must be freed here and not with free(), since
// it was made with new.
void candorix_free(candorix_conversion* conversion) noexcept { delete conversion; }

int candorix_ok(const candorix_conversion* conversion) noexcept { return Ok(conversion) ? 1 : 0; }

const char* candorix_reason(const candorix_conversion* conversion) noexcept {
  // Empty for an accepted input as well, so candorix_ok is the way to tell whether it succeeded.
  return conversion == nullptr ? "" : conversion->reason.c_str();
}

int64_t candorix_line(const candorix_conversion* conversion) noexcept {
  return conversion == nullptr ? 0 : conversion->line;
}

int32_t candorix_error(const candorix_conversion* conversion) noexcept {
  // candorix_convert gives no conversion only when memory ran out.
  if (conversion == nullptr) return CANDORIX_ERROR_OUT_OF_MEMORY;
  // The ReadError value goes out unchanged, so its numbers are part of the C interface.
  return static_cast<int32_t>(conversion->error);
}

size_t candorix_output_count(const candorix_conversion* conversion) noexcept {
  // No test of Ok is needed: Convert adds paths only once the input has been accepted.
  return conversion == nullptr ? 0 : conversion->paths.size();
}

const char* candorix_output_path(const candorix_conversion* conversion, size_t index,
                                 size_t* size) noexcept {
  if (conversion == nullptr || index >= conversion->paths.size()) {
    if (size != nullptr) *size = 0;
    return nullptr;
  }
  return Sized(conversion->paths[index], size);
}

// The pointer stays good until the bytes of another index are asked for or the handle is freed.
// Asking for the same index again returns the kept bytes, while asking for 0, 1 and 0 again
// formats three times.
const unsigned char* candorix_output_bytes(const candorix_conversion* conversion, size_t index,
                                           size_t* size) noexcept {
  if (size != nullptr) *size = 0;
  if (conversion == nullptr || index >= conversion->paths.size()) return nullptr;
  if (conversion->outputIndex != index) {
    // The previous output goes first, so that two are never held at once.
    conversion->outputIndex = kNoOutput;
    // clear() normally keeps the capacity, so the next output can reuse the memory of the last.
    conversion->output.clear();
    // The record is the reader's own and so consistent (an LM-63 one was
    // checked to have its EULUMDAT form): only memory can fail.
    const bool formatted =
        conversion->lm63
            ? conversion->record.FormatEulumdat(conversion->output)
            : conversion->record.FormatIes(conversion->output, conversion->source,
                                           static_cast<std::int32_t>(index), conversion->options);
    // outputIndex is still kNoOutput here, so a later call for this index formats again instead of
    // returning a partial output. The partial text is dropped and its memory offered back.
    if (!formatted) {
      conversion->output.clear();
      conversion->output.shrink_to_fit();
      return nullptr;
    }
    conversion->outputIndex = index;
  }
  if (size != nullptr) *size = conversion->output.size();
  // data() of a string is never null, so even an empty output differs from the null of a failure.
  return reinterpret_cast<const unsigned char*>(conversion->output.data());
}

const char* candorix_luminaire_name(const candorix_conversion* conversion) noexcept {
  // Gives the raw bytes and no length, so a caller sees the name only up to its first NUL.
  return TextAt(conversion, CANDORIX_LUMINAIRE_NAME, false, nullptr);
}

int32_t candorix_symmetry(const candorix_conversion* conversion) noexcept {
  return candorix_integer(conversion, CANDORIX_SYMMETRY);
}

const char* candorix_text(const candorix_conversion* conversion, int32_t field,
                          size_t* size) noexcept {
  // The field must be checked against its own table. TextAt knows only the whole list, where entry
  // 6, just past the six record texts, is the first text of lamp set 0.
  if (At(kTextMembers, field) == nullptr) return Empty(size);
  return TextAt(conversion, static_cast<std::size_t>(field), false, size);
}

const char* candorix_text_utf8(const candorix_conversion* conversion, int32_t field,
                               size_t* size) noexcept {
  if (At(kTextMembers, field) == nullptr) return Empty(size);
  return TextAt(conversion, static_cast<std::size_t>(field), true, size);
}

int32_t candorix_integer(const candorix_conversion* conversion, int32_t field) noexcept {
  // 0 is a valid symmetry in EULUMDAT, so a handle without a record answers -1 for that field; the
  // others give 0.
  if (!Ok(conversion)) return field == CANDORIX_SYMMETRY ? -1 : 0;
  const auto* member = At(kIntegerMembers, field);
  // The inner star reads the table entry, a pointer to member, and `.*` then applies it to the
  // record.
  return member == nullptr ? 0 : conversion->record.**member;
}

float candorix_real(const candorix_conversion* conversion, int32_t field) noexcept {
  if (!Ok(conversion)) return 0.0f;
  const auto* member = At(kRealMembers, field);
  return member == nullptr ? 0.0f : conversion->record.**member;
}

const float* candorix_direct_ratios(const candorix_conversion* conversion) noexcept {
  // No count is handed out, so the caller has to know the length of this array.
  return Ok(conversion) ? conversion->record.directRatios.data() : nullptr;
}

const float* candorix_c_angles(const candorix_conversion* conversion, size_t* count) noexcept {
  return Ok(conversion) ? Array(conversion->record.cAngles, count) : NoArray(count);
}

const float* candorix_gamma_angles(const candorix_conversion* conversion, size_t* count) noexcept {
  return Ok(conversion) ? Array(conversion->record.gammaAngles, count) : NoArray(count);
}

const float* candorix_intensities(const candorix_conversion* conversion, size_t* count) noexcept {
  return Ok(conversion) ? Array(conversion->record.intensities, count) : NoArray(count);
}

const float* candorix_plane_angles(const candorix_conversion* conversion, size_t* count) noexcept {
  return Ok(conversion) ? Array(conversion->planeAngles, count) : NoArray(count);
}

const int32_t* candorix_plane_rows(const candorix_conversion* conversion, size_t* count) noexcept {
  // Zeroed first so that the early return needs no code for the count. Array can't be used here
  // because it takes only floats.
  if (count != nullptr) *count = 0;
  if (!Ok(conversion) || conversion->planeRows.empty()) return nullptr;
  if (count != nullptr) *count = conversion->planeRows.size();
  return conversion->planeRows.data();
}

int32_t candorix_lamp_count(const candorix_conversion* conversion, size_t index) noexcept {
  const candorix::LampSet* lampSet = LampSetAt(conversion, index);
  return lampSet == nullptr ? 0 : lampSet->lampCount;
}

const char* candorix_lamp_type(const candorix_conversion* conversion, size_t index,
                               size_t* size) noexcept {
  return LampTextAt(conversion, index, CANDORIX_LAMP_TYPE_TEXT, false, size);
}

const char* candorix_lamp_type_utf8(const candorix_conversion* conversion, size_t index,
                                    size_t* size) noexcept {
  return LampTextAt(conversion, index, CANDORIX_LAMP_TYPE_TEXT, true, size);
}

float candorix_lamp_real(const candorix_conversion* conversion, size_t index,
                         int32_t field) noexcept {
  const candorix::LampSet* lampSet = LampSetAt(conversion, index);
  const auto* member = At(kLampRealMembers, field);
  // The test covers both nulls, so an unknown lamp set and an unknown field both give 0. `->**`
  // reads as `->*` applied to `*member`.
  return lampSet == nullptr || member == nullptr ? 0.0f : lampSet->**member;
}

const char* candorix_lamp_text(const candorix_conversion* conversion, size_t index, int32_t field,
                               size_t* size) noexcept {
  return LampTextAt(conversion, index, field, false, size);
}

const char* candorix_lamp_text_utf8(const candorix_conversion* conversion, size_t index,
                                    int32_t field, size_t* size) noexcept {
  return LampTextAt(conversion, index, field, true, size);
}

// The version the library was built with, which a caller can compare with the macro in the header
// it was compiled against.
int candorix_version_number(void) noexcept { return CANDORIX_VERSION_NUMBER; }

const char* candorix_version_string(void) noexcept { return CANDORIX_VERSION_STRING; }

}  // extern "C"

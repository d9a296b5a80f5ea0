// Any bytes through the C interface: the first byte gives the length of a
// source path taken from the bytes after it, the rest is the file. Every
// function is called with in-range and out-of-range indexes and with every
// selector its enum can hold (the known fields and the unknown ones, which
// give the documented empty answer), on the conversion and on null; the
// answers must be what the C++ record gives, and the outputs exactly
// FormatIes's bytes with the names OutputPath gives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/candorix.h"
#include "candorix/luminaire_data.h"
#include "candorix/output_path.h"
#include "fuzz_support.h"

namespace candorix::fuzz {
namespace {

// At most this many outputs are formatted per input, so that a file of
// thousands of lamp sets stays quick.
constexpr std::size_t kOutputsChecked = 4;

// Compares counts first, so memcmp never reads past `expected`. An empty list matches whatever the
// pointer is, null included, and is answered before memcmp could be handed a null pointer.
bool SameFloats(const float* values, std::size_t count, const std::vector<float>& expected) {
  if (count != expected.size()) return false;
  if (count == 0) return true;
  return values != nullptr && std::memcmp(values, expected.data(), count * sizeof(float)) == 0;
}

// Equality of representation, not of value: with == a NaN would differ from itself and -0.0 would
// pass for 0.0.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A returned text: NUL-terminated, its size its length. The size is read
// here, once the call that sets it has been made.
std::string_view Text(const char* text, const std::size_t& size) {
  // `size` comes by reference because callers make the call that fills it inside the first
  // argument. Arguments may be evaluated in either order, so a copy could hold the old size. The
  // null check comes first because strlen needs a real string.
  Check(text != nullptr, "a text is never null");
  Check(std::strlen(text) == size, "a text's size is its length");
  return {text, size};
}

// Every accessor on a refused conversion, and on null, gives its documented
// empty answer.
void CheckEmpty(const candorix_conversion* conversion) {
  // Starts at 1 so that finding 0 afterwards proves the call stored it. The calls leave 0 behind,
  // which is why 1 is set again before the next such check.
  std::size_t size = 1;
  Check(candorix_ok(conversion) == 0 && candorix_output_count(conversion) == 0,
        "not read: no outputs");
  Check(candorix_output_path(conversion, 0, &size) == nullptr && size == 0, "no output path");
  size = 1;
  Check(candorix_output_bytes(conversion, 0, &size) == nullptr && size == 0, "no output bytes");
  Check(candorix_symmetry(conversion) == -1, "symmetry -1");
  Check(std::strcmp(candorix_luminaire_name(conversion), "") == 0, "no luminaire name");
  // Casting an integer outside an enum's range is undefined in C++ when its underlying type is not
  // fixed, so the selectors stop at the last value the range holds.
  for (int field = 0; field <= 7; ++field) {
    const auto text = static_cast<candorix_text_field>(field);
    // Both calls write the same `size`. The && finishes the first Text before the second call
    // starts, so each text is measured against its own size.
    Check(Text(candorix_text(conversion, text, &size), size).empty() &&
              Text(candorix_text_utf8(conversion, text, &size), size).empty(),
          "empty texts");
  }
  for (int field = 0; field <= 15; ++field) {
    // The symmetry is the one integer whose empty answer is not 0, since 0 is a symmetry that a
    // readable record can have.
    Check(candorix_integer(conversion, static_cast<candorix_integer_field>(field)) ==
              (field == CANDORIX_SYMMETRY ? -1 : 0),
          "integers 0, the symmetry -1");
  }
  for (int field = 0; field <= 7; ++field) {
    Check(SameBits(candorix_real(conversion, static_cast<candorix_real_field>(field)), 0.0f),
          "reals 0");
  }
  Check(candorix_direct_ratios(conversion) == nullptr, "no direct ratios");
  std::size_t count = 1;
  Check(candorix_c_angles(conversion, &count) == nullptr && count == 0, "no C-angles");
  count = 1;
  Check(candorix_gamma_angles(conversion, &count) == nullptr && count == 0, "no gamma angles");
  count = 1;
  Check(candorix_intensities(conversion, &count) == nullptr && count == 0, "no intensities");
  // With no lamp sets even index 0 is out of range. The lamp types then come back as empty
  // strings, whereas the output names and bytes above come back null.
  Check(candorix_lamp_count(conversion, 0) == 0 &&
            Text(candorix_lamp_type(conversion, 0, &size), size).empty() &&
            Text(candorix_lamp_type_utf8(conversion, 0, &size), size).empty(),
        "no lamp sets");
  for (int field = 0; field <= 3; ++field) {
    Check(
        SameBits(candorix_lamp_real(conversion, 0, static_cast<candorix_lamp_field>(field)), 0.0f),
        "no lamp values");
  }
}

// `record` must come from parsing the same bytes through the C++ interface, and both reads must
// have succeeded. It serves as the expected answer for each accessor.
void CheckRecord(const candorix_conversion* conversion, const LuminaireData& record) {
  // The position in this array is the selector's numeric value, so the order must follow
  // candorix_text_field. A new field needs an entry here and a higher bound in the `field < 6`
  // test below.
  const std::string* const texts[] = {&record.companyId,     &record.reportNumber,
                                      &record.luminaireName, &record.luminaireNumber,
                                      &record.fileName,      &record.dateUser};
  std::size_t size = 0;
  // The enum's range holds 0 to 7: 6 and 7 are no field.
  for (int field = 0; field <= 7; ++field) {
    const auto selector = static_cast<candorix_text_field>(field);
    const std::string_view text = Text(candorix_text(conversion, selector, &size), size);
    // `text` is still read after this second call, so the checks also require that asking for the
    // UTF-8 form leaves the first string valid.
    const std::string_view utf8 = Text(candorix_text_utf8(conversion, selector, &size), size);
    if (field < 6) {
      Check(text == *texts[field], "a text as the record holds it");
      // Only the lengths are compared, since a converted character takes one byte or more; the
      // converted content itself is not checked.
      Check(text.size() <= utf8.size(), "the UTF-8 form holds at least the bytes");
    } else {
      Check(text.empty() && utf8.empty(), "an unknown text field gives \"\"");
    }
  }
  Check(std::string_view(candorix_luminaire_name(conversion)) == record.luminaireName,
        "the luminaire name as the record holds it");
  // Indexed by candorix_integer_field, like the texts above: entries 0 to 14 in the enum's order.
  // The test on `field` below keeps selector 15 from reading past the end.
  const std::int32_t integers[] = {
      record.typeIndicator,   record.symmetry,       record.cPlaneCount,     record.gammaCount,
      record.luminaireLength, record.luminaireWidth, record.luminaireHeight, record.areaLength,
      record.areaWidth,       record.areaHeightC0,   record.areaHeightC90,   record.areaHeightC180,
      record.areaHeightC270,  record.lampSetCount,   record.storedPlaneCount};
  // The enum's range holds 0 to 15: 15 is no field.
  for (int field = 0; field <= 15; ++field) {
    const std::int32_t value =
        candorix_integer(conversion, static_cast<candorix_integer_field>(field));
    Check(value == (field < 15 ? integers[field] : 0), "an integer as the record holds it");
  }
  Check(candorix_symmetry(conversion) == record.symmetry, "the symmetry as the record holds it");
  const float reals[] = {record.cPlaneStep,           record.gammaStep,
                         record.downwardFluxFraction, record.lightOutputRatio,
                         record.intensityFactor,      record.tilt};
  for (int field = 0; field <= 7; ++field) {
    const float value = candorix_real(conversion, static_cast<candorix_real_field>(field));
    // Selectors 6 and 7 must give exactly +0.0, as -0.0 has other bits.
    Check(SameBits(value, field < 6 ? reals[field] : 0.0f), "a real as the record holds it");
  }
  const float* ratios = candorix_direct_ratios(conversion);
  Check(ratios != nullptr &&
            std::memcmp(ratios, record.directRatios.data(), sizeof record.directRatios) == 0,
        "the direct ratios as the record holds them");
  std::size_t count = 0;
  const float* values = candorix_c_angles(conversion, &count);
  Check(SameFloats(values, count, record.cAngles), "the C-angles as the record holds them");
  values = candorix_gamma_angles(conversion, &count);
  Check(SameFloats(values, count, record.gammaAngles), "the gamma angles as the record holds them");
  values = candorix_intensities(conversion, &count);
  Check(SameFloats(values, count, record.intensities), "the intensities as the record holds them");

  // Every lamp set, and one beyond.
  for (std::size_t i = 0; i <= record.lampSets.size(); ++i) {
    const bool inside = i < record.lampSets.size();
    // Null for the index beyond the last lamp set, so each use below tests `inside` before
    // following the pointer.
    const LampSet* lamps = inside ? &record.lampSets[i] : nullptr;
    Check(candorix_lamp_count(conversion, i) == (inside ? lamps->lampCount : 0),
          "a lamp count as the record holds it");
    const std::string_view type = Text(candorix_lamp_type(conversion, i, &size), size);
    const std::string_view typeUtf8 = Text(candorix_lamp_type_utf8(conversion, i, &size), size);
    Check(type == (inside ? std::string_view(lamps->lampType) : std::string_view()),
          "a lamp type as the record holds it");
    Check(type.size() <= typeUtf8.size(), "the UTF-8 lamp type holds at least the bytes");
    const float lampReals[] = {
        inside ? lamps->totalFlux : 0.0f, inside ? lamps->colourAppearance : 0.0f,
        inside ? lamps->colourRendering : 0.0f, inside ? lamps->wattage : 0.0f};
    for (int field = 0; field <= 3; ++field) {
      Check(SameBits(candorix_lamp_real(conversion, i, static_cast<candorix_lamp_field>(field)),
                     lampReals[field]),
            "a lamp value as the record holds it");
    }
    // Tested after the checks, so index 4 is still tried. With 2 lamp sets the loop runs 0, 1 and
    // 2, the last being outside the record; with 100 it stops after index 4.
    if (i == kOutputsChecked) break;
  }
}

// `path` must be the one given to candorix_convert, because both the output names and the text of
// the files are derived from it.
void CheckOutputs(const candorix_conversion* conversion, const LuminaireData& record,
                  std::string_view path) {
  const auto count = static_cast<std::size_t>(record.lampSetCount);
  Check(candorix_output_count(conversion) == count, "one output per lamp set");
  std::size_t size = 0;
  for (std::size_t i = 0; i < count && i < kOutputsChecked; ++i) {
    const std::string name = OutputPath(path, static_cast<std::int32_t>(i), record.lampSetCount);
    const char* shown = candorix_output_path(conversion, i, &size);
    // Comparing by size says nothing about what follows the name, so the terminator is checked
    // separately for callers that use the name as a plain C string, as convert.c does.
    Check(shown != nullptr && std::string_view(shown, size) == name && shown[size] == '\0',
          "an output's name as OutputPath gives it");
    // Declared inside the loop because FormatIes appends to its argument: a string kept from the
    // previous lamp set would still hold that set's file.
    std::string expected;
    Check(record.FormatIes(expected, path, static_cast<std::int32_t>(i)), "a lamp set formats");
    const unsigned char* bytes = candorix_output_bytes(conversion, i, &size);
    Check(bytes != nullptr && size == expected.size() &&
              std::memcmp(bytes, expected.data(), size) == 0,
          "an output's bytes as FormatIes gives them");
  }
  size = 1;
  // Valid indexes end at count - 1, so `count` itself is the nearest one that must be refused.
  Check(candorix_output_path(conversion, count, &size) == nullptr && size == 0,
        "no name for an output beyond the last");
  size = 1;
  Check(candorix_output_bytes(conversion, count, &size) == nullptr && size == 0,
        "no bytes for an output beyond the last");
  // Adding 1 to SIZE_MAX wraps to 0, so a bounds test written as index + 1 <= count would let it
  // through. This call also passes null for the size, which the function has to accept.
  Check(candorix_output_bytes(conversion, SIZE_MAX, nullptr) == nullptr,
        "no bytes for the largest index");
}

}  // namespace
}  // namespace candorix::fuzz

// Called by the fuzzing engine once per input. The input is split into a path and a file, both go
// through the C++ parser and the C interface, and the two results are compared. The views point
// into `data`, which is not NUL-terminated.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace candorix::fuzz;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::size_t pathSize = 0;
  if (!rest.empty()) {
    // The first byte modulo 32 gives a path of 0 to 31 bytes, capped at what is left. A first byte
    // of 37 asks for 5, but in a 4-byte input only 3 remain, so the path takes them and the file
    // is empty. The cast keeps bytes from 128 up from giving a negative remainder where char is
    // signed.
    pathSize = std::min<std::size_t>(static_cast<unsigned char>(rest[0]) % 32, rest.size() - 1);
    rest.remove_prefix(1);
  }
  const std::string_view path = rest.substr(0, pathSize);
  const std::string_view file = rest.substr(pathSize);

  candorix::LuminaireData record;
  candorix::ReadResult result;
  // ParseEulumdat is not given the path, so the refusal expected from the C interface for such a
  // path is spelled out here and compared below like a parser's result.
  if (path.find('\0') != std::string_view::npos) {
    // Refused before the bytes are read: the names would cut at the NUL.
    result.error = candorix::ReadError::kSystem;
    result.reason = "a NUL byte in the path";
  } else {
    result = record.ParseEulumdat(file);
  }
  // An empty path is passed as null with size 0, so that this form of the call is exercised too.
  candorix_conversion* conversion =
      candorix_convert(file.data(), file.size(), path.empty() ? nullptr : path.data(), path.size());
  Check(conversion != nullptr, "a conversion is null only when memory runs out");
  Check(candorix_ok(conversion) == (result ? 1 : 0), "read exactly when the record reads");
  Check(candorix_error(conversion) == static_cast<std::int32_t>(result.error),
        "the error as the record's read gives it");
  Check(candorix_line(conversion) == result.line, "the line as the record's read gives it");
  Check(std::string_view(candorix_reason(conversion)) == result.reason,
        "the reason as the record's read gives it");
  if (result) {
    CheckRecord(conversion, record);
    CheckOutputs(conversion, record, path);
  } else {
    CheckEmpty(conversion);
  }
  // Comes after the checks, which read strings and arrays obtained from the conversion.
  candorix_free(conversion);
  CheckEmpty(nullptr);
  // Line and reason are checked here and not in CheckEmpty, because a refused conversion has its
  // own, compared with `result` above; only null must give 0 and "".
  Check(candorix_line(nullptr) == 0 && std::strcmp(candorix_reason(nullptr), "") == 0,
        "null: no line, no reason");
  // Freeing null must do nothing, as with the standard free.
  candorix_free(nullptr);
  return 0;
}

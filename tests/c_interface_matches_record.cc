// The C interface against the C++ record: for every .ldt file in the
// directories given, each accessor of candorix_convert's conversion must
// give exactly what ParseEulumdat's record holds (floats bit for bit), each
// output what FormatIes gives, and a refusal the reader's number, reason
// and line.
//   c_interface_matches_record DIR...
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "candorix/candorix.h"
#include "candorix/luminaire_data.h"
#include "candorix/output_path.h"
#include "test_support.h"
#include "text_utf8.h"

namespace candorix::test {
namespace {

// Collects what differs, by name.
class Problems {
 public:
  // Goes on after a difference, so one run lists everything that is wrong with a file. An empty
  // text at the end means that both sides agree.
  void Check(bool same, std::string_view what) {
    if (!same) text_ += "  " + std::string(what) + " differs\n";
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Compares bytes, not values: a NaN equals itself and 0 differs from -0. A count of 0 is settled
// first, because an empty vector's data() may be null.
bool SameBits(const float* a, const float* b, std::size_t count) {
  return count == 0 ||
         (a != nullptr && b != nullptr && std::memcmp(a, b, count * sizeof(float)) == 0);
}
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A text accessor against the record's bytes; its UTF-8 form is the bytes
// themselves when they are UTF-8, and UTF-8 in any case.
void CheckText(Problems& p, const char* bytes, std::size_t size, const char* utf8,
               std::size_t utf8Size, const std::string& expected, const std::string& what) {
  // The order matters: the null test guards the view, and the byte at `size` is read last, to show
  // that the text is also a C string of that length.
  p.Check(bytes != nullptr && std::string_view(bytes, size) == expected && bytes[size] == '\0',
          what);
  // A view can't be built from null, so an empty one stands in; the null test in the next check
  // still reports it.
  const std::string_view converted(utf8 == nullptr ? "" : utf8, utf8 == nullptr ? 0 : utf8Size);
  // The bytes have to be equal only where the record's text is UTF-8 already. For other texts this
  // asks just for well-formed UTF-8; the exact conversion is tested elsewhere.
  p.Check(utf8 != nullptr && IsUtf8(converted) && (!IsUtf8(expected) || converted == expected) &&
              utf8[utf8Size] == '\0',
          what + " as UTF-8");
}

// Reads one file twice, through the C++ record and through the C interface, and returns the list
// of differences. The conversion is owned by hand here, so each return has to free it first.
std::string Compare(const std::filesystem::path& input) {
  const std::string bytes = ReadFile(input.string());
  const std::string name = input.filename().string();
  LuminaireData r;
  const ReadResult read = r.ParseEulumdat(bytes);
  candorix_conversion* c = candorix_convert(bytes.data(), bytes.size(), name.data(), name.size());
  Problems p;
  p.Check(c != nullptr, "the conversion");
  p.Check(candorix_error(c) == static_cast<std::int32_t>(read.error), "the error number");
  p.Check(candorix_reason(c) == read.reason, "the reason");
  p.Check(candorix_line(c) == read.line, "the line");
  p.Check(candorix_ok(c) == (read ? 1 : 0), "ok");
  // After a refusal there is no complete record to compare with, so the error number, reason and
  // line checked above are all that counts.
  if (!read || c == nullptr) {
    candorix_free(c);
    return p.text();
  }

  // In the order of the enum's values, because the field number is the index: CANDORIX_COMPANY_ID
  // is 0 and CANDORIX_DATE_USER is 5. A new field needs its entry at the same place.
  const std::string* texts[] = {&r.companyId,       &r.reportNumber, &r.luminaireName,
                                &r.luminaireNumber, &r.fileName,     &r.dateUser};
  for (int field = CANDORIX_COMPANY_ID; field <= CANDORIX_DATE_USER; ++field) {
    std::size_t size = 0, utf8Size = 0;
    const char* text = candorix_text(c, field, &size);
    const char* utf8 = candorix_text_utf8(c, field, &utf8Size);
    CheckText(p, text, size, utf8, utf8Size, *texts[field], "text " + std::to_string(field));
  }
  // This accessor reports no size, so the comparison goes through c_str() and both sides end at
  // the first NUL.
  p.Check(std::string_view(candorix_luminaire_name(c)) == r.luminaireName.c_str(),
          "the luminaire name");

  // Again indexed by field number, from CANDORIX_TYPE_INDICATOR at 0 to
  // CANDORIX_STORED_PLANE_COUNT at 14.
  const std::int32_t integers[] = {
      r.typeIndicator,  r.symmetry,        r.cPlaneCount,    r.gammaCount,   r.luminaireLength,
      r.luminaireWidth, r.luminaireHeight, r.areaLength,     r.areaWidth,    r.areaHeightC0,
      r.areaHeightC90,  r.areaHeightC180,  r.areaHeightC270, r.lampSetCount, r.storedPlaneCount};
  for (int field = CANDORIX_TYPE_INDICATOR; field <= CANDORIX_STORED_PLANE_COUNT; ++field) {
    p.Check(candorix_integer(c, field) == integers[field], "integer " + std::to_string(field));
  }
  p.Check(candorix_symmetry(c) == r.symmetry, "the symmetry");
  const float reals[] = {r.cPlaneStep,       r.gammaStep,       r.downwardFluxFraction,
                         r.lightOutputRatio, r.intensityFactor, r.tilt};
  for (int field = CANDORIX_C_PLANE_STEP; field <= CANDORIX_TILT; ++field) {
    p.Check(SameBits(candorix_real(c, field), reals[field]), "real " + std::to_string(field));
  }
  p.Check(SameBits(candorix_direct_ratios(c), r.directRatios.data(), r.directRatios.size()),
          "the direct ratios");
  // These three accessors share one signature, so a table of function pointers can drive a single
  // loop. The references point into `r`, which outlives the table.
  const struct {
    const char* what;
    const float* (*get)(const candorix_conversion*, size_t*);
    const std::vector<float>& values;
  } arrays[] = {{"the C angles", candorix_c_angles, r.cAngles},
                {"the gamma angles", candorix_gamma_angles, r.gammaAngles},
                {"the intensities", candorix_intensities, r.intensities}};
  for (const auto& array : arrays) {
    std::size_t count = 0;
    const float* values = array.get(c, &count);
    // The count is compared first; only when it equals the vector's size may that many floats be
    // read from the vector.
    p.Check(count == array.values.size() && SameBits(values, array.values.data(), count),
            array.what);
  }

  std::size_t count = 0;
  const float* angles = candorix_plane_angles(c, &count);
  // A wrong count makes the flag false before the loop starts, so neither side is read beyond its
  // end. The plane rows below work the same way.
  bool sameAngles = count == static_cast<std::size_t>(r.storedPlaneCount);
  for (std::size_t row = 0; sameAngles && row < count; ++row) {
    sameAngles = SameBits(angles[row], r.RowAngle(static_cast<std::int32_t>(row)));
  }
  p.Check(sameAngles, "the plane angles");
  const std::int32_t* rows = candorix_plane_rows(c, &count);
  bool sameRows = count == static_cast<std::size_t>(r.cPlaneCount);
  for (std::size_t plane = 0; sameRows && plane < count; ++plane) {
    sameRows = rows[plane] == r.PlaneRow(static_cast<std::int32_t>(plane));
  }
  p.Check(sameRows, "the plane rows");

  for (std::size_t i = 0; i < r.lampSets.size(); ++i) {
    const LampSet& lamps = r.lampSets[i];
    const std::string what = "lamp set " + std::to_string(i);
    p.Check(candorix_lamp_count(c, i) == lamps.lampCount, what + " count");
    std::size_t size = 0, utf8Size = 0;
    const char* type = candorix_lamp_type(c, i, &size);
    const char* utf8 = candorix_lamp_type_utf8(c, i, &utf8Size);
    CheckText(p, type, size, utf8, utf8Size, lamps.lampType, what + " type");
    // The lamp type is here once more, as field 0, so that candorix_lamp_text has to agree with
    // the separate accessor checked just above.
    const std::string* lampTexts[] = {&lamps.lampType, &lamps.colourAppearanceText,
                                      &lamps.colourRenderingText};
    for (int field = CANDORIX_LAMP_TYPE_TEXT; field <= CANDORIX_LAMP_COLOUR_RENDERING_TEXT;
         ++field) {
      const char* text = candorix_lamp_text(c, i, field, &size);
      utf8 = candorix_lamp_text_utf8(c, i, field, &utf8Size);
      CheckText(p, text, size, utf8, utf8Size, *lampTexts[field],
                what + " text " + std::to_string(field));
    }
    const float values[] = {lamps.totalFlux, lamps.colourAppearance, lamps.colourRendering,
                            lamps.wattage};
    for (int field = CANDORIX_LAMP_TOTAL_FLUX; field <= CANDORIX_LAMP_WATTAGE; ++field) {
      p.Check(SameBits(candorix_lamp_real(c, i, field), values[field]),
              what + " real " + std::to_string(field));
    }
  }

  p.Check(candorix_output_count(c) == r.lampSets.size(), "the output count");
  std::string expected;
  // Signed, because OutputPath and FormatIes take the lamp set as std::int32_t, while the C
  // interface takes a std::size_t index.
  for (std::int32_t i = 0; i < r.lampSetCount; ++i) {
    const auto index = static_cast<std::size_t>(i);
    std::size_t size = 0;
    const char* path = candorix_output_path(c, index, &size);
    p.Check(path != nullptr && std::string_view(path, size) == OutputPath(name, i, r.lampSetCount),
            "output path " + std::to_string(i));
    const unsigned char* out = candorix_output_bytes(c, index, &size);
    expected.clear();
    // FormatIes fills `expected` before the comparison reads it; the && fixes that order, and a
    // failed format counts as a difference.
    p.Check(out != nullptr && r.FormatIes(expected, name, i) &&
                std::string_view(reinterpret_cast<const char*>(out), size) == expected,
            "output " + std::to_string(i));
  }
  candorix_free(c);
  return p.text();
}

}  // namespace
}  // namespace candorix::test

int main(int argc, char** argv) {
  return candorix::test::CompareEveryInput(argc, argv, candorix::test::Compare);
}

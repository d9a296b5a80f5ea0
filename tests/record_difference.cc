/*
 * Compares two luminaire records value by value and describes the first mismatch as the name, then
 * both values, or returns an empty string when none is found. One collector takes every comparison
 * in turn and keeps only the first difference, so the order of the calls decides which one is
 * reported: listed fields, lamp sets, then the float arrays.
 */
#include "record_difference.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "shortest_real.h"

namespace candorix::test {
namespace {

std::string Shown(float value) {
  std::string text;
  AppendShortestFloat(text, value);
  return text;
}

class Differences {
 public:
  // Without this overload a 32-bit argument would be ambiguous, since it converts equally well to
  // 64 bits and to float.
  void Same(std::string_view name, std::int32_t a, std::int32_t b) {
    Same(name, std::int64_t{a}, std::int64_t{b});
  }
  void Same(std::string_view name, std::int64_t a, std::int64_t b) {
    if (found_.empty() && a != b) {
      found_ = std::string(name) + ": " + std::to_string(a) + " / " + std::to_string(b);
    }
  }
  void Same(std::string_view name, float a, float b) {
    // Comparing bits makes 0.0 differ from -0.0, and a NaN equal to a NaN with the same bits,
    // which == would not.
    if (found_.empty() && std::bit_cast<std::uint32_t>(a) != std::bit_cast<std::uint32_t>(b)) {
      found_ = std::string(name) + ": " + Shown(a) + " / " + Shown(b);
    }
  }
  void Same(std::string_view name, const std::string& a, const std::string& b) {
    if (found_.empty() && a != b) found_ = std::string(name) + ": \"" + a + "\" / \"" + b + "\"";
  }
  template <typename Values>
  void SameFloats(std::string_view name, const Values& a, const Values& b) {
    Same(std::string(name) + ".size", static_cast<std::int64_t>(a.size()),
         static_cast<std::int64_t>(b.size()));
    // Unequal sizes have already filled found_, so elements are compared only between arrays of
    // the same length.
    for (std::size_t i = 0; i < a.size() && i < b.size() && found_.empty(); ++i) {
      Same(std::string(name) + "[" + std::to_string(i) + "]", a[i], b[i]);
    }
  }
  const std::string& found() const { return found_; }

 private:
  // Empty until the first mismatch, then never overwritten: lamp set counts of 1 and 2 leave
  // "lampSets.size: 1 / 2".
  std::string found_;
};

}  // namespace

std::string RecordDifference(const LuminaireData& a, const LuminaireData& b) {
  Differences d;
  // Every value record_fields.def lists, then the arrays.
#define CANDORIX_FIELD(kind, member, Name, python, C, line, unit, reason) \
  d.Same(#member, a.member, b.member);
#include "candorix/record_fields.def"
#undef CANDORIX_FIELD
  d.Same("lampSets.size", static_cast<std::int64_t>(a.lampSets.size()),
         static_cast<std::int64_t>(b.lampSets.size()));
  for (std::size_t i = 0; i < a.lampSets.size() && i < b.lampSets.size(); ++i) {
    const std::string set = "lampSets[" + std::to_string(i) + "].";
    const LampSet& x = a.lampSets[i];
    const LampSet& y = b.lampSets[i];
#define CANDORIX_SAME_LAMP_INTEGER_(member) d.Same(set + #member, x.member, y.member);
#define CANDORIX_SAME_LAMP_TEXT_(member) d.Same(set + #member, x.member, y.member);
#define CANDORIX_SAME_LAMP_REAL_(member) d.Same(set + #member, x.member, y.member);
// Compares the number first, then the string member whose name adds Text.
#define CANDORIX_SAME_LAMP_REAL_TEXT_(member) \
  d.Same(set + #member, x.member, y.member);  \
  d.Same(set + #member "Text", x.member##Text, y.member##Text);
// The kind is pasted into the name of one of the macros above, so a new kind needs its own macro
// to compile.
#define CANDORIX_LAMP_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_SAME_LAMP_##kind##_(member)
#include "candorix/record_fields.def"
#undef CANDORIX_LAMP_FIELD
  }
  d.SameFloats("directRatios", a.directRatios, b.directRatios);
  d.SameFloats("cAngles", a.cAngles, b.cAngles);
  d.SameFloats("gammaAngles", a.gammaAngles, b.gammaAngles);
  d.SameFloats("intensities", a.intensities, b.intensities);
  return d.found();
}

}  // namespace candorix::test

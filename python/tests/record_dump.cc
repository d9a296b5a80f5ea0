// Prints the record that ParseEulumdat fills for each file named on the
// command line, one "name value..." line per field, for the Python tests to
// compare with candorix.read. Texts as hexadecimal bytes, reals as the
// shortest text that reads back as the same float.
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "candorix/luminaire_data.h"

namespace {

// Prints each file named as an argument as one block of text on standard output. main reads the
// whole file, lets ParseEulumdat fill a fresh record, and hands an accepted one to Dump; a refused
// file gets one line with its error number instead. Dump builds its text in a single string that
// the small helpers append to, expanding record_fields.def once for the record and once for each
// lamp set. The order of the lines thus follows that list, with the arrays after it.
void Real(std::string& out, float value) {
  char text[32];
  // to_chars writes no terminating NUL, so the returned end is what bounds the text; 32 characters
  // hold the shortest form of any float.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  out += ' ';
  out.append(text, end);
}

void Reals(std::string& out, const char* name, std::span<const float> values) {
  out += name;
  for (const float v : values) Real(out, v);
  out += '\n';
}

void Integer(std::string& out, const char* name, long long value) {
  out += name;
  out += ' ';
  out += std::to_string(value);
  out += '\n';
}

void Text(std::string& out, const char* name, const std::string& value) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += name;
  out += ' ';
  for (const char c : value) {
    // The cast comes before the shift because char may be signed: byte 0xE4 must give index 14,
    // then 4, and so "e4", not a negative index.
    out += kHex[static_cast<unsigned char>(c) >> 4];
    out += kHex[static_cast<unsigned char>(c) & 15];
  }
  out += '\n';
}

std::string Dump(const candorix::LuminaireData& r) {
  std::string out;
  // Every value record_fields.def lists, under its Python name.
#define CANDORIX_DUMP_TEXT_(member, python) Text(out, #python, r.member);
#define CANDORIX_DUMP_INTEGER_(member, python) Integer(out, #python, r.member);
// A single real is passed as a span of length one, so that it is printed the same way as a list.
#define CANDORIX_DUMP_REAL_(member, python) Reals(out, #python, {&r.member, 1});
#define CANDORIX_DUMP_DERIVED_(member, python) Integer(out, #python, r.member);
#define CANDORIX_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_DUMP_##kind##_(member, python)
#include "candorix/record_fields.def"
#undef CANDORIX_FIELD
  for (const candorix::LampSet& s : r.lampSets) {
#define CANDORIX_DUMP_LAMP_INTEGER_(member, python) Integer(out, #python, s.member);
#define CANDORIX_DUMP_LAMP_TEXT_(member, python) Text(out, #python, s.member);
#define CANDORIX_DUMP_LAMP_REAL_(member, python) Reals(out, #python, {&s.member, 1});
// Expands to two lines: the number, then the text held beside it, under the same name with "_text"
// added.
#define CANDORIX_DUMP_LAMP_REAL_TEXT_(member, python) \
  Reals(out, #python, {&s.member, 1});                \
  Text(out, #python "_text", s.member##Text);
#define CANDORIX_LAMP_FIELD(kind, member, Name, python, C, line, unit, reason) \
  CANDORIX_DUMP_LAMP_##kind##_(member, python)
#include "candorix/record_fields.def"
#undef CANDORIX_LAMP_FIELD
  }
  Reals(out, "direct_ratios", r.directRatios);
  Reals(out, "c_angles", r.cAngles);
  Reals(out, "gamma_angles", r.gammaAngles);
  for (std::int32_t p = 0; p < r.storedPlaneCount; ++p)
    Reals(out, "intensities", r.IntensityRow(p));
  std::vector<float> planeAngles;
  // Collected first so that the angles share one line, while the intensities take one line per
  // stored row.
  for (std::int32_t p = 0; p < r.storedPlaneCount; ++p) planeAngles.push_back(r.RowAngle(p));
  Reals(out, "plane_angles", planeAngles);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream file(argv[i], std::ios::binary);
    // Braces, because parentheses here could be parsed as a function declaration.
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    candorix::LuminaireData record;
    const candorix::ReadResult result = record.ParseEulumdat(bytes);
    std::string out = "file " + std::string(argv[i]) + "\n";
    out +=
        result ? Dump(record) : "refused " + std::to_string(static_cast<int>(result.error)) + "\n";
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
  }
  return 0;
}

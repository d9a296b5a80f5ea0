// Conversions per second of the core in process through the C interface,
// the same calls the WebAssembly module's convert() makes (the outputs and
// the record copied out; with --outputs-only first, the outputs alone, as
// convert() with { record: false }), for comparison with it. Each
// EULUMDAT file named on the command line is read into memory once, then
// converted over and over for at least a second after a warm-up. Prints one
// line per file: its name, conversions per second, conversions, milliseconds.
// The copies go into buffers kept from one conversion to the next, as a
// program that converts many files keeps them: a copy made and freed per
// conversion would time the C library's allocator instead, which hands a
// freed block of a big file's size back to the system and takes it again,
// page by page, on every call.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "candorix/candorix.h"

namespace {

using Clock = std::chrono::steady_clock;

// What one conversion's result holds once copied out of the conversion.
struct Copies {
  std::vector<std::string> paths;
  std::vector<std::vector<unsigned char>> outputs;
  std::vector<std::string> texts;
  std::vector<std::string> lampTypes;
  std::vector<float> directRatios, cAngles, gammaAngles, intensities;
};

// `text` of `size` bytes into `kept`.
void Keep(std::string& kept, const char* text, std::size_t size) {
  kept.assign(text == nullptr ? "" : text, text == nullptr ? 0 : size);
}
// The `count` floats at `values` into `kept`.
std::size_t Keep(std::vector<float>& kept, const float* values, std::size_t count) {
  if (values == nullptr) count = 0;
  kept.assign(values, values + count);
  return kept.size();
}

// The record as the module reads it for its result: every text as UTF-8,
// every number, the arrays copied out and each lamp set's fields. Returns a
// figure that depends on all of them.
std::size_t ReadRecord(const candorix_conversion* conversion, Copies& copies) {
  std::size_t total = 0;
  copies.texts.resize(CANDORIX_DATE_USER - CANDORIX_COMPANY_ID + 1);
  for (int field = CANDORIX_COMPANY_ID; field <= CANDORIX_DATE_USER; ++field) {
    std::size_t size = 0;
    const char* text =
        candorix_text_utf8(conversion, static_cast<candorix_text_field>(field), &size);
    std::string& kept = copies.texts[static_cast<std::size_t>(field - CANDORIX_COMPANY_ID)];
    Keep(kept, text, size);
    total += kept.size();
  }
  for (int field = CANDORIX_TYPE_INDICATOR; field <= CANDORIX_STORED_PLANE_COUNT; ++field) {
    total += static_cast<std::size_t>(
        candorix_integer(conversion, static_cast<candorix_integer_field>(field)) & 1);
  }
  for (int field = CANDORIX_C_PLANE_STEP; field <= CANDORIX_TILT; ++field) {
    total += candorix_real(conversion, static_cast<candorix_real_field>(field)) > 0 ? 1U : 0U;
  }
  total += Keep(copies.directRatios, candorix_direct_ratios(conversion), 10);
  std::size_t count = 0;
  const float* c_angles = candorix_c_angles(conversion, &count);
  total += Keep(copies.cAngles, c_angles, count);
  const float* gamma_angles = candorix_gamma_angles(conversion, &count);
  total += Keep(copies.gammaAngles, gamma_angles, count);
  const float* intensities = candorix_intensities(conversion, &count);
  total += Keep(copies.intensities, intensities, count);
  const auto lamp_sets = candorix_integer(conversion, CANDORIX_LAMP_SET_COUNT);
  copies.lampTypes.resize(lamp_sets > 0 ? static_cast<std::size_t>(lamp_sets) : 0);
  for (std::size_t i = 0; i < copies.lampTypes.size(); ++i) {
    total += static_cast<std::size_t>(candorix_lamp_count(conversion, i) & 1);
    std::size_t size = 0;
    const char* type = candorix_lamp_type_utf8(conversion, i, &size);
    Keep(copies.lampTypes[i], type, size);
    total += copies.lampTypes[i].size();
    for (int field = CANDORIX_LAMP_TOTAL_FLUX; field <= CANDORIX_LAMP_WATTAGE; ++field) {
      total +=
          candorix_lamp_real(conversion, i, static_cast<candorix_lamp_field>(field)) > 0 ? 1U : 0U;
    }
  }
  return total;
}

// One conversion as the module's convert() makes it: the outputs copied
// out, then the record unless `outputsOnly` (then the luminaire name and the
// symmetry), into `copies`. The number of output bytes (plus the record's
// figure), 0 after a refusal.
std::size_t Convert(const std::string& bytes, const std::string& name, bool outputsOnly,
                    Copies& copies) {
  candorix_conversion* conversion =
      candorix_convert(bytes.data(), bytes.size(), name.data(), name.size());
  std::size_t total = 0;
  if (candorix_ok(conversion) != 0) {
    const std::size_t outputs = candorix_output_count(conversion);
    copies.paths.resize(outputs);
    copies.outputs.resize(outputs);
    for (std::size_t i = 0; i < outputs; ++i) {
      std::size_t size = 0;
      const char* path = candorix_output_path(conversion, i, &size);
      Keep(copies.paths[i], path, size);
      const unsigned char* output = candorix_output_bytes(conversion, i, &size);
      if (output == nullptr) size = 0;
      copies.outputs[i].assign(output, output + size);
      total += copies.outputs[i].size() + (copies.paths[i].empty() ? 0U : 1U);
    }
    if (outputsOnly) {
      std::size_t size = 0;
      const char* luminaire = candorix_text_utf8(conversion, CANDORIX_LUMINAIRE_NAME, &size);
      copies.texts.resize(1);
      Keep(copies.texts[0], luminaire, size);
      total += copies.texts[0].size() +
               static_cast<std::size_t>(candorix_integer(conversion, CANDORIX_SYMMETRY) & 1);
    } else {
      total += ReadRecord(conversion, copies);
    }
  }
  candorix_free(conversion);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  const bool outputsOnly = argc > 1 && std::string(argv[1]) == "--outputs-only";
  for (int a = outputsOnly ? 2 : 1; a < argc; ++a) {
    const std::string path = argv[a];
    Copies copies;
    const std::string name = path.substr(path.find_last_of('/') + 1);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in || Convert(bytes, name, outputsOnly, copies) == 0) {
      std::fprintf(stderr, "native_speed: %s does not convert\n", path.c_str());
      return 1;
    }
    std::size_t sink = 0;
    for (int i = 0; i < 20; ++i) sink += Convert(bytes, name, outputsOnly, copies);
    std::int64_t count = 0;
    const auto start = Clock::now();
    auto elapsed = Clock::duration::zero();
    while (elapsed < std::chrono::seconds(1)) {
      for (int i = 0; i < 10; ++i) sink += Convert(bytes, name, outputsOnly, copies);
      count += 10;
      elapsed = Clock::now() - start;
    }
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    std::printf("%s %lld %lld %lld\n", name.c_str(),
                static_cast<long long>(count * 1000000000 / nanoseconds),
                static_cast<long long>(count), static_cast<long long>(nanoseconds / 1000000));
    if (sink == 0) return 1;  // keeps the conversions from being left out
  }
  return 0;
}

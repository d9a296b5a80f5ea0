#include "bench_fixtures.h"

#include <cstdio>
#include <cstdlib>

namespace candorix::bench {
namespace {

// The lines of the header, one lamp set and the direct ratios, which come
// before the angles in every fixture.
constexpr std::size_t kLinesBeforeAngles = 26 + 6 + 10;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench: %s\n", what.c_str());
  std::abort();
}

}  // namespace

std::string FixturePath(const std::string& name) {
  return std::string(CANDORIX_FIXTURES) + "/" + name + ".ldt";
}

std::string Lm63FixturePath(const std::string& name) {
  return std::string(CANDORIX_FIXTURES) + "/" + name + ".ies";
}

LuminaireData LoadFixture(const std::string& name) {
  LuminaireData record;
  if (!record.ReadEulumdat(FixturePath(name))) Fail("cannot read " + FixturePath(name));
  return record;
}

std::vector<std::string> NumberLines(const std::string& name) {
  std::FILE* file = std::fopen(FixturePath(name).c_str(), "rb");
  if (file == nullptr) Fail("cannot open " + FixturePath(name));
  std::vector<std::string> lines(1);
  for (int c; (c = std::fgetc(file)) != EOF;) {
    if (c == '\n') {
      lines.emplace_back();
    } else if (c != '\r') {
      lines.back() += static_cast<char>(c);
    }
  }
  std::fclose(file);
  if (lines.back().empty()) lines.pop_back();
  if (lines.size() <= kLinesBeforeAngles) Fail("too short: " + FixturePath(name));
  lines.erase(lines.begin(), lines.begin() + kLinesBeforeAngles);
  return lines;
}

std::vector<float> NumberValues(const LuminaireData& record) {
  std::vector<float> values(record.cAngles);
  values.insert(values.end(), record.gammaAngles.begin(), record.gammaAngles.end());
  values.insert(values.end(), record.intensities.begin(), record.intensities.end());
  return values;
}

std::int64_t NumberCount(const LuminaireData& record) {
  return static_cast<std::int64_t>(NumberValues(record).size());
}

}  // namespace candorix::bench

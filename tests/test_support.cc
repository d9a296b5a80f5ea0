/*
 * Gives the tests their scratch directories, whole-file reading and writing, generated LDT input
 * and a loop that runs a comparison over directories of real inputs. A test typically builds lines
 * from a fixture, changes some if it wants, joins them with the line end under test and writes the
 * bytes into a temporary directory. File names pass as UTF-8 strings and become paths just before
 * a file is opened. Failures to set up or to read throw, so a test stops there and doesn't go on
 * with empty data.
 */
#include "test_support.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

namespace candorix::test {

// Returns a process exit status. The callback reports by text: an empty string is a pass, anything
// else is printed under the input's path.
int CompareEveryInput(int argc, char** argv,
                      std::string (*compare)(const std::filesystem::path& input)) {
  const auto isLdt = [](const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    // Setting bit 0x20 lowercases ASCII letters, 'L' 0x4C to 'l' 0x6C, and leaves the dot, 0x2E,
    // as it is, so .LDT matches too.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c | 0x20); });
    return extension == ".ldt";
  };
  int passed = 0;
  int failed = 0;
  for (int i = 1; i < argc; ++i) {
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
      if (entry.is_regular_file() && isLdt(entry.path())) inputs.push_back(entry.path());
    }
    // Directory iteration has no specified order; sorting keeps reports comparable between runs.
    std::sort(inputs.begin(), inputs.end());
    for (const auto& input : inputs) {
      const std::string problems = compare(input);
      if (problems.empty()) {
        ++passed;
      } else {
        ++failed;
        std::cout << input.string() << ":\n" << problems;
      }
    }
  }
  std::cout << passed << " passed, " << failed << " failed\n";
  // A run that found no inputs fails too, so an empty directory can't look like success.
  return failed == 0 && passed > 0 ? 0 : 1;
}

TempDir::TempDir() {
  // A new directory under a random name, as mkdtemp makes one, on every system.
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "candorix-test-";
    for (int i = 0; i < 10; ++i) name += kDigits[random() % 36];
    std::error_code error;
    // An existing directory gives false with no error, and the loop tries another name; a real
    // failure sets the error and throws below.
    if (std::filesystem::create_directory(base / name, error)) {
      std::filesystem::permissions(base / name, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, error);
      path_ = base / name;
      return;
    }
    if (error) throw std::runtime_error("cannot create a directory in " + base.string());
  }
  throw std::runtime_error("no free directory name in " + base.string());
}

TempDir::~TempDir() {
  std::error_code error;
  // The error_code overload reports a failed removal without throwing, which in a destructor would
  // end the process.
  std::filesystem::remove_all(path_, error);
}

std::vector<std::string> TempDir::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::filesystem::path Utf8Path(std::string_view path) {
  // From char8_t text the path is decoded as UTF-8 on every system; plain char would use the
  // native narrow encoding, which on Windows may differ.
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string Utf8String(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

void WriteFile(const std::string& path, std::string_view bytes) {
  // Binary mode keeps the line ends exactly as the test wrote them.
  std::ofstream file(Utf8Path(path), std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(Utf8Path(path), std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> LdtLines(const LdtFixture& fixture) {
  std::vector<std::string> lines = {
      "Candorix test company",                     // 1
      "1",                                         // 2
      std::to_string(fixture.symmetry),            // 3
      std::to_string(fixture.cAngles.size()),      // 4
      "0",                                         // 5
      std::to_string(fixture.gammaAngles.size()),  // 6
      "45",                                        // 7
      "R-100",                                     // 8
      "Test luminaire",                            // 9
      "TL-1",                                      // 10
      "test.ldt",                                  // 11
      "2026-12-22",                                // 12
      "200",
      "100",
      "50",  // 13 to 15
      fixture.areaLength,
      fixture.areaWidth,  // 16, 17
      "0",
      "0",
      "0",
      "0",  // 18 to 21
      "100",
      "80",                                     // 22, 23
      fixture.intensityFactor,                  // 24
      "0",                                      // 25
      std::to_string(fixture.lampSets.size()),  // 26
  };
  for (const auto& lampSet : fixture.lampSets)
    lines.insert(lines.end(), lampSet.begin(), lampSet.end());
  for (int i = 0; i < 10; ++i) lines.push_back("0.5");
  lines.insert(lines.end(), fixture.cAngles.begin(), fixture.cAngles.end());
  lines.insert(lines.end(), fixture.gammaAngles.begin(), fixture.gammaAngles.end());
  for (const auto& row : fixture.intensities) lines.insert(lines.end(), row.begin(), row.end());
  return lines;
}

// The last line gets an end as well: "a" and "b" with "\n" give "a\nb\n".
std::string JoinLines(const std::vector<std::string>& lines, std::string_view lineEnd) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += lineEnd;
  }
  return text;
}

}  // namespace candorix::test

// Conversions per second of the core in process, for comparison with the
// WebAssembly module: each EULUMDAT file named on the command line is read
// into memory once, then parsed and every lamp set formatted, over and over
// for at least a second (after a warm-up). Prints one line per file.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "candorix/luminaire_data.h"
#include "candorix/output_path.h"

namespace {

using Clock = std::chrono::steady_clock;

// One conversion as the C interface does it: parse, then name and format
// every lamp set. Returns the number of output bytes, 0 after a refusal.
std::size_t Convert(const std::string& bytes, const std::string& path) {
  candorix::LuminaireData data;
  if (!data.ParseEulumdat(bytes)) return 0;
  std::size_t total = 0;
  for (std::int32_t i = 0; i < data.lampSetCount; ++i) {
    std::string out;
    const std::string name = candorix::OutputPath(path, i, data.lampSetCount);
    if (!data.FormatIes(out, path, i)) return 0;
    total += out.size() + name.size();
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  for (int a = 1; a < argc; ++a) {
    const std::string path = argv[a];
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in || Convert(bytes, path) == 0) {
      std::fprintf(stderr, "native_speed: %s does not convert\n", path.c_str());
      return 1;
    }
    std::size_t sink = 0;
    for (int i = 0; i < 20; ++i) sink += Convert(bytes, path);
    std::int64_t count = 0;
    const auto start = Clock::now();
    auto elapsed = Clock::duration::zero();
    while (elapsed < std::chrono::seconds(1)) {
      for (int i = 0; i < 10; ++i) sink += Convert(bytes, path);
      count += 10;
      elapsed = Clock::now() - start;
    }
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    const std::string name = path.substr(path.find_last_of('/') + 1);
    std::printf("native in process  %-12s %10lld conversions/s  (%lld in %lld ms, %zu bytes out)\n",
                name.c_str(), static_cast<long long>(count * 1000000000 / nanoseconds),
                static_cast<long long>(count), static_cast<long long>(nanoseconds / 1000000),
                sink / static_cast<std::size_t>(count + 20));
  }
  return 0;
}

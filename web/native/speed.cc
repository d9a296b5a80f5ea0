// Conversions per second of the core in process through the C interface,
// the same calls the WebAssembly module makes, for comparison with it. Each
// EULUMDAT file named on the command line is read into memory once, then
// converted over and over for at least a second after a warm-up. Prints one
// line per file: its name, conversions per second, conversions, milliseconds.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "candorix/candorix.h"

namespace {

using Clock = std::chrono::steady_clock;

// One conversion; the number of output bytes, 0 after a refusal.
std::size_t Convert(const std::string& bytes, const std::string& name) {
  candorix_conversion* conversion =
      candorix_convert(bytes.data(), bytes.size(), name.data(), name.size());
  std::size_t total = 0;
  if (candorix_ok(conversion) != 0) {
    for (std::size_t i = 0; i < candorix_output_count(conversion); ++i) {
      std::size_t size = 0;
      if (candorix_output_bytes(conversion, i, &size) != nullptr) total += size;
    }
  }
  candorix_free(conversion);
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  for (int a = 1; a < argc; ++a) {
    const std::string path = argv[a];
    const std::string name = path.substr(path.find_last_of('/') + 1);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in || Convert(bytes, name) == 0) {
      std::fprintf(stderr, "native_speed: %s does not convert\n", path.c_str());
      return 1;
    }
    std::size_t sink = 0;
    for (int i = 0; i < 20; ++i) sink += Convert(bytes, name);
    std::int64_t count = 0;
    const auto start = Clock::now();
    auto elapsed = Clock::duration::zero();
    while (elapsed < std::chrono::seconds(1)) {
      for (int i = 0; i < 10; ++i) sink += Convert(bytes, name);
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

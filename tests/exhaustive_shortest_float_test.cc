// Every finite float through the EULUMDAT writer's numbers: the text
// AppendShortestFloat gives reads back as the same float through the
// EULUMDAT reader's own ParseReal (to the nearest double, then to the
// nearest float) and through a direct conversion to float, and it has no
// more significant digits than the shortest text std::to_chars finds,
// unless that one reads back through ParseReal as another float (the
// double rounding does so for 0x1.5c87fap-84, whose 7.038531e-26 reads as
// 0x1.5c87fcp-84). Takes about ten minutes on 6 threads: registered only
// with CANDORIX_EXHAUSTIVE.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "number_conversion.h"
#include "shortest_real.h"

namespace candorix {
namespace {

// The significant digits of a number's text, leading and trailing zeros
// aside.
std::size_t SignificantDigits(std::string_view text) {
  std::string digits;
  for (const char c : text.substr(0, text.find('e'))) {
    if (c >= '0' && c <= '9') digits += c;
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 1;
  return digits.find_last_not_of('0') - first + 1;
}

TEST(ExhaustiveShortestFloat, EveryFloat) {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<std::uint64_t> wrong{0};
  std::atomic<std::uint64_t> longer{0};
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      std::string text;
      char shortest[64];
      for (std::uint64_t bits = t; bits < (std::uint64_t{1} << 32); bits += threads) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        if (!std::isfinite(value)) continue;
        text.clear();
        AppendShortestFloat(text, value);
        float direct = 0.0f;
        std::from_chars(text.data(), text.data() + text.size(), direct);
        if (std::bit_cast<std::uint32_t>(ParseReal(text)) != static_cast<std::uint32_t>(bits) ||
            std::bit_cast<std::uint32_t>(direct) != static_cast<std::uint32_t>(bits)) {
          ++wrong;
        }
        // Where the direct conversion's shortest text has fewer digits, the
        // reader's rounding through a double takes it for another float.
        const auto end = std::to_chars(shortest, shortest + sizeof shortest, value).ptr;
        const std::string_view other(shortest, static_cast<std::size_t>(end - shortest));
        if (SignificantDigits(text) > SignificantDigits(other) &&
            std::bit_cast<std::uint32_t>(ParseReal(other)) == static_cast<std::uint32_t>(bits)) {
          ++longer;
        }
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(wrong.load(), 0u);
  EXPECT_EQ(longer.load(), 0u);
}

}  // namespace
}  // namespace candorix

// Every float through the one-decimal path. For each finite bit pattern
// AppendOneDecimal(x) and AppendFixed(double(x), 1) must both give the text of
// a slow reference that applies the rounding rule to the float's exact decimal
// expansion, computed digit by digit; an infinity must be written as the
// largest float of its sign, and NaN spelt nan. Takes minutes: registered only with
// CANDORIX_EXHAUSTIVE.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "number_format.h"

namespace candorix {
namespace {

// A non-negative integer as decimal digits, least significant first.
using Digits = std::vector<std::uint8_t>;

Digits Times(const Digits& number, std::uint64_t factor) {
  Digits product;
  std::uint64_t carry = 0;
  for (const std::uint8_t digit : number) {
    const std::uint64_t sum = digit * factor + carry;
    product.push_back(static_cast<std::uint8_t>(sum % 10));
    carry = sum / 10;
  }
  for (; carry != 0; carry /= 10) product.push_back(static_cast<std::uint8_t>(carry % 10));
  return product;
}

// 2^k for k up to 104 and 5^k for k up to 149: a finite float is m * 2^e with
// m below 2^24 and e from -149 to 104, and m * 2^-k = m * 5^k / 10^k.
struct Powers {
  std::vector<Digits> two;
  std::vector<Digits> five;
  Powers() {
    two.push_back({1});
    five.push_back({1});
    for (int k = 1; k <= 104; ++k) two.push_back(Times(two.back(), 2));
    for (int k = 1; k <= 149; ++k) five.push_back(Times(five.back(), 5));
  }
};

// Adds one unit at digits[i] (most significant first), growing the number in
// front when the carry runs out of digits.
void Increment(std::vector<std::uint8_t>& digits, std::size_t i) {
  while (digits[i] == 9) {
    digits[i] = 0;
    if (i == 0) {
      digits.insert(digits.begin(), 1);
      return;
    }
    --i;
  }
  ++digits[i];
}

// The one-decimal text of the non-negative float with bit pattern `bits`
// (finite), by the rule: the exact value rounded to 17 significant digits
// (an exact tie to even), digits beyond them 0, then that decimal rounded at
// the first decimal, a 5 in the second decimal raising it.
std::string Reference(const Powers& powers, std::uint32_t bits, std::vector<std::uint8_t>& digits) {
  const std::uint32_t biased = bits >> 23;
  const std::uint32_t fraction = bits & 0x7FFFFFu;
  const std::uint64_t m = biased == 0 ? fraction : (fraction | 0x800000u);
  const int e = biased == 0 ? -149 : static_cast<int>(biased) - 150;

  // The exact value: the integer m * 2^e or m * 5^-e, with fractionDigits of
  // its digits after the point.
  const Digits exact = Times(
      e >= 0 ? powers.two[static_cast<std::size_t>(e)] : powers.five[static_cast<std::size_t>(-e)],
      m);
  std::size_t fractionDigits = e >= 0 ? 0 : static_cast<std::size_t>(-e);
  digits.assign(exact.rbegin(), exact.rend());  // most significant first
  // At least two decimals, and at least one integer digit behind a zero.
  while (fractionDigits < 2) {
    digits.push_back(0);
    ++fractionDigits;
  }
  if (digits.size() < fractionDigits + 2) {
    digits.insert(digits.begin(), fractionDigits + 2 - digits.size(), std::uint8_t{0});
  }

  // First rounding: 17 significant digits.
  const auto lead = static_cast<std::size_t>(
      std::find_if(digits.begin(), digits.end(), [](std::uint8_t d) { return d != 0; }) -
      digits.begin());
  if (lead < digits.size() && digits.size() - lead > 17) {
    const std::size_t cut = lead + 17;
    bool restNonZero = false;
    for (std::size_t i = cut + 1; i < digits.size(); ++i) restNonZero |= digits[i] != 0;
    const bool up =
        digits[cut] > 5 || (digits[cut] == 5 && (restNonZero || digits[cut - 1] % 2 == 1));
    std::fill(digits.begin() + static_cast<std::ptrdiff_t>(cut), digits.end(), std::uint8_t{0});
    if (up) Increment(digits, cut - 1);
  }

  // Second rounding: at the first decimal, halves away from zero.
  std::size_t tenths = digits.size() - fractionDigits;
  if (digits[tenths + 1] >= 5) {
    const std::size_t before = digits.size();
    Increment(digits, tenths);
    tenths += digits.size() - before;
  }

  std::string text;
  std::size_t first = 0;
  while (first + 1 < tenths && digits[first] == 0) ++first;
  for (std::size_t i = first; i < tenths; ++i) text += static_cast<char>('0' + digits[i]);
  text += '.';
  text += static_cast<char>('0' + digits[tenths]);
  return text;
}

constexpr std::uint32_t kInfBits = 0x7F800000u;  // the first non-finite magnitude

TEST(ExhaustiveOneDecimal, ReferenceKnowsTheRule) {
  const Powers powers;
  std::vector<std::uint8_t> scratch;
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, "0.0"},
      {0.25f, "0.3"},
      {0.15f, "0.2"},
      {0.35f, "0.3"},
      {9.96f, "10.0"},
      {0x1p-149f, "0.0"},
      {8388607.5f, "8388607.5"},
      {0x1p60f, "1152921504606847000.0"},
      {3.4028234663852886e38f, "340282346638528860000000000000000000000.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Reference(powers, std::bit_cast<std::uint32_t>(c.value), scratch), c.text)
        << std::hexfloat << c.value;
  }
}

TEST(ExhaustiveOneDecimal, EveryFloat) {
  const Powers powers;
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  constexpr std::uint32_t kChunk = 1u << 16;
  std::atomic<std::uint32_t> nextChunk{0};
  std::atomic<std::uint64_t> mismatches{0};
  std::mutex examplesMutex;
  std::vector<std::string> examples;

  const auto report = [&](std::uint32_t bits, const std::string& expected, const std::string& fast,
                          const std::string& general) {
    mismatches.fetch_add(1);
    const std::lock_guard<std::mutex> lock(examplesMutex);
    if (examples.size() < 20) {
      char hex[16];
      (void)std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(bits));
      examples.push_back(std::string(hex) + ": expected " + expected + ", AppendOneDecimal " +
                         fast + ", AppendFixed " + general);
    }
  };

  // Each magnitude is checked with both signs.
  const auto check = [&](std::uint32_t magnitude, const std::string& positive,
                         const std::string& negative, std::string& fast, std::string& general) {
    for (const std::uint32_t sign : {0u, 0x80000000u}) {
      const std::uint32_t bits = magnitude | sign;
      const float value = std::bit_cast<float>(bits);
      fast.clear();
      AppendOneDecimal(fast, value);
      general.clear();
      AppendFixed(general, static_cast<double>(value), 1);
      const std::string& expected = sign == 0 ? positive : negative;
      if (fast != expected || general != expected) report(bits, expected, fast, general);
    }
  };

  const auto worker = [&] {
    std::vector<std::uint8_t> scratch;
    scratch.reserve(256);
    std::string fast;
    std::string general;
    std::string negative;
    for (;;) {
      const std::uint32_t chunk = nextChunk.fetch_add(1);
      const std::uint64_t begin = std::uint64_t{chunk} * kChunk;
      if (begin >= 0x80000000u) return;
      for (std::uint64_t b = begin; b < begin + kChunk; ++b) {
        const auto magnitude = static_cast<std::uint32_t>(b);
        if (magnitude < kInfBits) {
          const std::string positive = Reference(powers, magnitude, scratch);
          // Negative zero has no sign; every other negative value has one.
          negative = magnitude == 0 ? positive : "-" + positive;
          check(magnitude, positive, negative, fast, general);
        } else {
          // An infinity is written as the largest float of its sign.
          const std::string largest = Reference(powers, kInfBits - 1, scratch);
          check(magnitude, magnitude == kInfBits ? largest : "nan",
                magnitude == kInfBits ? "-" + largest : "nan", fast, general);
        }
      }
    }
  };

  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (unsigned i = 0; i < threads; ++i) pool.emplace_back(worker);
  for (std::thread& thread : pool) thread.join();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::printf("swept all 2^32 float bit patterns with %u threads in %.1f s\n", threads,
              elapsed.count());

  EXPECT_EQ(mismatches.load(), 0u);
  for (const std::string& example : examples) ADD_FAILURE() << example;
}

}  // namespace
}  // namespace candorix

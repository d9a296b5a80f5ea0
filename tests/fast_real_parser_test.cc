// Opt-in (CANDORIX_EXHAUSTIVE): the real-number conversions against
// std::from_chars on hundreds of millions of random tokens shaped like the
// numeric lines of real EULUMDAT files, on every core.
//   ParseReal(token)         == static_cast<float>(from_chars of the token as a double)
//   ParsePlainRealLine(line) == LineReader + ParseReal of the same line, same length
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "line_reader.h"
#include "number_conversion.h"

namespace candorix {
namespace {

constexpr std::uint64_t kTokens = 200'000'000;
constexpr std::uint64_t kLines = 100'000'000;

// splitmix64: fast, and different for every thread's seed.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // 0 to n - 1.
  unsigned Below(unsigned n) { return static_cast<unsigned>(Next() % n); }
  bool Percent(unsigned p) { return Below(100) < p; }
  char Digit() { return static_cast<char>('0' + Below(10)); }

 private:
  std::uint64_t state_;
};

// A token as numeric lines hold them: blanks, a sign, leading zeros, 1 to 7
// integer digits (sometimes none, or up to 22), 0 to 6 decimals after a full
// stop or a comma, now and then an exponent with e, E, d or D (some beyond
// the exact range, some without digits), and trailing text.
std::string RandomToken(Random& random) {
  std::string token;
  if (random.Percent(20)) {
    for (unsigned n = 1 + random.Below(3); n > 0; --n) token += random.Percent(50) ? ' ' : '\t';
  }
  if (random.Percent(25)) token += random.Percent(70) ? '-' : '+';
  if (random.Percent(10)) token.append(1 + random.Below(3), '0');
  const bool longDigits = random.Percent(3);
  unsigned integerDigits = longDigits ? 8 + random.Below(15) : random.Below(8);
  unsigned decimals = longDigits ? random.Below(12) : random.Below(7);
  if (integerDigits == 0 && decimals == 0) integerDigits = 1;
  for (unsigned i = 0; i < integerDigits; ++i) token += random.Digit();
  if (decimals != 0 || random.Percent(10)) token += random.Percent(10) ? ',' : '.';
  for (unsigned i = 0; i < decimals; ++i) token += random.Digit();
  if (random.Percent(12)) {
    token += "eEdD"[random.Below(4)];
    if (random.Percent(50)) token += random.Percent(50) ? '-' : '+';
    if (!random.Percent(5)) {  // else a letter and sign without digits
      const unsigned exponent = random.Percent(70) ? random.Below(25) : random.Below(46);
      token += std::to_string(exponent);
    }
  }
  if (random.Percent(15)) {
    static constexpr std::string_view kTails[] = {"K",  " K", "x",  ",5", "+3",
                                                  ".7", "e",  "d-", " 12"};
    token += kTails[random.Below(std::size(kTails))];
  }
  return token;
}

// The oracle, from the rules alone: skip blanks, take the sign, spell a
// comma right after the integer digits and before a digit as a full stop and
// a d exponent as e, and let std::from_chars take the longest number it can.
float Expected(std::string_view token) {
  std::size_t i = 0;
  while (i < token.size() && (token[i] == ' ' || token[i] == '\t')) ++i;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  std::string number(token.substr(i));
  for (char& c : number) {
    if (c == 'd' || c == 'D') c = 'e';
  }
  std::size_t digits = 0;
  while (digits < number.size() && number[digits] >= '0' && number[digits] <= '9') ++digits;
  if (digits != 0 && digits + 1 < number.size() && number[digits] == ',' &&
      number[digits + 1] >= '0' && number[digits + 1] <= '9') {
    number[digits] = '.';
  }
  double value = 0.0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec != std::errc()) return 0.0f;  // no number: +0, whatever the sign
  return static_cast<float>(negative ? -value : value);
}

// Runs `work(random, count, failures)` on every core over `total` cases;
// returns the failures.
template <typename Work>
std::uint64_t OnEveryCore(std::uint64_t total, std::uint64_t seed, Work work) {
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<std::uint64_t> failures{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    const std::uint64_t count = total / threads + (t < total % threads ? 1 : 0);
    pool.emplace_back([&failures, &work, count, seed, t] {
      Random random(seed + std::uint64_t{0x1000} * t);
      failures += work(random, count);
    });
  }
  for (auto& thread : pool) thread.join();
  return failures.load();
}

TEST(FastRealParser, EqualsFromCharsOnRandomTokens) {
  const std::uint64_t failures = OnEveryCore(kTokens, 1, [](Random& random, std::uint64_t count) {
    std::uint64_t failed = 0;
    for (std::uint64_t n = 0; n < count; ++n) {
      const std::string token = RandomToken(random);
      const float expected = Expected(token);
      const float got = ParseReal(token);
      if (std::bit_cast<std::uint32_t>(got) != std::bit_cast<std::uint32_t>(expected)) {
        if (++failed <= 3) ADD_FAILURE() << "\"" << token << "\": " << got << " != " << expected;
      }
    }
    return failed;
  });
  EXPECT_EQ(failures, 0u) << "of " << kTokens << " tokens";
}

TEST(FastRealParser, PlainLineEqualsLineReaderAndParseReal) {
  std::atomic<std::uint64_t> taken{0};
  const std::uint64_t failures =
      OnEveryCore(kLines, 2, [&taken](Random& random, std::uint64_t count) {
        std::uint64_t failed = 0;
        std::uint64_t fast = 0;
        std::string input;
        for (std::uint64_t n = 0; n < count; ++n) {
          input = RandomToken(random);
          if (random.Percent(2)) input.insert(0, 70 + random.Below(20), ' ');  // cut at 79
          static constexpr std::string_view kEnds[] = {
              "\n", "\r\n", "\r\r\n", "\r", "", std::string_view("\0x\n", 3), " \n"};
          const unsigned end = random.Percent(85) ? random.Below(2) : 2 + random.Below(5);
          input += kEnds[end];
          // Half the time after a line of its shape with other digits, which
          // the reader then checks the line against.
          std::string before;
          if (random.Percent(50)) {
            before = input;
            for (char& c : before) {
              if (c >= '0' && c <= '9') c = random.Digit();
            }
          }
          // Followed by more lines, or near the end of the input.
          if (random.Percent(80)) input += "123.4\r\n5.6\r\n7\r\n0.0\r\n99.9\r\n100.0\r\n250.5\r\n";
          input.insert(0, before);
          LineReader lines(input);
          std::string_view text;
          std::size_t skipped = 0;
          if (!before.empty()) {
            lines.Next(text);
            skipped = input.size() - lines.Remaining();
          }
          lines.Next(text);
          const float expected = ParseReal(text);
          const std::size_t expectedLength = input.size() - lines.Remaining() - skipped;
          float got = -1.0f;
          std::size_t length = 0;
          if (before.empty()) {
            length = ParsePlainRealLine(input, got);
          } else {
            float values[2] = {-1.0f, -1.0f};
            std::size_t used = 0;
            // The line before taken, then this one, or this one not.
            if (ParsePlainRealLines(input, values, 2, used) != 2 || skipped == 0) continue;
            got = values[1];
            length = used - skipped;
          }
          if (length == 0) continue;
          ++fast;
          if (length != expectedLength ||
              std::bit_cast<std::uint32_t>(got) != std::bit_cast<std::uint32_t>(expected)) {
            if (++failed <= 3) {
              ADD_FAILURE() << "line \"" << input.substr(0, expectedLength) << "\": " << got << " ("
                            << length << " bytes) != " << expected << " (" << expectedLength
                            << " bytes)";
            }
          }
        }
        taken += fast;
        return failed;
      });
  EXPECT_EQ(failures, 0u) << "of " << kLines << " lines";
  // The fast path must have been taken for most lines, or nothing was shown.
  EXPECT_GT(taken.load(), kLines / 2);
}

}  // namespace
}  // namespace candorix

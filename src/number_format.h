// Fixed-point number text for LM-63 files, the same on every platform and in
// every locale.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "number_table.h"

namespace candorix {

// The longest text WriteOneDecimal writes: a float's magnitude has at most 39
// integer digits, with a minus sign, the full stop and one decimal.
inline constexpr std::size_t kMaxOneDecimalLength = 42;

// The most decimals AppendFixed writes: enough to show five significant
// digits of the smallest double.
inline constexpr int kMaxFixedDecimals = 340;

// Appends `value` with `decimals` decimals (0 to kMaxFixedDecimals): the
// value is rounded to 17 significant digits, then that digit string is
// rounded at the last decimal, a 5 in the first dropped digit raising the
// magnitude. A negative value keeps its minus sign even when it rounds to
// zero; negative zero has none. An infinity, which a float holds for a
// magnitude beyond its range, is written as the largest float of its sign,
// since LM-63 files have no infinities; NaN is spelt nan (the writer refuses
// records that hold one).
void AppendFixed(std::string& out, double value, int decimals);

// "00" to "99": two digits at a time.
inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// WriteOneDecimal for the values it doesn't take inline: negative values
// and negative zero, magnitudes from 9999.95 on, and the non-finite values
// (spelt as AppendFixed spells them).
char* WriteLargeOneDecimal(char* out, float value);

// The one-decimal text of the tenths 0 to 9999 (0.0 to 999.9) after a
// blank, as a line of numbers holds it: the blank and the text in the first
// bytes of the word as they lie in memory, their length (4 to 6) in the top
// byte.
constexpr std::uint64_t OneDecimalText(std::size_t tenths) {
  char text[8] = {};
  std::size_t length = 0;
  text[length++] = ' ';
  const std::size_t whole = tenths / 10;
  if (whole >= 100) text[length++] = static_cast<char>('0' + whole / 100);
  if (whole >= 10) text[length++] = static_cast<char>('0' + whole / 10 % 10);
  text[length++] = static_cast<char>('0' + whole % 10);
  text[length++] = '.';
  text[length++] = static_cast<char>('0' + tenths % 10);
  std::uint64_t word = std::uint64_t{length} << 56;
  for (std::size_t i = 0; i < length; ++i) {
    const std::size_t shift = std::endian::native == std::endian::little ? 8 * i : 56 - 8 * i;
    word |= std::uint64_t{static_cast<unsigned char>(text[i])} << shift;
  }
  return word;
}

// OneDecimalText of every tenths below kTenthsInTable: 80 KB, which the
// fixed-point writer reads as a table.
inline constexpr std::size_t kTenthsInTable = 10000;
inline constexpr const auto& kOneDecimalTexts =
    kNumberTable<std::uint64_t, kTenthsInTable, OneDecimalText>;

// Sets `word` to the kOneDecimalTexts word of `value` when its one-decimal
// text comes from the table (0 to below 999.95), and says whether it does:
// for a writer that places a text by its length. WriteOneDecimal's table
// path.
inline bool OneDecimalWord(float value, std::uint64_t& word) {
  const double tenfold = static_cast<double>(value) * 10.0;  // exact
  // The tenfolds that round to a tenth in the table, in one unsigned
  // comparison of the bits: every negative double (negative zero too) and
  // NaN compare above.
  constexpr double kTableEnd = static_cast<double>(kTenthsInTable) - 0.5;
  std::uint64_t bits;
  std::uint64_t endBits;
  std::memcpy(&bits, &tenfold, sizeof bits);
  std::memcpy(&endBits, &kTableEnd, sizeof endBits);
  if (bits >= endBits) return false;
  // Exact, and truncating it rounds (see WriteOneDecimal).
  const auto tenths =
      static_cast<std::uint32_t>(tenfold + 0.5);  // NOLINT(bugprone-incorrect-roundings)
  word = kOneDecimalTexts[tenths];
  return true;
}

// Writes AppendFixed's text for (value, 1) at `out`, which has room for
// kMaxOneDecimalLength characters, and returns the end of the text. Computed
// faster, inline from 0 to below 9999.95 (a negative value gets its minus
// sign, then its magnitude goes the same way): ten times a float is exact in
// a double, and so is that plus one half while it is below 10^5 (ten times a
// float of at least 2^-9 has no bit below 2^-36; a smaller one rounds to 0
// either way), so truncating it rounds the tenths as AppendFixed does. Below
// 999.95 the text comes from kOneDecimalTexts, its word without the blank
// written as one 8-byte word (what lies beyond the text is overwritten by
// what follows or lies beyond it), so up to 8 bytes are written however
// short the text.
inline char* WriteOneDecimal(char* out, float value) {
  if (std::uint64_t word; OneDecimalWord(value, word)) {
    // The text without its blank, the word's first byte in memory.
    const std::uint64_t text = std::endian::native == std::endian::little ? word >> 8 : word << 8;
    std::memcpy(out, &text, sizeof text);
    return out + (word >> 56) - 1;
  }
  const double tenfold = static_cast<double>(value) * 10.0;  // exact
  // From 0 to below 99999.5 in one unsigned comparison of the bits: every
  // negative double (negative zero too) and NaN compare above. (memcpy, as
  // not every standard library has std::bit_cast.)
  constexpr std::uint64_t kLimitBits = 0x40F869F800000000u;  // 99999.5
  std::uint64_t bits;
  std::memcpy(&bits, &tenfold, sizeof bits);
  if (bits >= kLimitBits) return WriteLargeOneDecimal(out, value);
  // Exact here (see above), where lround would cost a call.
  const auto tenths =
      static_cast<std::uint32_t>(tenfold + 0.5);  // NOLINT(bugprone-incorrect-roundings)
  const std::size_t whole = tenths / 10;          // 1000 to 9999
  std::memcpy(out, &kDigitPairs[(whole / 100) * 2], 2);
  std::memcpy(out + 2, &kDigitPairs[(whole % 100) * 2], 2);
  out[4] = '.';
  out[5] = static_cast<char>('0' + (tenths - whole * 10));
  return out + 6;
}

// AppendFixed(out, value, 1) for a float, through WriteOneDecimal.
void AppendOneDecimal(std::string& out, float value);

// The longest text WriteShortest writes for a float: a minus sign, "0.",
// 37 zeros and 9 digits (a subnormal's digits are fewer), rounded up.
inline constexpr std::size_t kMaxShortestFloatLength = 56;

// Writes the shortest plain decimal that reads back as `value` (of those, the
// one nearest to it), with no exponent, no trailing zero after a full stop
// and no full stop after a whole number: 1000, 0.1, 707.55, 0.000001. Zero is
// 0 whatever its sign; an infinity is written as the largest float of its
// sign, as AppendFixed does; NaN is nan. `out` has room for
// kMaxShortestFloatLength characters; returns the end of the text.
char* WriteShortest(char* out, float value);
void AppendShortest(std::string& out, float value);

// Appends the shortest plain decimal that reads back as the double `value`,
// in WriteShortest's form: for numbers worked out in double precision whose
// every digit counts, such as a length in millimetres over 1000.
void AppendShortestDouble(std::string& out, double value);

// Appends a decimal integer with a minus sign when negative.
void AppendInteger(std::string& out, std::int64_t value);

}  // namespace candorix

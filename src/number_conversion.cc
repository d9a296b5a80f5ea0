#include "number_conversion.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "line_reader.h"
#include "real_chars.h"

namespace candorix {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the character at `p`, before `end`, is a number's decimal mark,
// after `digitsBefore` integer digits: a full stop, or a comma between two
// digits (a European file's "2600,5" is 2600.5).
bool IsDecimalMark(const char* p, const char* end, std::ptrdiff_t digitsBefore) {
  if (*p == '.') return true;
  return *p == ',' && digitsBefore != 0 && end - p >= 2 && IsDigit(p[1]);
}

// The white space that the C library's number conversions skip.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Position after the white space and sign at `i`; sets `negative`.
std::size_t SkipSpaceAndSign(std::string_view text, std::size_t i, bool& negative) {
  while (i < text.size() && IsSpace(text[i])) ++i;
  negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  return i;
}

// Powers of ten that a double holds exactly.
constexpr std::array<double, 23> kExactPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A number of the plain form: blanks, an optional sign, digits with an
// optional full stop. Every digit, leading zeros included, is in the
// significand; 19 of them always fit in 64 bits.
struct PlainNumber {
  const char* end = nullptr;  // after the last digit or the full stop
  std::uint64_t significand = 0;
  std::ptrdiff_t digits = 0;
  std::ptrdiff_t decimals = 0;
  bool negative = false;

  // Whether the value is exact as significand / 10^decimals in doubles, so
  // that one correctly rounded division gives the double nearest to it.
  bool Exact() const {
    return digits != 0 && digits <= 19 && significand <= (std::uint64_t{1} << 53);
  }
  float Value() const {
    double number = static_cast<double>(significand);
    if (decimals != 0) number /= kExactPowersOfTen[static_cast<std::size_t>(decimals)];
    return static_cast<float>(negative ? -number : number);
  }
};

// The plain number at the start of [p, end); no digits when there is none.
PlainNumber ScanPlainNumber(const char* p, const char* end) {
  PlainNumber number;
  while (p != end && (*p == ' ' || *p == '\t')) ++p;
  if (p != end && (*p == '-' || *p == '+')) {
    number.negative = *p == '-';
    ++p;
  }
  std::uint64_t significand = 0;
  const char* const integerStart = p;
  while (p != end && IsDigit(*p)) {
    significand = significand * 10u + static_cast<std::uint64_t>(*p++ - '0');
  }
  number.digits = p - integerStart;
  if (p != end && IsDecimalMark(p, end, number.digits)) {
    const char* const fractionStart = ++p;
    while (p != end && IsDigit(*p)) {
      significand = significand * 10u + static_cast<std::uint64_t>(*p++ - '0');
    }
    number.decimals = p - fractionStart;
    number.digits += number.decimals;
  }
  number.significand = significand;
  number.end = p;
  return number;
}

// ScanPlainNumber for a number of at most 7 integer digits and 7 decimals
// after at most 14 blanks, at `p`, which is followed by at least 40 bytes:
// no end checks are needed, and the number ends within the first 31. Other
// numbers come back with no digits, so not Exact(). Inlined into the loop over
// a table's lines, which is where the reader spends its time.
[[gnu::always_inline]] inline PlainNumber ScanShortPlainNumber(const char* p) {
  PlainNumber number;
  unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
  if (digit > 9) {  // most lines begin with their first digit
    const char* const blanksEnd = p + 15;
    while (*p == ' ' || *p == '\t') {
      if (++p == blanksEnd) return number;
    }
    if (*p == '-' || *p == '+') {
      number.negative = *p == '-';
      ++p;
    }
    digit = static_cast<unsigned char>(*p) - unsigned{'0'};
  }
  std::uint64_t significand = 0;
  const char* const integerStart = p;
  const char* const integerLimit = p + 8;
  while (digit <= 9) {
    significand = significand * 10u + digit;
    if (++p == integerLimit) return number;
    digit = static_cast<unsigned char>(*p) - unsigned{'0'};
  }
  const std::ptrdiff_t integerDigits = p - integerStart;
  std::ptrdiff_t decimals = 0;
  if (*p == '.') {
    const char* const fractionStart = ++p;
    const char* const fractionLimit = p + 8;
    while ((digit = static_cast<unsigned char>(*p) - unsigned{'0'}) <= 9) {
      significand = significand * 10u + digit;
      if (++p == fractionLimit) return number;
    }
    decimals = p - fractionStart;
  }
  number.significand = significand;
  number.decimals = decimals;
  number.digits = integerDigits + decimals;
  number.end = p;
  return number;
}

// CR LF as two bytes read from memory into one 16-bit number.
constexpr std::uint16_t kCrLf =
    std::endian::native == std::endian::little ? '\r' | '\n' << 8 : '\r' << 8 | '\n';

// The float of a number of tenths below 100000 (0.0 to 9999.9) as the
// general scan gives it: the double nearest to tenths / 10, then the
// nearest float. Multiplying by the double nearest to 0.1 instead gives the
// same float for every one of them (a test reads them all), at a fraction
// of a division's cost and without a table.
float TenthsValue(std::uint32_t tenths) {
  return static_cast<float>(static_cast<double>(tenths) * 0.1);
}

// ParseShortPlainLine for the commonest lines, "d.d" to "dddd.d" then CR LF
// or LF: the end of the line, or nullptr for any other line (a blank, a
// sign, more digits, no full stop), which the general scan then takes.
// Unrolled and without end checks: it reads at most 8 bytes. The value is
// the same as the general scan's (TenthsValue).
[[gnu::always_inline]] inline const char* ParseOneDecimalLine(const char* p, float& value) {
  constexpr unsigned kFullStop = unsigned{'.'} - unsigned{'0'};
  unsigned digit = static_cast<unsigned char>(p[0]) - unsigned{'0'};
  if (digit > 9) return nullptr;
  std::uint32_t tenths = digit;
  std::size_t length = 1;         // of the integer digits
  for (; length < 5; ++length) {  // up to three more integer digits, then the full stop
    digit = static_cast<unsigned char>(p[length]) - unsigned{'0'};
    if (digit > 9) break;
    tenths = tenths * 10 + digit;
  }
  if (digit != kFullStop) return nullptr;  // also after a fifth digit
  p += length;
  digit = static_cast<unsigned char>(p[1]) - unsigned{'0'};
  if (digit > 9) return nullptr;
  tenths = tenths * 10 + digit;
  p += 2;
  std::uint16_t lineEnd;
  std::memcpy(&lineEnd, p, sizeof lineEnd);
  if (lineEnd == kCrLf) [[likely]] {
    p += 2;
  } else if (*p == '\n') {
    ++p;
  } else {
    return nullptr;
  }
  value = TenthsValue(tenths);
  return p;
}

// ParseOneDecimalLine for the lines that end in CR LF, on a little-endian
// machine: the eight bytes at `p` are read as one word and matched against
// the shape of each length ("d.d", "ddd.d", "dd.d", "dddd.d", the order in
// which they are commonest) by masks: the full stop, CR and LF compared
// exactly, and the digits checked all at once. The end of the line, or
// nullptr when no shape fits.
[[gnu::always_inline]] inline const char* ParseOneDecimalCrLfLine(const char* p, float& value) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  // A byte is a digit when its high nibble is 3 and stays 3 with 6 added.
  // A carry out of a lower byte of at least 0xFA reaches the next one, but
  // only when that lower byte is no digit, which fails the match anyway.
  constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0u;
  constexpr std::uint64_t kThrees = 0x3030303030303030u;
  const std::uint64_t notDigit =
      ((w & kHigh) ^ kThrees) | (((w + 0x0606060606060606u) & kHigh) ^ kThrees);
  const auto digit = [p](int i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(p[i]));
  };
  constexpr std::uint32_t kZero = '0';
  if ((w & 0xFFFF00FF00u) == 0x0A0D002E00u && (notDigit & 0xFF00FFu) == 0) {
    value = TenthsValue(10 * digit(0) + digit(2) - 11 * kZero);
    return p + 5;
  }
  if ((w & 0xFFFF00FF000000u) == 0x0A0D002E000000u && (notDigit & 0xFF00FFFFFFu) == 0) {
    value = TenthsValue(1000 * digit(0) + 100 * digit(1) + 10 * digit(2) + digit(4) - 1111 * kZero);
    return p + 7;
  }
  if ((w & 0xFFFF00FF0000u) == 0x0A0D002E0000u && (notDigit & 0xFF00FFFFu) == 0) {
    value = TenthsValue(100 * digit(0) + 10 * digit(1) + digit(3) - 111 * kZero);
    return p + 6;
  }
  if ((w & 0xFFFF00FF00000000u) == 0x0A0D002E00000000u && (notDigit & 0xFF00FFFFFFFFu) == 0) {
    value = TenthsValue(10000 * digit(0) + 1000 * digit(1) + 100 * digit(2) + 10 * digit(3) +
                        digit(5) - 11111 * kZero);
    return p + 8;
  }
  return nullptr;
}

// ParsePlainRealLine for `p`, which is followed by at least 40 bytes: the end
// of the line, or nullptr for a line it doesn't take. No end checks: a short
// number is exact, and it and its line end lie within the first 33
// characters, so the line is not cut at kMaxLineText characters.
[[gnu::always_inline]] inline const char* ParseShortPlainLine(const char* p, float& value) {
  static_assert(33 <= kMaxLineText);
  if constexpr (std::endian::native == std::endian::little) {
    if (const char* const next = ParseOneDecimalCrLfLine(p, value)) return next;
  }
  if (const char* const next = ParseOneDecimalLine(p, value)) return next;
  const PlainNumber number = ScanShortPlainNumber(p);
  if (number.digits == 0) return nullptr;
  p = number.end;
  if (*p == '\n') {
    ++p;
  } else if (p[0] == '\r' && p[1] == '\n') {
    p += 2;
  } else {
    return nullptr;
  }
  value = number.Value();
  return p;
}

// ParsePlainRealLine for [p, end), fewer than 40 bytes: the end of the line,
// or nullptr for a line it doesn't take. A line this short is never cut.
const char* ParseLastPlainLine(const char* p, const char* end, float& value) {
  static_assert(40 <= kMaxLineText);
  const PlainNumber number = ScanPlainNumber(p, end);
  if (!number.Exact()) return nullptr;
  p = number.end;
  if (p != end && *p == '\n') {
    ++p;
  } else if (end - p >= 2 && p[0] == '\r' && p[1] == '\n') {
    p += 2;
  } else {
    return nullptr;
  }
  value = number.Value();
  return p;
}

bool IsExponentLetter(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

}  // namespace

std::string_view SkipBlanks(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return text.substr(i);
}

std::int32_t ParseInteger(std::string_view text) {
  text = SkipBlanks(text);
  bool negative = false;
  std::size_t i = SkipSpaceAndSign(text, 0, negative);
  std::uint32_t value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10u + static_cast<std::uint32_t>(text[i] - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

float ParseReal(std::string_view text) {
  // Most numbers are plain and short.
  const char* const textEnd = text.data() + text.size();
  const PlainNumber plain = ScanPlainNumber(text.data(), textEnd);
  if (plain.Exact() && (plain.end == textEnd || !IsExponentLetter(*plain.end))) {
    return plain.Value();
  }

  text = SkipBlanks(text);
  bool negative = false;
  std::size_t i = SkipSpaceAndSign(text, 0, negative);
  const std::size_t start = i;

  // Significand: digits with at most one full stop, at least one digit.
  std::uint64_t significand = 0;
  int significantDigits = 0;  // digits from the first non-zero one
  int integerDigits = 0;      // of those, the ones before the full stop
  int leadingFractionZeros = 0;
  bool seenPoint = false;
  std::size_t pointAt = 0;
  int digitCount = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (IsDigit(c)) {
      ++digitCount;
      if (significantDigits == 0 && c == '0') {
        if (seenPoint) ++leadingFractionZeros;
        continue;
      }
      if (significantDigits < 19)
        significand = significand * 10u + static_cast<std::uint64_t>(c - '0');
      ++significantDigits;
      if (!seenPoint) ++integerDigits;
    } else if (!seenPoint &&
               IsDecimalMark(text.data() + i, text.data() + text.size(), digitCount)) {
      seenPoint = true;
      pointAt = i;
    } else {
      break;
    }
  }
  if (digitCount == 0) return 0.0f;
  const std::size_t significandEnd = i;

  // Exponent: a letter, an optional sign and at least one digit.
  std::int64_t exponent = 0;
  std::size_t end = significandEnd;
  if (i < text.size() && IsExponentLetter(text[i])) {
    bool exponentNegative = false;
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
      exponentNegative = text[j] == '-';
      ++j;
    }
    if (j < text.size() && IsDigit(text[j])) {
      for (; j < text.size() && IsDigit(text[j]); ++j) {
        if (exponent < 1000000) exponent = exponent * 10 + (text[j] - '0');
      }
      if (exponentNegative) exponent = -exponent;
      end = j;
    }
  }

  double value = 0.0;
  if (significantDigits != 0 && significantDigits <= 19 &&
      significand <= (std::uint64_t{1} << 53)) {
    // Exact significand: one correctly rounded operation with an exact power
    // of ten gives the nearest double, when that power is exact.
    const std::int64_t scale = exponent + integerDigits - significantDigits - leadingFractionZeros;
    if (scale >= -22 && scale <= 22) {
      const auto m = static_cast<double>(significand);
      value = scale < 0 ? m / kExactPowersOfTen[static_cast<std::size_t>(-scale)]
                        : m * kExactPowersOfTen[static_cast<std::size_t>(scale)];
      return static_cast<float>(negative ? -value : value);
    }
  }
  if (significantDigits != 0) {
    // General case: the nearest double to the token, with a decimal comma
    // spelt as a full stop and a d exponent as e.
    std::string_view token = text.substr(start, end - start);
    std::string respelt;
    const bool dExponent =
        end != significandEnd && (text[significandEnd] == 'd' || text[significandEnd] == 'D');
    if (dExponent || (seenPoint && text[pointAt] == ',')) {
      respelt = token;
      if (dExponent) respelt[significandEnd - start] = 'e';
      if (seenPoint) respelt[pointAt - start] = '.';
      token = respelt;
    }
    if (!ParseDouble(token, value)) {
      // Beyond the double range: decide by the decimal magnitude.
      const std::int64_t magnitude =
          exponent + (integerDigits > 0 ? integerDigits : -leadingFractionZeros);
      value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
  }
  return static_cast<float>(negative ? -value : value);
}

std::size_t ParsePlainRealLine(std::string_view input, float& value) {
  std::size_t used = 0;
  return ParsePlainRealLines(input, &value, 1, used) == 1 ? used : 0;
}

std::size_t ParsePlainRealLines(std::string_view input, float* values, std::size_t count,
                                std::size_t& used) {
  const char* const begin = input.data();
  const char* const end = begin + input.size();
  const char* p = begin;
  std::size_t done = 0;
  if (input.size() >= 40) {
    // The lines that begin at least 40 bytes before the end, taken in runs
    // that can't pass it: a line the short scan takes is at most 33 bytes
    // long, so a run of (room / 33) + 1 lines needs no check of the end.
    const char* const lastShort = end - 40;
    while (done < count && p <= lastShort) {
      const auto room = static_cast<std::size_t>(lastShort - p);
      float* value = values + done;
      float* const runEnd = value + std::min(count - done, room / 33 + 1);
      for (; value != runEnd; ++value) {
        const char* const next = ParseShortPlainLine(p, *value);
        if (next == nullptr) break;
        p = next;
      }
      const bool stopped = value != runEnd;
      done = static_cast<std::size_t>(value - values);
      if (stopped) break;
    }
  }
  for (; done < count && end - p < 40; ++done) {
    const char* const next = ParseLastPlainLine(p, end, values[done]);
    if (next == nullptr) break;
    p = next;
  }
  used = static_cast<std::size_t>(p - begin);
  return done;
}

}  // namespace candorix

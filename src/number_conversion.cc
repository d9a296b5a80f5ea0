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
[[gnu::always_inline]] inline PlainNumber ScanPlainNumber(const char* p, const char* end) {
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

// CR LF as two bytes read from memory into one 16-bit number.
constexpr std::uint16_t kCrLf =
    std::endian::native == std::endian::little ? '\r' | '\n' << 8 : '\r' << 8 | '\n';

// The eight bytes at `p` as one number, the first byte lowest.
std::uint64_t LoadWord(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t swapped = 0;
    for (int i = 0; i < 8; ++i) swapped = swapped << 8 | ((word >> (8 * i)) & 0xFF);
    word = swapped;
  }
  return word;
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

// The bytes below byte i of a word, at i.
constexpr std::array<std::uint64_t, 9> kBytesBelow = {0,
                                                      0xFF,
                                                      0xFFFF,
                                                      0xFFFFFF,
                                                      0xFFFFFFFF,
                                                      0xFFFFFFFFFF,
                                                      0xFFFFFFFFFFFF,
                                                      0xFFFFFFFFFFFFFF,
                                                      0xFFFFFFFFFFFFFFFF};

// The value of the eight decimal digits held one a byte in `digits` (0 to 9
// each, the first byte the leading digit): pairs, then the pairs' four
// places taken by two multiplications side by side.
std::uint32_t EightDigits(std::uint64_t digits) {
  digits = digits * 10 + (digits >> 8);
  constexpr std::uint64_t kPairs = 0x000000FF000000FFu;
  digits = ((digits & kPairs) * (100 + (std::uint64_t{1000000} << 32)) +
            ((digits >> 16) & kPairs) * (1 + (std::uint64_t{10000} << 32))) >>
           32;
  return static_cast<std::uint32_t>(digits);
}

// EightDigits for four digits in the low four bytes, the others 0.
std::uint32_t FourDigits(std::uint32_t digits) {
  digits = digits * 10 + (digits >> 8);
  return (digits & 0xFF) * 100 + ((digits >> 16) & 0xFF);
}

// The shape of a plain line of at most eight characters of digits and full
// stop: which of its bytes are digits, which its full stop and its line end,
// and how its digits become its value. A table's lines mostly share one
// shape, so each line is first checked against the shape of the line before
// it, all its bytes at once; when it matches, the line is read without
// looking for its full stop and end, and the next line starts at a known
// distance.
struct LineShape {
  // Per byte of the line within the first eight: '0' where a digit belongs,
  // else the byte itself; the bytes past the line 0.
  std::uint64_t expected = 0;
  // Per byte: 0x76 where a digit belongs, 0x7F for the others of the line;
  // a byte XORed with `expected` is wrong when this sum sets its high bit.
  // The first byte's 0x80 of the shape before the first line sets it always.
  std::uint64_t spread = 0x80;
  std::uint64_t inLine = 0x80;  // the high bit of each byte of the line
  // The line's bytes 8 and 9, as two bytes read from memory, and their values.
  std::uint16_t tailMask = 0;
  std::uint16_t tail = 0;
  // The digits' bytes before the full stop or end, and those after a full
  // stop, which move one byte down over it.
  std::uint64_t integerBytes = 0;
  std::uint64_t fractionBytes = 0;
  double scale = 1;         // kPlaceScales' entry for the digits' places
  bool fourDigits = false;  // read as four digits: at most four of them
  std::size_t length = 0;   // with the line end
};

// The value of a line of `shape` whose bytes XORed with its expected ones
// are `bytes`.
template <bool kFour>
float ShapedValue(std::uint64_t bytes, const LineShape& shape) {
  const std::uint64_t digits = (bytes & shape.integerBytes) | ((bytes & shape.fractionBytes) >> 8);
  const std::uint32_t number =
      kFour ? FourDigits(static_cast<std::uint32_t>(digits)) : EightDigits(digits);
  return static_cast<float>(static_cast<double>(number) * shape.scale);
}

// The lines from `p` in `shape`, into `value` up to `last`, the shape held in
// registers: the end of the last line taken, with `value` after its value.
// The bytes 8 and 9 are checked only for a shape longer than eight bytes.
template <bool kLong, bool kFour>
const char* ParseShapedLines(const char* p, float*& value, const float* last,
                             const LineShape shape) {
  for (; value != last; ++value) {
    // The digits' values; 0 at the shape's full stop and line end.
    const std::uint64_t bytes = LoadWord(p) ^ shape.expected;
    // The sum carries out of a byte only from one that is wrong already.
    if ((((bytes + shape.spread) | bytes) & shape.inLine) != 0) break;
    if constexpr (kLong) {
      std::uint16_t tail;
      std::memcpy(&tail, p + 8, sizeof tail);
      if ((tail & shape.tailMask) != shape.tail) break;
    }
    *value = ShapedValue<kFour>(bytes, shape);
    p += shape.length;
  }
  return p;
}

// ParsePlainRealLine for the lines that begin with their number and hold at
// most eight characters of digits and full stop, "0" to "1234567" and "1.5"
// to "1.234567" or "123.4567", in one pass over the word at `p`; sets
// `shape` to the line's. The word's bytes XORed with '0' are its digits'
// values; the first byte that is no digit ends the number, or, when it is
// the full stop, the digits after it do. The digits after the full stop
// move one byte down over it, the bytes from the number's end on are
// cleared, and the eight bytes are read as one number of eight digits (the
// first four as one of four, for a number of at most four digits): the
// value's digits followed by zeros, which scaled by ten to the power of
// minus the count of those places past its integer digits (kPlaceScales) is
// the value the general scan gives. The end of the line, or nullptr for any other
// line. Reads at most 10 bytes.
[[gnu::always_inline]] inline const char* ParseWordLine(const char* p, float& value,
                                                        LineShape& shape) {
  const std::uint64_t word = LoadWord(p);
  const std::uint64_t bytes = word ^ (kEveryByte * '0');
  // The high bit of each byte that is no digit: 10 to 255 once XORed. The
  // sum carries out of a byte only from one of 0x8A or more, which is no
  // digit, into the byte after it: the first byte marked is the first
  // non-digit, and so is the first marked after a full stop.
  const std::uint64_t notDigits = ((bytes + kEveryByte * 0x76) | bytes) & (kEveryByte * 0x80);
  if (notDigits == 0) return nullptr;  // eight digits or more
  const auto stop = static_cast<unsigned>(std::countr_zero(notDigits)) >> 3;
  const bool point = p[stop] == '.';
  const unsigned numberEnd =
      point ? static_cast<unsigned>(std::countr_zero(notDigits & (notDigits - 1))) >> 3 : stop;
  const char* const end = p + numberEnd;
  std::size_t lineEnd;
  if (*end == '\n') {
    lineEnd = 1;
  } else if (std::uint16_t twoBytes; std::memcpy(&twoBytes, end, 2), twoBytes == kCrLf) {
    lineEnd = 2;
  } else {
    return nullptr;
  }
  shape.integerBytes = kBytesBelow[stop];
  shape.fractionBytes = point ? kBytesBelow[numberEnd] & ~kBytesBelow[stop + 1] : 0;
  shape.fourDigits = numberEnd - (point ? 1 : 0) <= 4;
  shape.scale = kPlaceScales[shape.fourDigits ? stop + 4 : stop];
  shape.length = numberEnd + lineEnd;
  value = shape.fourDigits ? ShapedValue<true>(bytes, shape) : ShapedValue<false>(bytes, shape);

  const std::uint64_t line = kBytesBelow[std::min<std::size_t>(shape.length, 8)];
  const std::uint64_t digitBytes = shape.integerBytes | shape.fractionBytes;
  const std::uint64_t others = line & ~digitBytes;
  shape.expected = (kEveryByte * '0' & digitBytes) | (word & others);
  shape.spread = (kEveryByte * 0x76 & digitBytes) | (kEveryByte * 0x7F & others);
  shape.inLine = kEveryByte * 0x80 & line;
  const std::array<unsigned char, 2> tailBytes = {
      static_cast<unsigned char>(shape.length > 8 ? 0xFF : 0),
      static_cast<unsigned char>(shape.length > 9 ? 0xFF : 0)};
  std::memcpy(&shape.tailMask, tailBytes.data(), sizeof shape.tailMask);
  std::memcpy(&shape.tail, p + 8, sizeof shape.tail);
  shape.tail &= shape.tailMask;
  return end + lineEnd;
}

// ParsePlainRealLine by the general scan, for a number at `p` that ends
// before `limit` and its line end before `end`: the end of the line, or
// nullptr for a line it doesn't take.
[[gnu::always_inline]] inline const char* ParseScannedLine(const char* p, const char* limit,
                                                           const char* end, float& value) {
  const PlainNumber number = ScanPlainNumber(p, limit);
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

bool ParsePlainDecimal(std::string_view word, double& value) {
  if (word.empty() || word.size() > 20) return false;
  std::uint64_t significand = 0;
  std::size_t point = word.size();
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    if (IsDigit(c)) {
      significand = significand * 10u + static_cast<std::uint64_t>(c - '0');
    } else if (c == '.' && point == word.size()) {
      point = i;
    } else {
      return false;
    }
  }
  const std::size_t digits = word.size() - (point == word.size() ? 0 : 1);
  if (digits == 0 || digits > 19 || significand > (std::uint64_t{1} << 53)) return false;
  // At most 19 decimals, so the power is one a double holds.
  const std::size_t decimals = point == word.size() ? 0 : word.size() - point - 1;
  value = static_cast<double>(significand) / kExactPowersOfTen[decimals];
  return true;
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
    // that can't pass it: a number scanned here ends within 31 bytes, so a
    // line is at most 33 bytes long, and a run of (room / 33) + 1 lines needs
    // no check of the end. That is also within kMaxLineText, so no line is
    // cut. A line of the shape of the line before it is read by that shape,
    // another by its word, which then gives the shape, else by the scan.
    static_assert(33 <= kMaxLineText);
    const char* const lastShort = end - 40;
    LineShape shape;
    while (done < count && p <= lastShort) {
      const auto room = static_cast<std::size_t>(lastShort - p);
      float* value = values + done;
      float* const runEnd = value + std::min(count - done, room / 33 + 1);
      while (true) {
        if (shape.length > 8) {
          p = ParseShapedLines<true, false>(p, value, runEnd, shape);
        } else {
          p = shape.fourDigits ? ParseShapedLines<false, true>(p, value, runEnd, shape)
                               : ParseShapedLines<false, false>(p, value, runEnd, shape);
        }
        if (value == runEnd) break;
        const char* next = ParseWordLine(p, *value, shape);
        if (next == nullptr) next = ParseScannedLine(p, p + 31, end, *value);
        if (next == nullptr) break;
        p = next;
        ++value;
      }
      const bool stopped = value != runEnd;
      done = static_cast<std::size_t>(value - values);
      if (stopped) break;
    }
  }
  for (; done < count && end - p < 40; ++done) {
    static_assert(40 <= kMaxLineText);  // a line this short is never cut
    const char* const next = ParseScannedLine(p, end, end, values[done]);
    if (next == nullptr) break;
    p = next;
  }
  used = static_cast<std::size_t>(p - begin);
  return done;
}

}  // namespace candorix

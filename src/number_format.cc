#include "number_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "real_chars.h"

namespace candorix {
namespace {

// A double has at most 309 integer digits, and one more may come from a
// carry; with a sign, the full stop and the decimals.
constexpr std::size_t kMaxFixedLength = 1 + 310 + 1 + kMaxFixedDecimals;

// AppendFixed's text at `out`, which has room for it; returns its end.
char* WriteFixed(char* out, double value, int decimals) {
  if (std::isnan(value)) return std::copy_n("nan", 3, out);
  if (std::isinf(value)) {
    value = std::copysign(static_cast<double>(std::numeric_limits<float>::max()), value);
  }
  if (value < 0) *out++ = '-';  // false for negative zero

  // The 17 significant digits: d.dddddddddddddddde±x.
  std::array<char, kMaxScientific17Length> sci{};
  const char* const sciEnd = WriteScientific17(sci.data(), std::fabs(value));
  std::array<char, 17> digits{};
  digits[0] = sci[0];
  for (std::size_t i = 1; i < digits.size(); ++i) digits[i] = sci[i + 1];
  int exponent = 0;  // the weight of digits[0] is 10^exponent
  std::from_chars(sci.data() + 20, sciEnd, exponent);
  if (sci[19] == '-') exponent = -exponent;

  // Printed positions run from weight 10^top down to 10^-decimals.
  const int top = exponent > 0 ? exponent : 0;
  // Not cleared: every position up to `count` is written before it is read.
  std::array<char, kMaxFixedLength> printed;
  std::size_t count = 0;
  printed[count++] = '0';  // room for a carry out of the top digit
  for (int weight = top; weight >= -decimals; --weight) {
    const int index = exponent - weight;
    printed[count++] = index >= 0 && index < 17 ? digits[static_cast<std::size_t>(index)] : '0';
  }
  const int dropped = exponent + decimals + 1;
  if (dropped >= 0 && dropped < 17 && digits[static_cast<std::size_t>(dropped)] >= '5') {
    std::size_t i = count;
    while (printed[--i] == '9') printed[i] = '0';
    ++printed[i];
  }
  const std::size_t first = printed[0] == '0' ? 1 : 0;
  const std::size_t integerEnd = count - static_cast<std::size_t>(decimals);
  out = std::copy(printed.data() + first, printed.data() + integerEnd, out);
  if (decimals == 0) return out;  // no point without decimals
  *out++ = '.';
  return std::copy_n(printed.data() + integerEnd, decimals, out);
}

// The number of decimal digits of `value`.
int DigitCount(std::uint64_t value) {
  int count = 1;
  for (; value >= 10000; value /= 10000) count += 4;
  if (value >= 1000) return count + 3;
  if (value >= 100) return count + 2;
  return value >= 10 ? count + 1 : count;
}

// Writes the decimal digits of `value` at `out` and returns their end.
char* WriteDigits(char* out, std::uint64_t value) {
  char* const end = out + DigitCount(value);
  char* p = end;
  while (value >= 100) {
    p -= 2;
    std::memcpy(p, &kDigitPairs[static_cast<std::size_t>(value % 100) * 2], 2);
    value /= 100;
  }
  if (value >= 10) {
    std::memcpy(p - 2, &kDigitPairs[static_cast<std::size_t>(value) * 2], 2);
  } else {
    p[-1] = static_cast<char>('0' + value);
  }
  return end;
}

// The shortest text's significant digits, without leading or trailing zeros,
// and the power of ten of the first.
struct SignificantDigits {
  std::array<char, 17> digits{};
  std::size_t count = 0;
  int exponent = 0;
};

// Reads WriteShortestText's text of a positive value, in either of its forms.
SignificantDigits ReadShortestText(const char* text, const char* end) {
  SignificantDigits result;
  int integerDigits = 0;  // before the full stop, leading zeros included
  int leadingZeros = 0;   // zeros before the first significant digit
  bool point = false;
  const char* p = text;
  for (; p != end && *p != 'e' && *p != 'E'; ++p) {
    if (*p == '.') {
      point = true;
      continue;
    }
    if (!point) ++integerDigits;
    if (result.count == 0 && *p == '0') {
      ++leadingZeros;
      continue;
    }
    if (result.count < result.digits.size()) result.digits[result.count++] = *p;
  }
  int exponent = 0;
  if (p != end) {
    ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    std::from_chars(p, end, exponent);
    if (negative) exponent = -exponent;
  }
  while (result.count > 0 && result.digits[result.count - 1] == '0') --result.count;
  result.exponent = integerDigits - 1 - leadingZeros + exponent;
  return result;
}

// Writes the digits as a plain decimal at `out` and returns the end.
char* WritePlain(char* out, const SignificantDigits& d) {
  const auto count = static_cast<int>(d.count);
  if (d.exponent < 0) {
    *out++ = '0';
    *out++ = '.';
    out = std::fill_n(out, -d.exponent - 1, '0');
    return std::copy_n(d.digits.data(), count, out);
  }
  const int integerDigits = d.exponent + 1;
  if (count <= integerDigits) {
    out = std::copy_n(d.digits.data(), count, out);
    return std::fill_n(out, integerDigits - count, '0');
  }
  out = std::copy_n(d.digits.data(), integerDigits, out);
  *out++ = '.';
  return std::copy_n(d.digits.data() + integerDigits, count - integerDigits, out);
}

// WriteShortest for a float or a double.
template <typename Real>
char* WriteShortestOf(char* out, Real value) {
  if (std::isnan(value)) return std::copy_n("nan", 3, out);
  if (std::isinf(value)) value = std::copysign(std::numeric_limits<Real>::max(), value);
  if (value == 0) {
    *out = '0';
    return out + 1;
  }
  if (value < 0) *out++ = '-';
  std::array<char, kMaxShortestTextLength> text;
  const char* const end = WriteShortestText(text.data(), std::fabs(value));
  return WritePlain(out, ReadShortestText(text.data(), end));
}

}  // namespace

char* WriteShortest(char* out, float value) {
  // An infinity as the largest float of its sign, as AppendFixed has it.
  return WriteShortestOf(out, value);
}

void AppendShortest(std::string& out, float value) {
  std::array<char, kMaxShortestFloatLength> text;
  out.append(text.data(), WriteShortest(text.data(), value));
}

void AppendShortestDouble(std::string& out, double value) {
  // A double has at most 309 integer digits, or 323 zeros after the point
  // before its 17 digits; with the sign and the point.
  std::array<char, 1 + 2 + 323 + 17> text;
  out.append(text.data(), WriteShortestOf(text.data(), value));
}

void AppendFixed(std::string& out, double value, int decimals) {
  std::array<char, kMaxFixedLength> text;
  out.append(text.data(), WriteFixed(text.data(), value, decimals));
}

char* WriteLargeOneDecimal(char* out, float value) {
  if (value < 0 && static_cast<double>(value) * 10.0 > -99999.5) {
    *out++ = '-';
    return WriteOneDecimal(out, -value);  // now positive, so inline
  }
  const double x = value;
  const double magnitude = std::fabs(x);
  if (!(magnitude < 1e15)) return WriteFixed(out, x, 1);  // also the non-finite values
  if (x < 0) *out++ = '-';
  const double tenfold = magnitude * 10.0;  // exact
  // Below 10^16 the conversion truncates exactly, and its double is the whole
  // part of tenfold.
  auto tenths = static_cast<std::uint64_t>(static_cast<std::int64_t>(tenfold));
  if (tenfold - static_cast<double>(tenths) >= 0.5) ++tenths;
  out = WriteDigits(out, tenths / 10);
  out[0] = '.';
  out[1] = static_cast<char>('0' + tenths % 10);
  return out + 2;
}

void AppendOneDecimal(std::string& out, float value) {
  std::array<char, kMaxOneDecimalLength> text;
  out.append(text.data(), WriteOneDecimal(text.data(), value));
}

void AppendInteger(std::string& out, std::int64_t value) {
  std::array<char, 24> text{};
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  out.append(text.data(), end);
}

}  // namespace candorix

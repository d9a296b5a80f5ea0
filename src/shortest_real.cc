#include "shortest_real.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "number_conversion.h"
#include "real_chars.h"

namespace candorix {
namespace {

constexpr int kMaxDigits = 17;  // identify any double, so any float

// Appends M × 10^exponent for M > 0: plain decimals when the first digit's
// power of ten is from -6 to 20, else one digit, the rest after a full stop
// and an exponent (ECMAScript lays numbers out so, but for its plus sign).
void AppendDecimal(std::string& out, std::uint64_t m, int exponent) {
  while (m % 10 == 0) {
    m /= 10;
    ++exponent;
  }
  const std::string digits = std::to_string(m);
  const auto count = static_cast<int>(digits.size());
  const int leading = exponent + count - 1;  // the power of ten of the first digit
  if (leading < -6 || leading > 20) {
    out += digits[0];
    if (count > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'e';
    out += std::to_string(leading);
  } else if (exponent >= 0) {
    out += digits;
    out.append(static_cast<std::size_t>(exponent), '0');
  } else if (leading >= 0) {
    const auto whole = static_cast<std::size_t>(leading) + 1;  // digits before the point
    out.append(digits, 0, whole);
    out += '.';
    out.append(digits, whole);
  } else {
    out += "0.";
    out.append(static_cast<std::size_t>(-leading - 1), '0');
    out += digits;
  }
}

// Whether the EULUMDAT reader, which rounds to a double and that to a
// float, and a reader that rounds once to a float both read `text` as the
// positive `value`.
bool ReadsAs(std::string_view text, float value) {
  float direct = 0.0f;
  return FloatBits(ParseReal(text)) == FloatBits(value) && ParseFloat(text, direct) &&
         FloatBits(direct) == FloatBits(value);
}

// Whether the double `nearest` lies halfway between `rounded`, the float it
// rounds to, and that float's neighbour on its side.
bool IsFloatMidpoint(double nearest, float rounded) {
  const auto wide = static_cast<double>(rounded);
  if (wide == nearest) return false;
  const float other =
      std::nextafter(rounded, nearest > wide ? std::numeric_limits<float>::infinity()
                                             : -std::numeric_limits<float>::infinity());
  return (wide + static_cast<double>(other)) / 2 == nearest;
}

// ReadsAs for the text AppendDecimal gives M × 10^exponent, mostly without
// making it. Any text ParseReal reads becomes the double nearest to its
// decimal, then a float; for M up to 2^53 and a power of ten a double holds,
// one operation gives that double. When it rounds to `value` and is no
// midpoint between two floats, the decimal lies on the same side of every
// midpoint as the double (midpoints are doubles, and rounding keeps order),
// so a single rounding to a float gives `value` too. The text is made and
// read for the rest; `text` is its storage.
bool ReadsAs(std::uint64_t m, int exponent, float value, std::string& text) {
  if (m <= (std::uint64_t{1} << 53) && exponent >= -22 && exponent <= 22) {
    const auto significand = static_cast<double>(m);
    const double nearest =
        exponent < 0 ? significand / kExactPowersOfTen[static_cast<std::size_t>(-exponent)]
                     : significand * kExactPowersOfTen[static_cast<std::size_t>(exponent)];
    const auto rounded = static_cast<float>(nearest);
    if (FloatBits(rounded) != FloatBits(value)) return false;
    if (rounded != std::numeric_limits<float>::max() && !IsFloatMidpoint(nearest, rounded)) {
      return true;
    }
  }
  text.clear();
  AppendDecimal(text, m, exponent);
  return ReadsAs(text, value);
}

}  // namespace

void AppendShortestFloat(std::string& out, float value) {
  if (std::isnan(value)) {
    out += "nan";
    return;
  }
  if (std::signbit(value)) out += '-';
  if (std::isinf(value)) {
    out += "1e39";
    return;
  }
  if (value == 0.0f) {
    out += '0';
    return;
  }
  const float magnitude = std::fabs(value);
  // The 17 significant digits of the value as d.dddddddddddddddde+xx.
  char text[kMaxScientific17Length];
  const char* const end = WriteScientific17(text, static_cast<double>(magnitude));
  std::uint64_t digits = static_cast<std::uint64_t>(text[0] - '0');
  for (int i = 2; i < 2 + kMaxDigits - 1; ++i)
    digits = digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
  const char* e = text + 2 + kMaxDigits - 1;  // at the 'e'
  int exponent = 0;
  for (const char* p = e + 2; p != end; ++p) exponent = exponent * 10 + (*p - '0');
  if (e[1] == '-') exponent = -exponent;
  exponent -= kMaxDigits - 1;  // value ≈ digits × 10^exponent

  std::string candidate;
  std::uint64_t power = 1;  // 10^(kMaxDigits - p)
  for (int i = 0; i < kMaxDigits - 1; ++i) power *= 10;
  for (int p = 1; p <= kMaxDigits; ++p, power /= 10) {
    const std::uint64_t kept = digits / power;
    const std::uint64_t dropped = digits % power;
    const bool up = dropped >= (power + 1) / 2 && power > 1;
    const std::uint64_t nearest = kept + (up ? 1 : 0);
    // The nearest text, then its neighbour on the value's side, then the other.
    const std::uint64_t tries[3] = {nearest, up ? nearest - 1 : nearest + 1,
                                    up ? nearest + 1 : nearest - 1};
    for (const std::uint64_t m : tries) {
      if (m == 0) continue;
      if (ReadsAs(m, exponent + kMaxDigits - p, magnitude, candidate)) {
        AppendDecimal(out, m, exponent + kMaxDigits - p);
        return;
      }
    }
  }
  // Not reached: 17 digits read back as the double, which is the float.
  AppendDecimal(out, digits, exponent);
}

}  // namespace candorix

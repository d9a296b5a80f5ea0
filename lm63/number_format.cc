#include "number_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <system_error>

namespace candorix {

void AppendFixed(std::string& out, double value, int decimals) {
  if (std::isnan(value)) {
    out += "nan";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  if (value < 0) out += '-';  // false for negative zero

  // The 17 significant digits: d.dddddddddddddddde±x.
  std::array<char, 32> sci{};
  const auto result = std::to_chars(sci.data(), sci.data() + sci.size(), std::fabs(value),
                                    std::chars_format::scientific, 16);
  std::array<char, 17> digits{};
  digits[0] = sci[0];
  for (std::size_t i = 1; i < digits.size(); ++i) digits[i] = sci[i + 1];
  int exponent = 0;  // the weight of digits[0] is 10^exponent
  std::from_chars(sci.data() + 20, result.ptr, exponent);
  if (sci[19] == '-') exponent = -exponent;

  // Printed positions run from weight 10^top down to 10^-decimals; a double
  // has at most 309 integer digits, and one more may come from a carry.
  const int top = exponent > 0 ? exponent : 0;
  std::array<char, 320> printed{};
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
  out.append(printed.data() + first, integerEnd - first);
  if (decimals == 0) return;  // no point without decimals
  out += '.';
  out.append(printed.data() + integerEnd, static_cast<std::size_t>(decimals));
}

void AppendOneDecimal(std::string& out, float value) {
  const double x = value;
  if (!(std::fabs(x) < 1e15)) {  // also the non-finite values
    AppendFixed(out, x, 1);
    return;
  }
  if (x < 0) out += '-';
  const double tenfold = std::fabs(x) * 10.0;  // exact
  const double whole = std::trunc(tenfold);
  auto tenths = static_cast<std::uint64_t>(whole);
  if (tenfold - whole >= 0.5) ++tenths;
  std::array<char, 24> text{};
  const auto end = std::to_chars(text.data(), text.data() + text.size(), tenths / 10).ptr;
  out.append(text.data(), end);
  out += '.';
  out += static_cast<char>('0' + tenths % 10);
}

void AppendInteger(std::string& out, std::int64_t value) {
  std::array<char, 24> text{};
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  out.append(text.data(), end);
}

}  // namespace candorix

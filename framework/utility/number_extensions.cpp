#include "framework/utility/number_extensions.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/core/composite_format.h"

namespace MIRN::Systems::Utility {

int IntExtensions::roundUp5(int n) {
  const int64_t rounded = (static_cast<int64_t>(n) + 4) / 5 * 5;
  if (rounded > INT_MAX)
    throw std::overflow_error("roundUp5(" + std::to_string(n) + ") does not fit in an int");
  return static_cast<int>(rounded);
}

int IntExtensions::Abs(int val) {
  if (val == INT_MIN) throw std::overflow_error("Abs of the smallest int does not fit in an int");
  return val < 0 ? -val : val;
}

int DoubleExtensions::ToInt(double obj) {
  // The int range extends half a unit past its ends: -2147483648.5 rounds
  // to the even -2147483648, 2147483647.5 to the even 2147483648, which
  // does not fit.
  if (obj >= -2147483648.5 && obj < 2147483647.5) {
    double whole = std::trunc(obj);
    const double fraction = obj - whole;  // exact
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0))
      whole += 1;
    else if (fraction < -0.5 || (fraction == -0.5 && std::fmod(whole, 2.0) != 0))
      whole -= 1;
    return static_cast<int>(whole);
  }
  throw std::overflow_error("Cannot convert " +
                            engine::FormatDouble(obj, engine::Culture::Invariant()) +
                            " to int: it is not a number or lies outside the int range");
}

int FloatExtensions::ToInt(float obj) {
  return DoubleExtensions::ToInt(obj);
}

float FloatExtensions::Abs(float val) {
  return std::fabs(val);
}

float FloatExtensions::RoundToDigit(float val, int digit) {
  if (digit < 0 || digit > 15)
    throw std::out_of_range("RoundToDigit: digit must lie in 0 to 15, not " +
                            std::to_string(digit));
  const double value = val;
  if (!std::isfinite(value) || value == 0) return val;

  // Exact decimal digits of the double: d1 d2 d3 ... x 10^(exponent + 1 - n).
  char buffer[800];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                     std::chars_format::scientific, 766);
  std::string digits;
  const char* p = buffer;
  for (; p != written.ptr && *p != 'e'; ++p)
    if (*p != '.') digits += *p;
  int exponent = 0;
  std::from_chars(p + 1 + (p[1] == '+'), written.ptr, exponent);
  digits.erase(digits.find_last_not_of('0') + 1);

  // Keep the digits down to the `digit`-th decimal place.
  const int keep = exponent + 1 + digit;
  if (keep >= static_cast<int>(digits.size())) return val;  // already that short
  bool up = false;
  if (keep >= 0) {
    const char next = digits[keep];
    const bool tie = next == '5' && keep + 1 == static_cast<int>(digits.size());
    const bool lastKeptOdd = keep > 0 && (digits[keep - 1] - '0') % 2 == 1;
    up = next > '5' || (next == '5' && !tie) || (tie && lastKeptOdd);
    digits.resize(keep);
  } else {
    digits.clear();  // below half of the last place: rounds to zero
  }

  // The kept digits as an integer count of 10^-digit, plus one when rounding up.
  std::string text = digits.empty() ? "0" : digits;
  if (up) {
    int i = static_cast<int>(text.size()) - 1;
    while (i >= 0 && text[i] == '9') text[i--] = '0';
    if (i < 0)
      text.insert(text.begin(), '1');
    else
      ++text[i];
  }
  text += "e-" + std::to_string(digit);
  double rounded = 0;
  std::from_chars(text.data(), text.data() + text.size(), rounded);
  return static_cast<float>(std::signbit(value) ? -rounded : rounded);
}

}  // namespace MIRN::Systems::Utility

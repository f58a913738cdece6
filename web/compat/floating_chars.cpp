/*
 * Converts floating-point numbers to and from characters in caller-supplied ranges, without a
 * terminating zero. Writing splits off the sign, then either lets printf apply a given precision
 * or builds fixed and scientific forms from the shortest digits and picks one by format; the
 * result is copied only if it fits. Reading checks the start of the text itself, because strtod
 * accepts more than is wanted here, and then lets strtod or strtof do the conversion. Results are
 * pairs: a position with a success flag when writing, a position with an error code when reading.
 */
#include "floating_chars.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace web_compat {
namespace {

// Copies all of the text or nothing. On success the pointer is one past the last character
// written; if the text is too long, it is `last` with false and the buffer is untouched.
std::pair<char*, bool> Put(char* first, char* last, const std::string& text) {
  if (text.size() > static_cast<std::size_t>(last - first)) return {last, false};
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), true};
}

// The fewest significant digits that read back as `value` (positive,
// finite, not zero) and the decimal exponent of the first one, from fmt's
// shortest form: fixed ("0.001", "1500") or scientific ("1e+22").
template <class T>
void ShortestDigits(T value, std::string& digits, int& exponent) {
  const std::string s = fmt::format("{}", value);
  const std::size_t e = s.find('e');
  const std::string mantissa = s.substr(0, e);
  // Without a point, find gives npos and min turns it into the length, as if the point stood at
  // the end: 4 for "1500".
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  digits.clear();
  for (char c : mantissa)
    if (c != '.') digits.push_back(c);
  // The exponent of the first digit of `digits` before leading zeros go.
  exponent =
      static_cast<int>(point) - 1 + (e == std::string::npos ? 0 : std::atoi(s.c_str() + e + 1));
  // For "0.001" the digits are "0001" with exponent 0; dropping three zeros leaves "1" and -3. For
  // "1500" the exponent is 3 and the trailing zeros go, leaving "15". A zero value would have no
  // digit to find here, so the caller handles it itself.
  const std::size_t leading = digits.find_first_not_of('0');
  digits.erase(0, leading);
  exponent -= static_cast<int>(leading);
  digits.erase(digits.find_last_not_of('0') + 1);
}

// Needs at least one digit. "15" with exponent 3 gives "1.5e+03"; the exponent has a sign and at
// least two digits, as in printf.
std::string Scientific(const std::string& digits, int exponent) {
  std::string out(1, digits[0]);
  if (digits.size() > 1) out += "." + digits.substr(1);
  char e[16];
  std::snprintf(e, sizeof e, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return out + e;
}

// Places the point by the exponent: "15" with -3 gives "0.0015", and "12345" with 2 gives
// "123.45".
std::string Fixed(const std::string& digits, int exponent) {
  const int count = static_cast<int>(digits.size());
  if (exponent < 0)
    return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  if (count <= exponent + 1)
    return digits + std::string(static_cast<std::size_t>(exponent + 1 - count), '0');
  return digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
         digits.substr(static_cast<std::size_t>(exponent + 1));
}

template <class T>
std::pair<char*, bool> ToCharsOf(char* first, char* last, T value, Format format, int precision) {
  // signbit also sees the minus of -0.0, which a comparison with zero would miss. From here on
  // only the magnitude is formatted.
  std::string sign = std::signbit(value) ? "-" : "";
  if (std::isnan(value)) return Put(first, last, sign + "nan");
  if (std::isinf(value)) return Put(first, last, sign + "inf");
  const double magnitude = std::fabs(static_cast<double>(value));
  if (precision >= 0) {
    const char conversion = format == Format::Scientific ? 'e'
                            : format == Format::Fixed    ? 'f'
                                                         : 'g';
    const char spec[] = {'%', '.', '*', conversion, '\0'};
    // The first call only measures. The second needs room for the terminator, which the resize
    // then drops.
    const int n = std::snprintf(nullptr, 0, spec, precision, magnitude);
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), spec, precision, magnitude);
    text.resize(static_cast<std::size_t>(n));
    return Put(first, last, sign + text);
  }
  std::string digits;
  int exponent = 0;
  // Zero has no significant digit for ShortestDigits to find, so it gets the single digit "0" with
  // exponent 0.
  if (value == 0) {
    digits = "0";
  } else {
    // The argument keeps its type T, so a float gets the shortest digits that identify it as a
    // float.
    ShortestDigits(std::fabs(value), digits, exponent);
  }
  const std::string scientific = Scientific(digits, exponent);
  // A whole number longer than its shortest digits is written exactly in
  // fixed notation ("123456789012345683968"), as printf's %.0f does.
  std::string fixed;
  if (exponent + 1 > static_cast<int>(digits.size())) {
    // Large enough for the biggest double, which has 309 digits before the point.
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0f", magnitude);
    fixed = whole;
  } else {
    fixed = Fixed(digits, exponent);
  }
  switch (format) {
    case Format::Scientific:
      return Put(first, last, sign + scientific);
    case Format::Fixed:
      return Put(first, last, sign + fixed);
    // 100 has one digit and exponent 2, so it becomes "1e+02", while 15 has two digits and
    // exponent 1 and stays "15".
    case Format::General:
      // printf's %g choice with the shortest digits as the precision.
      return Put(first, last,
                 sign + (exponent < -4 || exponent >= static_cast<int>(
                                                          std::max<std::size_t>(digits.size(), 1))
                             ? scientific
                             : fixed));
    case Format::Shortest:
      break;
  }
  // The shorter form wins and a tie goes to fixed: 0.001 stays "0.001" against "1e-03", but 100000
  // becomes "1e+05".
  return Put(first, last, sign + (fixed.size() <= scientific.size() ? fixed : scientific));
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// `word` must be lower-case letters, since setting bit 0x20 folds only the input. The end is
// tested before each read, so a short range just fails to match.
bool StartsWithNoCase(const char* p, const char* end, const char* word) {
  for (; *word; ++word, ++p)
    if (p == end || (*p | 0x20) != *word) return false;
  return true;
}

template <class T>
std::pair<const char*, int> FromCharsOf(const char* first, const char* last, T& value) {
  const char* p = first;
  // Only a minus is accepted. Leading blanks or a plus, which strtod would skip, fail the check
  // below with code 1, as does an empty range, and `value` keeps its old content.
  if (p != last && *p == '-') ++p;
  const bool number = p != last && (IsDigit(*p) || (*p == '.' && p + 1 != last && IsDigit(p[1])));
  const bool word = StartsWithNoCase(p, last, "inf") || StartsWithNoCase(p, last, "nan");
  if (!number && !word) return {first, 1};
  // strtod needs a terminated string, which the caller's range need not be.
  std::string text(first, last);
  // strtod reads hexadecimal after "0x"; the general format reads the 0 alone.
  if (number && *p == '0' && p + 1 != last && (p[1] | 0x20) == 'x')
    text.resize(static_cast<std::size_t>(p + 1 - first));
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would be
  // mistaken for a new one.
  errno = 0;
  char* end = nullptr;
  T parsed;
  // strtof rounds once, straight to float; going through double could round twice and end on a
  // neighbouring value.
  if constexpr (sizeof(T) == sizeof(float))
    parsed = std::strtof(text.c_str(), &end);
  else
    parsed = std::strtod(text.c_str(), &end);
  const char* stop = first + (end - text.c_str());
  // "1e400" overflows to infinity and gives code 2 with `value` unchanged and the position after
  // the number. A written "inf" sets no ERANGE and passes, as does a tiny result that is not zero.
  if (errno == ERANGE && (std::isinf(parsed) || parsed == 0)) return {stop, 2};
  value = parsed;
  return {stop, 0};
}

}  // namespace

std::pair<char*, bool> ToChars(char* first, char* last, double value, Format format,
                               int precision) {
  return ToCharsOf(first, last, value, format, precision);
}
// Kept apart from the double overload so that 0.1f is written "0.1", not with the longer digits of
// its value widened to double.
std::pair<char*, bool> ToChars(char* first, char* last, float value, Format format, int precision) {
  return ToCharsOf(first, last, value, format, precision);
}
std::pair<const char*, int> FromChars(const char* first, const char* last, double& value) {
  return FromCharsOf(first, last, value);
}
std::pair<const char*, int> FromChars(const char* first, const char* last, float& value) {
  return FromCharsOf(first, last, value);
}

}  // namespace web_compat

/*
 * Reads numbers in two steps: the text is first reduced to a culture-free form (sign and magnitude
 * for integers; sign, digit string and power of ten for floating point), then fitted to the range
 * of the requested type. Integer calls go through ParseInteger, floating ones through
 * ParseFloating, which tries a decimal number before the culture's symbols. The helpers eat from
 * the front of a string_view passed by reference, so the order of their calls is the grammar. Bad
 * text is reported through Status, and results may be read only after Ok.
 */
#include "framework/utility/number_parsing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace MIRN::Systems::Utility::NumberParsing {
namespace {

bool IsWhite(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsWhite(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsWhite(text.back())) text.remove_suffix(1);
  return text;
}

bool Consume(std::string_view& text, std::string_view prefix) {
  // An empty prefix must not count as a match: with an empty group separator the loop in
  // ParseDecimal would otherwise succeed without consuming anything and never end.
  if (prefix.empty() || !text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// Reads the culture's sign; true when it is the negative one.
bool ConsumeSign(std::string_view& text, const engine::Culture& c) {
  // At most one sign is taken. For "--5" the rest is "-5", which the callers then reject because
  // no digit follows.
  if (Consume(text, c.negativeSign)) return true;
  Consume(text, c.positiveSign);
  return false;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Folds ASCII letters only; bytes of other characters must match exactly.
           auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch; };
           return lower(x) == lower(y);
         });
}

bool ParseSymbol(std::string_view text, const engine::Culture& c, double& value) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  text = Trim(text);
  if (EqualsIgnoreCase(text, c.positiveInfinitySymbol)) return value = inf, true;
  if (EqualsIgnoreCase(text, c.negativeInfinitySymbol)) return value = -inf, true;
  if (EqualsIgnoreCase(text, c.nanSymbol)) return value = nan, true;
  for (auto [sign, negative] : {std::pair{std::string_view(c.positiveSign), false},
                                std::pair{std::string_view(c.negativeSign), true}}) {
    if (sign.empty() || text.size() < sign.size() ||
        !EqualsIgnoreCase(text.substr(0, sign.size()), sign))
      continue;
    // After a sign, not-a-number is accepted with either sign, but the infinity symbol only with
    // the positive one; negative infinity has its own whole symbol, compared above.
    const std::string_view rest = text.substr(sign.size());
    if (EqualsIgnoreCase(rest, c.nanSymbol)) return value = nan, true;
    if (!negative && EqualsIgnoreCase(rest, c.positiveInfinitySymbol)) return value = inf, true;
  }
  return false;
}

// A finite number as "<digits>e<exponent>" with the sign apart, ready for
// from_chars; digits empty for zero.
struct Decimal {
  // The value is digits times ten to the exponent: "1,234.50" with "," as group separator becomes
  // "123450" and -2.
  bool negative = false;
  std::string digits;
  int64_t exponent = 0;
};

bool ParseDecimal(std::string_view text, const engine::Culture& c, Decimal& out) {
  text = Trim(text);
  out.negative = ConsumeSign(text, c);
  bool anyDigit = false, afterPoint = false;
  int64_t fractionDigits = 0;
  while (!text.empty()) {
    const char ch = text.front();
    if (IsDigit(ch)) {
      anyDigit = true;
      // Zeros before the first non-zero digit are not stored, so empty digits mean exactly zero.
      // "0.05" stores "5" but counts two fraction digits, giving 5e-2.
      if (ch != '0' || !out.digits.empty()) {
        out.digits += ch;
        if (afterPoint) ++fractionDigits;
      } else if (afterPoint) {
        ++fractionDigits;  // a leading zero after the point still moves the point
      }
      text.remove_prefix(1);
    } else if (!afterPoint && Consume(text, c.decimalSeparator)) {
      // From here neither separator matches again, so "1.2.3" stops at ".3" and fails the leftover
      // check below.
      afterPoint = true;
    } else if (anyDigit && !afterPoint && Consume(text, c.groupSeparator)) {
    } else {
      break;
    }
  }
  if (!anyDigit) return false;

  int64_t exponent = 0;
  if (!text.empty() && (text.front() == 'e' || text.front() == 'E')) {
    std::string_view rest = text.substr(1);
    const bool negativeExponent = ConsumeSign(rest, c);
    // An "e" without digits stays in the text, which makes "5e" invalid rather than 5.
    if (!rest.empty() && IsDigit(rest.front())) {
      // The cap keeps a very long exponent from overflowing int64_t.
      for (; !rest.empty() && IsDigit(rest.front()); rest.remove_prefix(1))
        exponent = std::min<int64_t>(exponent * 10 + (rest.front() - '0'), 1'000'000'000);
      if (negativeExponent) exponent = -exponent;
      text = rest;
    }
  }
  if (!text.empty()) return false;
  // Each digit after the point lowers the power of ten by one.
  out.exponent = exponent - fractionDigits;
  return true;
}

template <class T>
Status ToFloatingPoint(const Decimal& d, T& value) {
  if (d.digits.empty()) {
    value = d.negative ? -T(0) : T(0);
    return Status::Ok;
  }
  // Far outside every floating-point range: decide without from_chars.
  const int64_t leading = d.exponent + static_cast<int64_t>(d.digits.size()) - 1;
  // The first digit's power of ten decides: "123450" with exponent -2 has leading 3, being 1.2345
  // times 10^3.
  if (leading > 400) return Status::Overflow;
  if (leading < -400) {
    value = d.negative ? -T(0) : T(0);
    return Status::Ok;
  }
  const std::string text = d.digits + "e" + std::to_string(d.exponent);
  T parsed{};
  const auto r = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // from_chars reports too large and too small with the same error, so the leading power tells
  // them apart: as a float, "1e39" is Overflow and "1e-60" becomes zero.
  if (r.ec == std::errc::result_out_of_range) {
    if (leading > 0) return Status::Overflow;
    parsed = 0;
  } else if (r.ec != std::errc() || std::isinf(parsed)) {
    return Status::Overflow;
  }
  // The sign is applied last, so a negative value too small for the type ends as negative zero.
  value = d.negative ? -parsed : parsed;
  return Status::Ok;
}

template <class T>
Status ParseFloating(std::string_view text, const engine::Culture& c, T& value) {
  Decimal d;
  // An Overflow from a well-formed decimal is returned at once; symbols are tried only when the
  // text is not a decimal.
  if (ParseDecimal(text, c, d)) return ToFloatingPoint(d, value);
  double symbol;
  if (!ParseSymbol(text, c, symbol)) return Status::Invalid;
  value = static_cast<T>(symbol);
  return Status::Ok;
}

}  // namespace

Status ParseInteger(std::string_view text, const engine::Culture& c, bool& negative,
                    uint64_t& magnitude) {
  text = Trim(text);
  negative = ConsumeSign(text, c);
  // Catches blank text as well as a lone sign.
  if (text.empty()) return Status::Invalid;
  magnitude = 0;
  bool overflow = false;
  for (char ch : text) {
    if (!IsDigit(ch)) return Status::Invalid;
    const uint64_t digit = ch - '0';
    // Tested before multiplying. With 1844674407370955161 so far, a next digit 5 still fits and 6
    // does not. The loop goes on after an overflow, so a later non-digit still yields Invalid.
    if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) overflow = true;
    magnitude = magnitude * 10 + digit;
  }
  return overflow ? Status::Overflow : Status::Ok;
}

Status ParseSigned(std::string_view text, const engine::Culture& c, int64_t min, int64_t max,
                   int64_t& value) {
  bool negative;
  uint64_t magnitude;
  const Status status = ParseInteger(text, c, negative, magnitude);
  if (status != Status::Ok) return status;
  if (negative) {
    // Unsigned negation gives the size of min without overflow, 2^63 for the smallest int64_t.
    // This needs min to be zero or below, and max below to be zero or above.
    if (magnitude > 0 - static_cast<uint64_t>(min)) return Status::Overflow;
    value = static_cast<int64_t>(0 - magnitude);
  } else {
    if (magnitude > static_cast<uint64_t>(max)) return Status::Overflow;
    value = static_cast<int64_t>(magnitude);
  }
  return Status::Ok;
}

Status ParseUnsigned(std::string_view text, const engine::Culture& c, uint64_t max,
                     uint64_t& value) {
  bool negative;
  uint64_t magnitude;
  const Status status = ParseInteger(text, c, negative, magnitude);
  if (status != Status::Ok) return status;
  // "-0" is accepted as 0, while "-1" is a proper integer out of range, hence Overflow and not
  // Invalid.
  if (magnitude > max || (negative && magnitude != 0)) return Status::Overflow;
  value = magnitude;
  return Status::Ok;
}

Status ParseDouble(std::string_view text, const engine::Culture& c, double& value) {
  return ParseFloating(text, c, value);
}

// The digits are converted straight to float, not through double, so the value is rounded only
// once.
Status ParseFloat(std::string_view text, const engine::Culture& c, float& value) {
  return ParseFloating(text, c, value);
}

}  // namespace MIRN::Systems::Utility::NumberParsing

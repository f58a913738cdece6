/*
 * Turns values into text, either through "{...}" placeholders or one value at a time. Format
 * splits the format string, and AppendValue sends each argument on by kind. A finite number mostly
 * becomes a Digits value, is rounded by RoundTo and is then written by one of the Append
 * functions, so rounding and layout stay separate steps. Number helpers report bad formats as
 * SpecError, which Format and FormatValue turn into FormatError, so SpecError does not leave this
 * code. Nothing is kept between calls; overloads without a culture ask CurrentCulture each time.
 */
#include "platform/core/composite_format.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <optional>

#include "platform/core/utf8.h"

namespace engine {

FormatArg::FormatArg(char32_t c) : kind_(Kind::Text), ownsText_(true) {
  // The view is set only after the text is complete, because appending may move the string's
  // buffer.
  AppendUtf8(owned_, c);  // a surrogate or a value beyond U+10FFFF becomes U+FFFD
  text_ = owned_;
}

FormatArg& FormatArg::operator=(const FormatArg& other) {
  if (this == &other) return *this;
  kind_ = other.kind_;
  byteWidth_ = other.byteWidth_;
  ownsText_ = other.ownsText_;
  signed_ = other.signed_;
  unsigned_ = other.unsigned_;
  double_ = other.double_;
  owned_ = other.owned_;
  // An owned text must be viewed in this object's own copy; taking over the other view would leave
  // it pointing into `other`. A referenced text keeps the same outside buffer. The copy
  // constructor relies on this too.
  text_ = ownsText_ ? std::string_view(owned_) : other.text_;
  return *this;
}

namespace {

// A problem in the format part of one value; Format adds where it is.
struct SpecError {
  std::string message;
};

// A decimal number 0.d1d2d3... x 10^scale. `digits` has no leading or
// trailing zeros; zero has no digits and scale 0.
struct Digits {
  std::string digits;
  int scale = 0;
};

// Reads to_chars' scientific form "d.ddde+XX" (no sign).
Digits FromScientific(const char* first, const char* last) {
  // "1.500e+03" gives digits "15" and scale 4, that is 0.15 x 10^4.
  Digits n;
  const char* p = first;
  for (; p != last && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') n.digits += *p;
  int exponent = 0;
  // from_chars accepts a leading minus but not a plus, so the plus is stepped over.
  if (p != last) std::from_chars(p + 1 + (p[1] == '+'), last, exponent);
  const size_t lead = n.digits.find_first_not_of('0');
  if (lead == std::string::npos) return {};
  n.digits.erase(0, lead);
  n.digits.erase(n.digits.find_last_not_of('0') + 1);
  // One more than the printed exponent, because the point moves from after the first digit to
  // before it.
  n.scale = exponent + 1;
  return n;
}

// Every decimal digit of a finite double: a double has at most 767
// significant decimal digits, so 766 after the point is exact.
Digits ExactDigits(double value) {
  // One digit, the point, 766 decimals and an exponent such as "e-308" take 773 characters, so the
  // conversion fits. The sign is dropped here and handled by the callers.
  char buffer[800];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                         std::chars_format::scientific, 766);
  return FromScientific(buffer, r.ptr);
}

// The fewest digits that read back as the same double (or float).
Digits ShortestDigits(double value, bool isFloat) {
  char buffer[64];
  // The cast back to float selects the float overload: 0.1f gives the single digit 1, while its
  // widened double would need many more digits to read back.
  auto r = isFloat
               ? std::to_chars(buffer, buffer + sizeof buffer, std::fabs(static_cast<float>(value)),
                               std::chars_format::scientific)
               : std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                               std::chars_format::scientific);
  return FromScientific(buffer, r.ptr);
}

Digits IntegerDigits(uint64_t magnitude) {
  // Without this, "0" would be stripped to no digits but keep scale 1, which breaks the form that
  // Digits promises for zero. For other values, 1200 becomes "12" with scale 4.
  if (magnitude == 0) return {};
  Digits n;
  n.digits = std::to_string(magnitude);
  n.scale = static_cast<int>(n.digits.size());
  n.digits.erase(n.digits.find_last_not_of('0') + 1);
  return n;
}

// Keeps `count` significant digits, rounding half away from zero; the digits
// are exact, so a 5 followed by nothing is a true tie.
void RoundTo(Digits& n, int count) {
  if (count >= static_cast<int>(n.digits.size())) return;
  // The value is below a tenth of the last kept place, so it cannot round up: 0.004 to one decimal
  // has scale -2 and count -1. A count of 0 goes on, since 0.5 to no decimals must still become 1.
  if (count < 0) {
    n = {};
    return;
  }
  const bool up = n.digits[count] >= '5';
  n.digits.resize(count);
  // Trailing nines become zeros, which are not stored, and the carry goes to the digit before
  // them. If all were nines, the number gains a place: 9.96 to two digits goes from "99" to "1"
  // with scale 2, that is 10.
  if (up) {
    while (!n.digits.empty() && n.digits.back() == '9') n.digits.pop_back();
    if (n.digits.empty()) {
      n.digits.assign(1, '1');
      ++n.scale;
    } else {
      ++n.digits.back();
    }
  }
  // Cutting can expose zeros, as 1.04 to two digits leaves "10". With no digits left, npos + 1 is
  // 0 and the erase does nothing.
  n.digits.erase(n.digits.find_last_not_of('0') + 1);
  if (n.digits.empty()) n.scale = 0;
}

char DigitAt(const Digits& n, int index) {
  // Places outside the stored digits read as zero on both sides, so writers need no bounds checks.
  // For 0.05 (digits "5", scale -1), the first decimal asks for index -1 and gets '0', the second
  // gets '5'.
  return index >= 0 && index < static_cast<int>(n.digits.size()) ? n.digits[index] : '0';
}

void AppendExponent(std::string& out, int exponent, char letter, int minDigits, bool plusSign,
                    const Culture& c) {
  out += letter;
  if (exponent < 0)
    out += c.negativeSign;
  else if (plusSign)
    out += c.positiveSign;
  // Widened before negating, so that even the smallest int has a positive counterpart.
  std::string digits = std::to_string(exponent < 0 ? -static_cast<int64_t>(exponent) : exponent);
  if (static_cast<int>(digits.size()) < minDigits) out.append(minDigits - digits.size(), '0');
  out += digits;
}

// The integer part, then `decimals` digits after the point.
void AppendFixed(std::string& out, const Digits& n, int decimals, bool grouped, const Culture& c) {
  // Expects digits already rounded to `decimals`; anything beyond is simply cut off.
  if (n.scale <= 0) {
    out += '0';
  } else {
    for (int k = 0; k < n.scale; ++k) {
      out += DigitAt(n, k);
      const int remaining = n.scale - k - 1;
      // Groups are three digits whatever the culture; only the separator text comes from it. In
      // 1234 the separator follows the first digit, with three remaining.
      if (grouped && remaining > 0 && remaining % 3 == 0) out += c.groupSeparator;
    }
  }
  if (decimals > 0) {
    out += c.decimalSeparator;
    for (int k = 0; k < decimals; ++k) out += DigitAt(n, n.scale + k);
  }
}

void AppendScientific(std::string& out, const Digits& n, int decimals, char letter,
                      const Culture& c) {
  out += DigitAt(n, 0);
  if (decimals > 0) {
    out += c.decimalSeparator;
    for (int k = 1; k <= decimals; ++k) out += DigitAt(n, k);
  }
  // The scale is one above the exponent of d.ddd form. Zero has scale 0 and would show exponent
  // -1, so it is given 0 explicitly.
  AppendExponent(out, n.digits.empty() ? 0 : n.scale - 1, letter, 3, true, c);
}

// Fixed notation unless the exponent is >= maxDigits or below -4.
void AppendGeneral(std::string& out, const Digits& n, int maxDigits, char letter,
                   const Culture& c) {
  int position = n.scale;
  // `position` is the number of digits before the point, one more than the exponent. 0.0001 has
  // position -3 and stays fixed; 0.00001 has -4 and becomes "1E-05".
  const bool scientific = position > maxDigits || position < -3;
  if (scientific) position = 1;
  size_t next = 0;
  if (position > 0) {
    // Stored digits may end before the units place, so 1200, held as "12", is filled up with
    // zeros.
    for (; position > 0; --position) out += next < n.digits.size() ? n.digits[next++] : '0';
  } else {
    out += '0';
  }
  // The point is written only when a fraction follows; `position` still below zero gives the
  // number of zeros between the point and the first digit.
  if (next < n.digits.size() || position < 0) {
    out += c.decimalSeparator;
    for (; position < 0; ++position) out += '0';
    out.append(n.digits, next);
  }
  if (scientific) AppendExponent(out, n.scale - 1, letter, 2, true, c);
}

struct Standard {
  char letter;
  int precision;  // -1: none given
};

// A standard format is one letter followed only by digits; anything else
// (except the empty format, which is G) is a custom pattern.
std::optional<Standard> ParseStandard(std::string_view format) {
  if (format.empty()) return Standard{'G', -1};
  const char letter = format[0];
  if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) return std::nullopt;
  // -1 and 0 must stay distinct: "F" means the default number of decimals, "F0" means none.
  int precision = format.size() > 1 ? 0 : -1;
  for (size_t i = 1; i < format.size(); ++i) {
    if (format[i] < '0' || format[i] > '9') return std::nullopt;
    precision = precision * 10 + (format[i] - '0');
    // Testing inside the loop also keeps the number from overflowing, as it never gets past 9999.
    if (precision > 999)
      throw SpecError{"precision of \"" + std::string(format) + "\" is above 999"};
  }
  // Unknown letters are returned as well, so "Q2" is later rejected by the number writers instead
  // of being printed as a literal pattern.
  return Standard{letter, precision};
}

char Upper(char letter) {
  return letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter;
}
char ExponentLetter(char formatLetter) {
  return formatLetter >= 'a' ? 'e' : 'E';
}

[[noreturn]] void InvalidSpecifier(std::string_view format, const char* what) {
  throw SpecError{"invalid format \"" + std::string(format) + "\" for " + what};
}

// ---------------------------------------------------------------------------
// Custom patterns.

bool IsPerMille(std::string_view f, size_t i) {
  // substr shortens the piece near the end of the text, so a cut-off sequence just compares
  // unequal. `i` must not lie beyond the end, or substr throws.
  return f.substr(i, 3) == "\xE2\x80\xB0";  // U+2030 in UTF-8
}

// Must run before the section is written: AppendCustom reads the closing quote and the byte after
// a backslash without checking that they exist. Inside quotes a backslash is ordinary text, and
// the other quote character is too.
void ValidateCustom(std::string_view f) {
  for (size_t i = 0; i < f.size(); ++i) {
    const char ch = f[i];
    if (ch == '\'' || ch == '"') {
      const size_t end = f.find(ch, i + 1);
      if (end == std::string_view::npos)
        throw SpecError{"unclosed quote in format \"" + std::string(f) + "\""};
      i = end;
    } else if (ch == '\\') {
      if (i + 1 >= f.size())
        throw SpecError{"backslash at the end of format \"" + std::string(f) + "\""};
      ++i;
    }
  }
}

// Start of section `n` (0 positive, 1 negative, 2 zero), or of the first
// section when that one is absent or empty.
size_t FindSection(std::string_view f, int n) {
  if (n == 0) return 0;
  for (size_t i = 0; i < f.size();) {
    const char ch = f[i++];
    if (ch == '\'' || ch == '"') {
      while (i < f.size() && f[i++] != ch) {
      }
    } else if (ch == '\\') {
      ++i;
    } else if (ch == ';' && --n == 0) {
      // Only semicolons outside quotes and escapes count. In "0;(0);nil" section 1 starts at 2 and
      // section 2 at 6; in "0;;nil" section 1 is empty, so negative numbers use the first section.
      return i < f.size() && f[i] != ';' ? i : 0;
    }
  }
  return 0;
}

// What one section asks for, gathered before any output, since rounding and forced zeros depend on
// placeholders further along in the section.
struct Pattern {
  int digitCount = 0;   // 0 and # placeholders
  int decimalPos = -1;  // placeholders before the decimal point
  int firstZero = INT_MAX;
  int lastZero = 0;     // one past the last 0 placeholder
  int scaleAdjust = 0;  // powers of ten from %, per mille and scaling commas
  bool grouping = false;
  bool scientific = false;
};

Pattern ScanSection(std::string_view f, size_t i) {
  Pattern p;
  int commaPos = -1, commaCount = 0;
  while (i < f.size()) {
    const char ch = f[i++];
    if (ch == ';') break;
    switch (ch) {
      case '#':
        ++p.digitCount;
        break;
      case '0':
        // The first 0 is recorded before counting it and the last one after, so the two bound the
        // range of places that must show a digit.
        if (p.firstZero == INT_MAX) p.firstZero = p.digitCount;
        p.lastZero = ++p.digitCount;
        break;
      case '.':
        if (p.decimalPos < 0) p.decimalPos = p.digitCount;
        break;
      case '%':
        p.scaleAdjust += 2;
        break;
      case ',':
        // Commas count only after a digit placeholder of the integer part.
        // A run of commas with no placeholder after it scales; others group.
        if (p.digitCount > 0 && p.decimalPos < 0) {
          if (commaPos >= 0) {
            // `commaPos` is the number of placeholders before the latest run of commas. A new run
            // at another position proves that digits followed the earlier one, so that one groups.
            // "#,##0," has runs at 1 and 4: the first groups, the second divides by 1000, and
            // 1234567 becomes "1,235".
            if (commaPos == p.digitCount) {
              ++commaCount;
              break;
            }
            p.grouping = true;
          }
          commaPos = p.digitCount;
          commaCount = 1;
        }
        break;
      case '\'':
      case '"':
        while (i < f.size() && f[i++] != ch) {
        }
        break;
      case '\\':
        ++i;
        break;
      case 'E':
      case 'e':
        // An E is an exponent only with zeros after it, optionally signed; otherwise it is literal
        // text. Its zeros are consumed here so that they do not count as digit placeholders.
        if ((i < f.size() && f[i] == '0') ||
            (i + 1 < f.size() && (f[i] == '+' || f[i] == '-') && f[i + 1] == '0')) {
          if (f[i] != '0') ++i;
          while (i < f.size() && f[i] == '0') ++i;
          p.scientific = true;
        }
        break;
      default:
        if (IsPerMille(f, i - 1)) {
          p.scaleAdjust += 3;
          i += 2;
        }
        break;
    }
  }
  // Without a point, it is taken to stand after the last placeholder. This has to be settled
  // before the last comma run can be judged.
  if (p.decimalPos < 0) p.decimalPos = p.digitCount;
  if (commaPos >= 0) {
    if (commaPos == p.decimalPos)
      p.scaleAdjust -= 3 * commaCount;
    else
      p.grouping = true;
  }
  return p;
}

void AppendCustom(std::string& out, Digits n, bool negative, std::string_view f, const Culture& c) {
  ValidateCustom(f);
  size_t section = FindSection(f, n.digits.empty() ? 2 : negative ? 1 : 0);
  Pattern p;
  // Runs at most twice. With "0.0;(0.0);nil", 0.04 rounds to zero in the first section and the
  // second pass scans "nil". Zero leaves before the scale is changed, so its scale stays 0.
  while (true) {
    p = ScanSection(f, section);
    if (n.digits.empty()) break;
    n.scale += p.scaleAdjust;
    // Scientific patterns keep one digit for each placeholder; the others keep the integer digits
    // plus one for each placeholder after the point.
    RoundTo(n, p.scientific ? p.digitCount : n.scale + p.digitCount - p.decimalPos);
    if (!n.digits.empty()) break;
    // Rounded to zero: the zero section applies, when there is one.
    const size_t zero = FindSection(f, 2);
    if (zero == section) break;
    section = zero;
  }

  // Placeholders are matched to digits by their place relative to the
  // decimal point; `place` counts down (1 is the units place). Integer digits
  // beyond the placeholders are all written at the first placeholder.
  const int forcedInteger = p.firstZero < p.decimalPos ? p.decimalPos - p.firstZero : 0;
  const int forcedFraction = p.lastZero > p.decimalPos ? p.decimalPos - p.lastZero : 0;  // <= 0
  int place = p.scientific ? p.decimalPos : std::max(n.scale, p.decimalPos);
  // Above zero, it counts integer digits with no placeholder of their own; below zero, leading
  // placeholders that come before the first digit. 12345 in "0.0" gives 4, and 5 in "000" gives
  // -2. Scientific output fills placeholders from the first digit, so it needs neither.
  int excess = p.scientific ? 0 : n.scale - p.decimalPos;
  size_t next = 0;
  bool decimalWritten = false;
  bool exponentPending = p.scientific;

  std::string body;
  auto writeDigit = [&](char digit) {
    body += digit;
    // Looks at the place of the digit just written, so callers must lower `place` only afterwards.
    // Skipped placeholders do not come here and leave no stray separators.
    if (p.grouping && place > 1 && (place - 1) % 3 == 0) body += c.groupSeparator;
  };
  for (size_t i = section; i < f.size();) {
    const char ch = f[i++];
    if (ch == ';') break;
    // The point is included for patterns such as ".0": with 12, both integer digits must come out
    // before it.
    if (excess > 0 && (ch == '#' || ch == '0' || ch == '.')) {
      for (; excess > 0; --excess, --place)
        writeDigit(next < n.digits.size() ? n.digits[next++] : '0');
    }
    switch (ch) {
      case '#':
      case '0': {
        char digit = 0;
        if (excess < 0) {
          ++excess;
          // This also holds for zeros just after the point, where `place` is 0 or less: 0.05 in
          // "#.##" writes no units digit but keeps the tenths, giving ".05".
          if (place <= forcedInteger) digit = '0';
        } else if (next < n.digits.size()) {
          digit = n.digits[next++];
        } else if (place > forcedFraction) {
          digit = '0';
        }
        if (digit) writeDigit(digit);
        --place;
        break;
      }
      case '.':
        if (place != 0 || decimalWritten) break;  // only the first point counts
        // The point is left out when nothing would follow it: 5 in "0.##" is "5".
        if (forcedFraction < 0 || (p.decimalPos < p.digitCount && next < n.digits.size())) {
          body += c.decimalSeparator;
          decimalWritten = true;
        }
        break;
      case '%':
        body += c.percentSymbol;
        break;
      case ',':
        break;
      case '\'':
      case '"': {
        const size_t end = f.find(ch, i);  // validated: present
        body.append(f.substr(i, end - i));
        i = end + 1;
        break;
      }
      case '\\':
        body += f[i++];  // validated: not last
        break;
      case 'E':
      case 'e': {
        // Only the first exponent of a section is filled in; a later one is copied as text.
        if (!exponentPending) {
          body += ch;
          if (i < f.size() && (f[i] == '+' || f[i] == '-')) body += f[i++];
          while (i < f.size() && f[i] == '0') body += f[i++];
          break;
        }
        bool plusSign = false;
        if (i < f.size() && f[i] == '0') {
        } else if (i + 1 < f.size() && (f[i] == '+' || f[i] == '-') && f[i + 1] == '0') {
          plusSign = f[i] == '+';
          ++i;
        } else {
          body += ch;
          break;
        }
        int zeros = 0;
        for (; i < f.size() && f[i] == '0'; ++i) ++zeros;
        // The exponent makes up for the integer placeholders: 1234 in "0.00E+00" has scale 4 and
        // one such placeholder, so it gives "1.23E+03".
        AppendExponent(body, n.digits.empty() ? 0 : n.scale - p.decimalPos, ch, std::min(zeros, 10),
                       plusSign, c);
        exponentPending = false;
        break;
      }
      default:
        if (IsPerMille(f, i - 1)) {
          body += c.perMilleSymbol;
          i += 2;
        } else {
          body += ch;
        }
        break;
    }
  }
  // A separate negative section supplies its own sign. Otherwise the minus goes ahead of all
  // literals, so -5 in "$0" is "-$5".
  if (negative && section == 0 && !n.digits.empty()) out += c.negativeSign;
  out += body;
}

// ---------------------------------------------------------------------------
// Standard formats.

// F, N, E, P and G with a precision, shared by integers and floating point.
// Returns false for a letter these do not cover.
bool AppendRounded(std::string& out, Digits n, bool negative, Standard s, const Culture& c) {
  const char letter = Upper(s.letter);
  std::string body;
  switch (letter) {
    case 'F':
    case 'N': {
      const int decimals = s.precision < 0 ? 2 : s.precision;
      // The scale counts the digits before the point, so adding the decimals gives the significant
      // digits to keep; this also works for a negative scale.
      RoundTo(n, n.scale + decimals);
      AppendFixed(body, n, decimals, letter == 'N', c);
      break;
    }
    case 'E': {
      const int decimals = s.precision < 0 ? 6 : s.precision;
      RoundTo(n, decimals + 1);
      AppendScientific(body, n, decimals, ExponentLetter(s.letter), c);
      break;
    }
    case 'P': {
      const int decimals = s.precision < 0 ? 2 : s.precision;
      // Multiplying by 100 only moves the point, so no rounding error arises. Zero must keep scale
      // 0.
      if (!n.digits.empty()) n.scale += 2;
      RoundTo(n, n.scale + decimals);
      AppendFixed(body, n, decimals, true, c);
      body += ' ';
      body += c.percentSymbol;
      break;
    }
    case 'G':
      // Needs a precision above zero; both callers handle G without one, or with G0, before coming
      // here.
      RoundTo(n, s.precision);
      AppendGeneral(body, n, s.precision, ExponentLetter(s.letter), c);
      break;
    default:
      return false;
  }
  // Decided after rounding, so -0.001 in "F2" is "0.00".
  if (negative && !n.digits.empty()) out += c.negativeSign;
  out += body;
  return true;
}

void AppendInteger(std::string& out, const FormatArg& arg, std::string_view format,
                   const Culture& c) {
  const bool negative = arg.kind() == FormatArg::Kind::Signed && arg.signedValue() < 0;
  // Negating as unsigned also works for the smallest int64_t, whose magnitude does not fit the
  // signed type.
  const uint64_t magnitude = arg.kind() == FormatArg::Kind::Unsigned ? arg.unsignedValue()
                             : negative ? 0 - static_cast<uint64_t>(arg.signedValue())
                                        : static_cast<uint64_t>(arg.signedValue());
  const auto standard = ParseStandard(format);
  if (!standard) return AppendCustom(out, IntegerDigits(magnitude), negative, format, c);
  const Standard s = *standard;
  switch (Upper(s.letter)) {
    case 'G':
      // With a precision, G rounds in AppendRounded below; without one it writes all the digits,
      // as D does.
      if (s.precision > 0) break;
      [[fallthrough]];
    case 'D': {
      const std::string digits = std::to_string(magnitude);
      if (negative) out += c.negativeSign;
      // The zeros go between sign and digits and the sign is not counted: -42 in "D4" is "-0042".
      if (static_cast<int>(digits.size()) < s.precision)
        out.append(s.precision - digits.size(), '0');
      out += digits;
      return;
    }
    case 'X': {
      uint64_t bits = arg.kind() == FormatArg::Kind::Unsigned
                          ? arg.unsignedValue()
                          : static_cast<uint64_t>(arg.signedValue());
      // Smaller signed types were sign-extended to 64 bits, so the extra bits are cut off: an
      // int8_t of -1 is "FF". Eight bytes are left alone, as a shift by 64 is undefined.
      if (arg.byteWidth() < 8) bits &= (uint64_t{1} << (8 * arg.byteWidth())) - 1;
      char buffer[20];
      auto r = std::to_chars(buffer, buffer + sizeof buffer, bits, 16);
      std::string digits(buffer, r.ptr);
      if (s.letter == 'X') std::transform(digits.begin(), digits.end(), digits.begin(), Upper);
      if (static_cast<int>(digits.size()) < s.precision)
        out.append(s.precision - digits.size(), '0');
      out += digits;
      return;
    }
  }
  // R and unknown letters end up here and are rejected.
  if (!AppendRounded(out, IntegerDigits(magnitude), negative, s, c))
    InvalidSpecifier(format, "an integer");
}

void AppendFloatingPoint(std::string& out, double value, bool isFloat, std::string_view format,
                         const Culture& c) {
  // NaN and the infinities have no digits, so they leave before the format is even parsed; an
  // invalid format goes unnoticed for them.
  if (std::isnan(value)) {
    out += c.nanSymbol;
    return;
  }
  if (std::isinf(value)) {
    out += value > 0 ? c.positiveInfinitySymbol : c.negativeInfinitySymbol;
    return;
  }
  // Unlike a comparison with 0, signbit also sees negative zero, which the shortest form below
  // writes as "-0". The other paths drop the sign of zero.
  const bool negative = std::signbit(value);
  const auto standard = ParseStandard(format);
  if (!standard) {
    Digits n = ExactDigits(value);
    // Removes binary noise before the pattern applies its own rounding: 0.30000000000000004 is
    // treated as 0.3, however many decimals the pattern offers.
    RoundTo(n, isFloat ? 7 : 15);
    return AppendCustom(out, std::move(n), negative, format, c);
  }
  const Standard s = *standard;
  const char letter = Upper(s.letter);
  if (letter == 'R' || (letter == 'G' && s.precision <= 0)) {
    const Digits n = ShortestDigits(value, isFloat);
    if (negative) out += c.negativeSign;
    // Raising the limit to the digit count keeps whole numbers with many digits in fixed form: the
    // float 16777216 needs eight digits and is written in full, while 1E+07 needs one and turns
    // scientific.
    AppendGeneral(out, n, std::max(static_cast<int>(n.digits.size()), isFloat ? 7 : 15),
                  ExponentLetter(s.letter), c);
    return;
  }
  if (!AppendRounded(out, ExactDigits(value), negative, s, c))
    InvalidSpecifier(format, isFloat ? "a float" : "a double");
}

void AppendValue(std::string& out, const FormatArg& arg, std::string_view format,
                 const Culture& c) {
  // Bools and texts do not look at the format part, so even one that is invalid for numbers is
  // accepted for them.
  switch (arg.kind()) {
    case FormatArg::Kind::Bool:
      out += arg.boolValue() ? "True" : "False";
      return;
    case FormatArg::Kind::Text:
      out += arg.text();
      return;
    case FormatArg::Kind::Signed:
    case FormatArg::Kind::Unsigned:
      return AppendInteger(out, arg, format, c);
    case FormatArg::Kind::Float:
    case FormatArg::Kind::Double:
      return AppendFloatingPoint(out, arg.doubleValue(), arg.kind() == FormatArg::Kind::Float,
                                 format, c);
  }
}

// Code points, counting those above U+FFFF twice (their UTF-16 length).
size_t Utf16Length(std::string_view text) {
  size_t length = 0;
  for (unsigned char b : text)
    if ((b & 0xC0) != 0x80) length += b >= 0xF0 ? 2 : 1;
  return length;
}

[[noreturn]] void Fail(std::string_view format, size_t position, const std::string& message) {
  throw FormatError("format error at " + std::to_string(position) + " in \"" + std::string(format) +
                    "\": " + message);
}

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

// Index and alignment are limited like this so that a typo cannot ask for
// a gigabyte of padding.
constexpr int kNumberLimit = 1000000;

}  // namespace

std::string Format(const Culture& c, std::string_view f, std::span<const FormatArg> args) {
  std::string out;
  out.reserve(f.size() + 8 * args.size());
  size_t i = 0;
  const size_t size = f.size();
  while (i < size) {
    const size_t brace = f.find_first_of("{}", i);
    // Without another brace the count is cut to the rest of the text, so the tail is copied before
    // the loop ends.
    out.append(f.substr(i, brace - i));
    if (brace == std::string_view::npos) break;
    i = brace;
    if (f[i] == '}') {
      if (i + 1 < size && f[i + 1] == '}') {
        out += '}';
        i += 2;
        continue;
      }
      Fail(f, i, "unescaped '}' (write \"}}\" for a literal brace)");
    }
    if (i + 1 < size && f[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }

    const size_t open = i++;
    // Guards the plain reads of f[i] that follow each call, and reports the opening brace as the
    // place of the error.
    auto requireMore = [&] {
      if (i >= size) Fail(f, open, "unclosed placeholder");
    };
    requireMore();
    if (!IsDigit(f[i])) Fail(f, i, "expected an argument index");
    int index = 0;
    for (; i < size && IsDigit(f[i]); ++i) {
      index = index * 10 + (f[i] - '0');
      // Checked at each digit, so `index` cannot overflow however long the number is.
      if (index >= kNumberLimit) Fail(f, i, "argument index too large");
    }
    while (i < size && f[i] == ' ') ++i;

    int width = 0;
    bool leftAligned = false;
    if (i < size && f[i] == ',') {
      ++i;
      while (i < size && f[i] == ' ') ++i;
      if (i < size && f[i] == '-') {
        leftAligned = true;
        ++i;
      }
      requireMore();
      if (!IsDigit(f[i])) Fail(f, i, "expected alignment digits");
      for (; i < size && IsDigit(f[i]); ++i) {
        width = width * 10 + (f[i] - '0');
        if (width >= kNumberLimit) Fail(f, i, "alignment too large");
      }
      while (i < size && f[i] == ' ') ++i;
    }

    requireMore();
    std::string_view formatPart;
    size_t formatStart = i;
    if (f[i] == ':') {
      formatStart = ++i;
      // The first '}' ends the part, even inside quotes, so a custom pattern here cannot contain a
      // literal brace.
      for (; i < size && f[i] != '}'; ++i)
        if (f[i] == '{') Fail(f, i, "'{' inside a format part");
      requireMore();
      formatPart = f.substr(formatStart, i - formatStart);
    } else if (f[i] != '}') {
      Fail(f, i, "expected ',', ':' or '}'");
    }
    ++i;  // the closing brace

    // Checked after the whole placeholder has been parsed, so a syntax error in it is reported
    // first.
    if (static_cast<size_t>(index) >= args.size())
      Fail(f, open + 1,
           "argument index " + std::to_string(index) + " is out of range (" +
               std::to_string(args.size()) + (args.size() == 1 ? " argument)" : " arguments)"));

    // Written to its own string because right alignment needs the length before anything is added
    // to `out`.
    std::string text;
    try {
      AppendValue(text, args[index], formatPart, c);
    } catch (const SpecError& e) {
      Fail(f, formatStart, e.message);
    }
    const size_t length = Utf16Length(text);
    // Compared before subtracting, since the unsigned difference would wrap for a text longer than
    // the width. Such a text is not cut.
    const size_t padding = static_cast<size_t>(width) > length ? width - length : 0;
    if (!leftAligned) out.append(padding, ' ');
    out += text;
    if (leftAligned) out.append(padding, ' ');
  }
  return out;
}

std::string Format(std::string_view format, std::span<const FormatArg> args) {
  return Format(CurrentCulture(), format, args);
}

std::string FormatValue(const FormatArg& value, std::string_view format, const Culture& culture) {
  std::string out;
  try {
    AppendValue(out, value, format, culture);
  } catch (const SpecError& e) {
    // There is no surrounding format string here, so the message goes out without a position.
    throw FormatError(e.message);
  }
  return out;
}

std::string FormatValue(const FormatArg& value, std::string_view format) {
  return FormatValue(value, format, CurrentCulture());
}

std::string FormatFloat(float value, const Culture& culture) {
  // The argument stays a Float, so the shortest digits are sought for float precision and 0.1f is
  // "0.1".
  return FormatValue(value, {}, culture);
}
std::string FormatFloat(float value) {
  return FormatFloat(value, CurrentCulture());
}
std::string FormatDouble(double value, const Culture& culture) {
  return FormatValue(value, {}, culture);
}
std::string FormatDouble(double value) {
  return FormatDouble(value, CurrentCulture());
}

namespace {
std::string DisplayText(double value, int significant, const Culture& c) {
  if (std::isnan(value)) return c.nanSymbol;
  if (std::isinf(value)) return value > 0 ? c.positiveInfinitySymbol : c.negativeInfinitySymbol;
  Digits n = ExactDigits(value);
  // Limits the digits even when more are needed to read the value back: the float 16777216 shows
  // as "1.677722E+07", whereas FormatFloat writes it in full.
  RoundTo(n, significant);
  std::string out;
  // False for negative zero, which therefore shows as "0". At least one digit is kept, so other
  // values cannot round to zero and the sign can be settled here.
  if (value < 0) out += c.negativeSign;
  AppendGeneral(out, n, significant, 'E', c);
  return out;
}
}  // namespace

std::string ToDisplayText(float value, const Culture& culture) {
  // Widening to double is exact, so the rounding to 7 digits starts from the float's true value.
  return DisplayText(value, 7, culture);
}
std::string ToDisplayText(float value) {
  return ToDisplayText(value, CurrentCulture());
}
std::string ToDisplayText(double value, const Culture& culture) {
  return DisplayText(value, 15, culture);
}
std::string ToDisplayText(double value) {
  return ToDisplayText(value, CurrentCulture());
}

}  // namespace engine

// Text helpers: parsing numbers and dates in the current culture, small
// text transformations. Stateless; failures named below throw with a fixed
// message, nothing is logged.
//
// Parsing follows framework/utility/number_parsing.h: integers allow white
// space and a sign around decimal digits (" 42 " is 42, "1,000" is not an
// int); floats and doubles also allow group separators, a decimal point and
// an exponent. A float or double text beyond the type's range does not parse.
//
// Texts are UTF-8; an ill-formed sequence is read as U+FFFD (see platform/core/utf8.h).
// Enumeration parsing (TryParse<T>, EnumParse<T>) is in enum_extensions.h.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "framework/utility/date_time.h"

namespace MIRN::Systems::Utility::StringExtensions {

// True when the text is missing (a null pointer, an empty optional) or empty.
bool EmptyOrNull(const char* text);
bool EmptyOrNull(const std::string& text);
bool EmptyOrNull(std::string_view text);
bool EmptyOrNull(const std::optional<std::string>& text);

std::optional<int> TryIntParse(std::string_view valueToParse);
std::optional<int64_t> TryLongParse(std::string_view valueToParse);
std::optional<float> TryFloatParse(std::string_view valueToParse);
std::optional<double> TryDoubleParse(std::string_view valueToParse);
// See date_time.h for the accepted forms.
std::optional<DateTime> TryDateTimeParse(std::string_view valueToParse);

// False, and returnValue 0, when the text does not parse.
bool TryParse(std::string_view valueToParse, double& returnValue);
bool TryParse(std::string_view valueToParse, float& returnValue);
bool TryParse(std::string_view valueToParse, int& returnValue);

// The parsed value, or 0 when the text does not parse.
int IntParse(std::string_view val);
float FloatParse(std::string_view val);
double DoubleParse(std::string_view val);

// The text read as an int, else as a float, else as a double, widened to
// double and returned as T. The first that parses wins, so "0.1" is read at
// float precision (0.10000000149011612). Throws std::invalid_argument when
// none parses.
template <class T>
requires std::is_constructible_v<T, double> T NumberParse(std::string_view valueToParse) {
  double number;
  if (auto i = TryIntParse(valueToParse))
    number = *i;
  else if (auto f = TryFloatParse(valueToParse))
    number = *f;
  else if (auto d = TryDoubleParse(valueToParse))
    number = *d;
  else
    throw std::invalid_argument("The passed in string: [" + std::string(valueToParse) +
                                "] is not an int, float, or even double and you are trying to "
                                "parse it. Use TryParse instead.");
  return T(number);
}

// The pieces between single blanks (U+0020) in reverse order, joined by
// single blanks: empty pieces are kept, so no blank is lost ("a  b" gives
// "b  a", " a" gives "a "). Tabs and line breaks are not separators.
std::string ReversedWords(std::string_view str);

// The text with its first UTF-16 unit in upper case (invariant simple case
// mapping), the rest byte for byte unchanged. The first UTF-16 unit is the
// first code point when it lies in the Basic Multilingual Plane (a UTF-8
// sequence of 1 to 3 bytes); a first code point above U+FFFF (4 bytes) is
// two units whose first is a high surrogate, which has no case, so such a
// text is returned unchanged. A BMP letter whose upper case lies outside the
// BMP is kept. An ill-formed first sequence becomes U+FFFD.
// Throws std::invalid_argument("There is no first letter") for a null or
// empty text.
std::string FirstLetterToUpperCase(std::string_view s);
std::string FirstLetterToUpperCase(const char* s);

// The text without non-spacing marks: decomposed to normalisation form D,
// every code point of general category Mn dropped (spacing and enclosing
// marks stay), recomposed to form C. "Crème brûlée" gives "Creme brulee";
// letters with no decomposition such as "ø" and "ß" stay. Marks above U+FFFF
// are dropped too. The result is well-formed UTF-8.
std::string RemoveDiacritics(std::string_view text);

}  // namespace MIRN::Systems::Utility::StringExtensions

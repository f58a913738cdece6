// Conversions between convertible values: bool, the integer types, float,
// double, characters (char32_t code points), text (std::string, string_view,
// C strings) and DateTime (a plain char is a UTF-8 byte, not a character:
// use char32_t). To<T> throws on failure; the other forms turn any
// failure into a default or a given value.
//
// Rules:
//   number -> integer   range-checked; a float or double goes to the nearest
//                       integer, a half to the even neighbour
//   number -> float     plain conversion (a double beyond float becomes infinity)
//   bool <-> number     true is 1, false 0; a number is true when non-zero
//   text -> number      parsed in the current culture (number_parsing.h)
//   text -> bool        "True" / "False" in any letter case, blanks around allowed
//   text -> character   exactly one code point
//   text -> DateTime    the forms of date_time.h
//   value -> text       bool "True"/"False"; numbers as Format's default text
//                       (shortest round-trip for float and double); a DateTime
//                       as "MM/dd/yyyy HH:mm:ss"; a character as UTF-8
//   character <-> integer  its code point, range-checked
// A conversion with no rule (bool to character, float to character, DateTime
// to a number, ...) throws std::invalid_argument ("Invalid cast from ...");
// unparseable text throws std::invalid_argument; a value out of range throws
// std::overflow_error.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "framework/utility/date_time.h"
#include "framework/utility/number_parsing.h"
#include "platform/core/composite_format.h"
#include "platform/core/culture.h"
#include "platform/core/utf8.h"

namespace MIRN::Systems::Utility::IConvertibleExtensions {

namespace detail {

template <class T>
concept Integer = std::integral<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                  !std::is_same_v<T, char32_t> && !std::is_same_v<T, char16_t> &&
                  !std::is_same_v<T, wchar_t> && !std::is_same_v<T, char8_t>;
template <class T>
concept Floating = std::is_same_v<T, float> || std::is_same_v<T, double>;
template <class T>
concept Text = std::is_convertible_v<const T&, std::string_view>;

template <class T>
std::string TypeName() {
  if constexpr (std::is_same_v<T, bool>)
    return "bool";
  else if constexpr (std::is_same_v<T, char32_t>)
    return "character";
  else if constexpr (std::is_same_v<T, float>)
    return "float";
  else if constexpr (std::is_same_v<T, double>)
    return "double";
  else if constexpr (std::is_same_v<T, DateTime>)
    return "DateTime";
  else if constexpr (Text<T>)
    return "text";
  else if constexpr (Integer<T>)
    return std::string(std::is_signed_v<T> ? "" : "unsigned ") + std::to_string(sizeof(T) * 8) +
           "-bit integer";
  else
    return "value";
}

template <class T, class From>
[[noreturn]] void InvalidCast() {
  throw std::invalid_argument("Invalid cast from " + TypeName<From>() + " to " + TypeName<T>());
}

template <class T>
[[noreturn]] void Overflow(const std::string& value) {
  throw std::overflow_error("Value " + value + " does not fit in a " + TypeName<T>());
}

template <class T>
[[noreturn]] void BadText(std::string_view text) {
  throw std::invalid_argument("The text \"" + std::string(text) + "\" is not a " + TypeName<T>());
}

// An integer value into integer type T, range-checked.
template <Integer T, class V>
T FitInteger(V value) {
  if (!std::in_range<T>(value)) Overflow<T>(std::to_string(value));
  return static_cast<T>(value);
}

// The nearest whole number, a half to the even one; NaN and infinities pass.
inline double RoundHalfToEven(double value) {
  if (!std::isfinite(value)) return value;
  double whole = std::trunc(value);
  const double fraction = value - whole;  // exact
  const bool odd = std::fmod(whole, 2.0) != 0;
  if (fraction > 0.5 || (fraction == 0.5 && odd)) whole += 1;
  if (fraction < -0.5 || (fraction == -0.5 && odd)) whole -= 1;
  return whole;
}

template <class T>
T FromText(std::string_view text) {
  const engine::Culture& culture = engine::CurrentCulture();
  using NumberParsing::Status;
  if constexpr (std::is_same_v<T, std::string>) {
    return std::string(text);
  } else if constexpr (std::is_same_v<T, bool>) {
    while (!text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r')))
      text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || (text.back() >= '\t' && text.back() <= '\r')))
      text.remove_suffix(1);
    auto is = [&](std::string_view word) {
      if (text.size() != word.size()) return false;
      for (size_t i = 0; i < word.size(); ++i)
        if ((text[i] | 0x20) != word[i]) return false;
      return true;
    };
    if (is("true")) return true;
    if (is("false")) return false;
    BadText<T>(text);
  } else if constexpr (std::is_same_v<T, char32_t>) {
    if (text.empty() || engine::DecodeUtf8At(text, 0).length != text.size()) BadText<T>(text);
    return engine::DecodeUtf8At(text, 0).codePoint;
  } else if constexpr (std::is_same_v<T, DateTime>) {
    if (auto parsed = ParseDateTime(text)) return *parsed;
    BadText<T>(text);
  } else if constexpr (Floating<T>) {
    T value{};
    Status status;
    if constexpr (std::is_same_v<T, float>)
      status = NumberParsing::ParseFloat(text, culture, value);
    else
      status = NumberParsing::ParseDouble(text, culture, value);
    if (status == Status::Overflow) Overflow<T>(std::string(text));
    if (status != Status::Ok) BadText<T>(text);
    return value;
  } else if constexpr (Integer<T>) {
    Status status;
    T result{};
    if constexpr (std::is_signed_v<T>) {
      int64_t value = 0;
      status = NumberParsing::ParseSigned(text, culture, std::numeric_limits<T>::min(),
                                          std::numeric_limits<T>::max(), value);
      result = static_cast<T>(value);
    } else {
      uint64_t value = 0;
      status = NumberParsing::ParseUnsigned(text, culture, std::numeric_limits<T>::max(), value);
      result = static_cast<T>(value);
    }
    if (status == Status::Overflow) Overflow<T>(std::string(text));
    if (status != Status::Ok) BadText<T>(text);
    return result;
  } else {
    static_assert(sizeof(T) == 0, "no conversion from text to this type");
  }
}

template <class From>
std::string ToText(const From& value) {
  if constexpr (Text<From>)
    return std::string(std::string_view(value));
  else if constexpr (std::is_same_v<From, bool>)
    return value ? "True" : "False";
  else if constexpr (std::is_same_v<From, char32_t>) {
    std::string out;
    engine::AppendUtf8(out, value);
    return out;
  } else if constexpr (std::is_same_v<From, DateTime>)
    return value.ToString();
  else if constexpr (Integer<From> || Floating<From>)
    return engine::FormatValue(value);
  else
    static_assert(sizeof(From) == 0, "no conversion from this type to text");
}

template <class T, class From>
T Convert(const From& value) {
  static_assert(!std::is_same_v<T, char> && !std::is_same_v<From, char>,
                "a char is a UTF-8 byte: use char32_t for characters, int8_t for numbers");
  if constexpr (std::is_same_v<T, From> && !Text<From>) {
    return value;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return ToText(value);
  } else if constexpr (Text<From>) {
    return FromText<T>(std::string_view(value));
  } else if constexpr (std::is_same_v<T, bool>) {
    if constexpr (Integer<From> || Floating<From>)
      return value != 0;
    else
      InvalidCast<T, From>();
  } else if constexpr (Integer<T>) {
    if constexpr (std::is_same_v<From, bool>)
      return value ? 1 : 0;
    else if constexpr (Integer<From>)
      return FitInteger<T>(value);
    else if constexpr (std::is_same_v<From, char32_t>)
      return FitInteger<T>(uint32_t{value});
    else if constexpr (Floating<From>) {
      const double rounded = RoundHalfToEven(value);
      // (double)max + 1 is exact or rounds up to the next power of two, so
      // this admits exactly the values T holds; NaN fails both tests.
      if (!(rounded >= static_cast<double>(std::numeric_limits<T>::min()) &&
            rounded < static_cast<double>(std::numeric_limits<T>::max()) + 1.0))
        Overflow<T>(engine::FormatValue(value));
      return static_cast<T>(rounded);
    } else
      InvalidCast<T, From>();
  } else if constexpr (Floating<T>) {
    if constexpr (std::is_same_v<From, bool>)
      return value ? T(1) : T(0);
    else if constexpr (Integer<From> || Floating<From>)
      return static_cast<T>(value);
    else
      InvalidCast<T, From>();
  } else if constexpr (std::is_same_v<T, char32_t>) {
    if constexpr (Integer<From>) {
      if (!std::in_range<uint32_t>(value) || static_cast<uint32_t>(value) > 0x10FFFF)
        Overflow<T>(std::to_string(value));
      return static_cast<char32_t>(value);
    } else
      InvalidCast<T, From>();
  } else if constexpr (std::is_same_v<T, DateTime>) {
    InvalidCast<T, From>();
  } else {
    static_assert(sizeof(T) == 0, "no conversion to this type");
  }
}

}  // namespace detail

// `obj` converted to T by the rules above; throws on failure.
template <class T, class From>
T To(const From& obj) {
  return detail::Convert<T>(obj);
}

// As To<T>, or T's default value on failure.
template <class T, class From>
T ToOrDefault(const From& obj) {
  try {
    return detail::Convert<T>(obj);
  } catch (const std::invalid_argument&) {
  } catch (const std::overflow_error&) {
  }
  return T{};
}

// True and the converted value; false and T's default on failure.
template <class T, class From>
bool ToOrDefault(const From& obj, T& newObj) {
  try {
    newObj = detail::Convert<T>(obj);
    return true;
  } catch (const std::invalid_argument&) {
  } catch (const std::overflow_error&) {
  }
  newObj = T{};
  return false;
}

// True and the converted value; false and `other` on failure.
template <class T, class From>
bool ToOrOther(const From& obj, T& newObj, T other) {
  try {
    newObj = detail::Convert<T>(obj);
    return true;
  } catch (const std::invalid_argument&) {
  } catch (const std::overflow_error&) {
  }
  newObj = std::move(other);
  return false;
}

// The same as ToOrDefault: the converted value, or T's default on failure.
template <class T, class From>
T ToOrNull(const From& obj) {
  return ToOrDefault<T>(obj);
}

template <class T, class From>
bool ToOrNull(const From& obj, T& newObj) {
  return ToOrDefault(obj, newObj);
}

}  // namespace MIRN::Systems::Utility::IConvertibleExtensions

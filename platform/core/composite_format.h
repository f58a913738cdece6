// Composite formatting: "{index[,alignment][:format]}" placeholders filled
// from a list of arguments, the way the game's texts and log lines are written
// ("Speed {0:0.0} m/s", "{0,-8}|"). "{{" and "}}" are literal braces. A
// malformed format (a lone "}", an unclosed or empty placeholder, a bad or
// out-of-range index, braces inside a format part, an invalid numeric format)
// throws FormatError naming the byte position; nothing is read outside the input.
//
// Alignment: the text is padded with blanks to at least |alignment| UTF-16
// units (a code point above U+FFFF counts two), right-aligned when positive,
// left-aligned when negative. Texts, characters and bools ignore the format
// part; bools are written "True" / "False". Numbers take:
//   standard formats, a letter with an optional precision 0..999:
//     D  integers only: decimal digits, precision = minimum digits ("0042")
//     X  integers only: hexadecimal of the two's complement (x for lower case)
//     F  fixed point, precision = decimals (default 2)
//     N  as F with group separators ("1,234.50")
//     E  scientific, precision = decimals (default 6), exponent of at least
//        three digits ("1.234560E+003"; e for lower case)
//     G  general: precision = significant digits; the shorter of fixed and
//        scientific ("E+XX", at least two exponent digits). Scientific is used
//        when the decimal exponent is >= the precision or < -4.
//     P  percent: the value times 100 as N, then " %" ("12.35 %")
//     R  floating point only: the same as G without precision
//   the default (no format, G or R) of a float or double is the shortest text
//   that reads back as the same value; scientific from exponent 15 (double),
//   7 (float) or the digit count, whichever is larger, and below -4
//   (1E+15, 1E+07, 1E-05), and a negative zero keeps its sign ("-0");
//   custom patterns: 0 (digit or zero), # (digit if any), . (decimal point),
//     , (grouping between digit placeholders; commas right before the decimal
//     point divide by 1000 each), % (times 100), ‰ (times 1000), E0 E+0 E-0
//     (scientific), 'text' "text" and \c (literals), up to three sections
//     "positive;negative;zero". A double is first taken to 15 significant
//     digits, a float to 7.
// Rounding is exact: the decimal value of the binary number rounded half away
// from zero (2.5 "F0" is "3"; 1.005 "F2" is "1.00" since 1.005 is stored as
// 1.00499...). A result that rounds to zero has no minus sign. NaN and the
// infinities are written as the culture's symbols whatever the format.
// The culture's symbols replace ".", ",", "-", "+" and "%" in the output.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/culture.h"

namespace engine {

class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

template <class T>
concept CharacterType = std::is_same_v<T, char> || std::is_same_v<T, char8_t> ||
    std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t> || std::is_same_v<T, wchar_t>;

template <class T>
concept IntegerArgType = std::integral<T> && !std::is_same_v<T, bool> && !CharacterType<T>;

// A type that writes itself through a free ToString(const T&) found by
// argument-dependent lookup (math types and the like).
template <class T>
concept HasToStringText = !std::is_arithmetic_v<T> && requires(const T& v) {
  { ToString(v) } -> std::convertible_to<std::string>;
};

// One argument of a composite format. Texts passed as views, C strings or
// lvalue strings are referenced, not copied: the argument must outlive the
// Format call (it always does in Format(fmt, args...)). Temporaries of
// std::string and ToString results are owned.
class FormatArg {
 public:
  enum class Kind { Bool, Signed, Unsigned, Float, Double, Text };

  FormatArg(bool value) : kind_(Kind::Bool), unsigned_(value) {}
  template <IntegerArgType T>
  FormatArg(T value) : byteWidth_(sizeof(T)) {
    if constexpr (std::is_signed_v<T>) {
      kind_ = Kind::Signed;
      signed_ = value;
    } else {
      kind_ = Kind::Unsigned;
      unsigned_ = value;
    }
  }
  FormatArg(char c) : FormatArg(std::string(1, c)) {}
  FormatArg(char32_t c);  // written as UTF-8; a non-character code point as U+FFFD
  FormatArg(float value) : kind_(Kind::Float), double_(value) {}
  FormatArg(double value) : kind_(Kind::Double), double_(value) {}
  FormatArg(const char* text) : kind_(Kind::Text), text_(text ? text : "") {}
  FormatArg(char* text) : FormatArg(static_cast<const char*>(text)) {}
  FormatArg(std::nullptr_t) : kind_(Kind::Text) {}
  template <class T>
  FormatArg(T*) = delete;  // would otherwise turn into a bool
  FormatArg(std::string_view text) : kind_(Kind::Text), text_(text) {}
  FormatArg(const std::string& text) : kind_(Kind::Text), text_(text) {}
  FormatArg(std::string&& text)
      : kind_(Kind::Text), ownsText_(true), owned_(std::move(text)), text_(owned_) {}
  template <HasToStringText T>
  FormatArg(const T& value) : FormatArg(std::string(ToString(value))) {}

  FormatArg(const FormatArg& other) { *this = other; }
  FormatArg& operator=(const FormatArg& other);

  Kind kind() const { return kind_; }
  bool isInteger() const { return kind_ == Kind::Signed || kind_ == Kind::Unsigned; }
  bool isFloatingPoint() const { return kind_ == Kind::Float || kind_ == Kind::Double; }
  bool boolValue() const { return unsigned_ != 0; }
  int64_t signedValue() const { return signed_; }
  uint64_t unsignedValue() const { return unsigned_; }
  double doubleValue() const { return double_; }  // a Float widened exactly
  std::string_view text() const { return text_; }
  int byteWidth() const { return byteWidth_; }  // of an integer type, for X

 private:
  Kind kind_ = Kind::Text;
  int byteWidth_ = 8;
  bool ownsText_ = false;
  int64_t signed_ = 0;
  uint64_t unsigned_ = 0;
  double double_ = 0;
  std::string owned_;
  std::string_view text_;
};

std::string Format(std::string_view format, std::span<const FormatArg> args);
std::string Format(const Culture& culture, std::string_view format,
                   std::span<const FormatArg> args);

// A value that a format argument can be made from.
template <class T>
concept FormatArgument = std::is_constructible_v<FormatArg, const T&>;

template <FormatArgument... Args>
std::string Format(std::string_view format, const Args&... args) {
  const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
  return Format(format, std::span<const FormatArg>(list));
}

template <FormatArgument... Args>
std::string Format(const Culture& culture, std::string_view format, const Args&... args) {
  const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
  return Format(culture, format, std::span<const FormatArg>(list));
}

// One value with a format part ("N2", "0.00", "" for the default), as inside
// a placeholder. Throws FormatError for an invalid numeric format.
std::string FormatValue(const FormatArg& value, std::string_view format, const Culture& culture);
std::string FormatValue(const FormatArg& value, std::string_view format = {});

// The default text of a float / double: the shortest text that reads back
// as the same value ("0.1", "1E+07", "3.1415927", "-0"), culture symbols.
std::string FormatFloat(float value);
std::string FormatFloat(float value, const Culture& culture);
std::string FormatDouble(double value);
std::string FormatDouble(double value, const Culture& culture);

// The text a value display shows: general format with at most 7 significant
// digits for a float (15 for a double), rounded half away from zero, trailing
// zeros dropped; scientific ("1E+07") when the decimal exponent is >= 7 (15)
// or < -4; negative zero is written "0". Examples: 0.1, 1.5, 3.141593, 1E+07.
std::string ToDisplayText(float value);
std::string ToDisplayText(float value, const Culture& culture);
std::string ToDisplayText(double value);
std::string ToDisplayText(double value, const Culture& culture);

}  // namespace engine

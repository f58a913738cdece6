// Floating-point std::to_chars and std::from_chars for the web build's
// standard library, which lacks them (see the <charconv> wrapper beside
// this file). The same text as the standard's overloads: checked natively
// against GCC's library by tests/apps/web.
#pragma once

#include <utility>

namespace web_compat {

enum class Format { Shortest, Scientific, Fixed, General };

template <class ChartsFormat>
constexpr Format FormatOf(ChartsFormat format) {
  switch (static_cast<int>(format)) {
    case 1:
      return Format::Scientific;
    case 2:
      return Format::Fixed;
    default:
      return Format::General;
  }
}

// Writes `value` into [first, last): the shortest text (Shortest: fixed or
// scientific, whichever is shorter; Scientific, Fixed, General: in that
// notation) when precision < 0, else with that many digits (printf's).
// Returns the end of the text, and false when it does not fit.
std::pair<char*, bool> ToChars(char* first, char* last, double value, Format format, int precision);
std::pair<char*, bool> ToChars(char* first, char* last, float value, Format format, int precision);
// Reads a number as std::from_chars(chars_format::general) does. Status 0:
// read; 1: no number there (value unchanged); 2: out of range (value unchanged).
std::pair<const char*, int> FromChars(const char* first, const char* last, double& value);
std::pair<const char*, int> FromChars(const char* first, const char* last, float& value);

}  // namespace web_compat

// The escapes of JSON strings, in one place for the readers (content files,
// save files) and the writer: the one-letter escapes both ways, and the \u
// form with its surrogate pairs. What a reader refuses beyond these (a NUL,
// bytes beyond ASCII, raw control characters) stays the reader's rule.
#pragma once

#include <cstddef>
#include <string_view>

namespace engine::json {

// The character that a backslash and `letter` stand for ('n' gives '\n',
// '"' gives '"', '/' gives '/'), or 0 for 'u' and for a letter that is no
// escape.
char UnescapedLetter(char letter);

// The letter that `c` is written with after a backslash ('\n' gives 'n',
// '"' gives '"'), or 0 when it has none; '/' is written as it is.
char EscapeLetter(char c);

// The hex part of a \u escape: the four digits at the start of `hex` (the
// text just after "\u"), and, when they are a high surrogate, a "\u" and the
// low half right after them.
struct UnicodeEscape {
  enum class Result { Ok, BadDigit, LoneLowSurrogate, LoneHighSurrogate };
  Result result;
  char32_t codePoint;  // when Ok
  std::size_t length;  // bytes of `hex` read: to the bad digit (or the end) when BadDigit
};
UnicodeEscape DecodeUnicodeEscape(std::string_view hex);

}  // namespace engine::json

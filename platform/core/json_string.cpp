#include "platform/core/json_string.h"

namespace engine::json {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four hex digits at `at`; false with `at` on the first byte that is not one.
bool Hex4(std::string_view text, std::size_t& at, char32_t& value) {
  value = 0;
  for (int k = 0; k < 4; ++k, ++at) {
    const int digit = at < text.size() ? HexValue(text[at]) : -1;
    if (digit < 0) return false;
    // "00e9" gives 0, 0, 14, then 14 * 16 + 9 = 233.
    value = value * 16 + static_cast<char32_t>(digit);
  }
  return true;
}

}  // namespace

char UnescapedLetter(char letter) {
  switch (letter) {
    case '"':
    case '\\':
    case '/':
      return letter;
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return 0;
  }
}

char EscapeLetter(char c) {
  switch (c) {
    case '"':
    case '\\':
      return c;
    case '\b':
      return 'b';
    case '\f':
      return 'f';
    case '\n':
      return 'n';
    case '\r':
      return 'r';
    case '\t':
      return 't';
    default:
      return 0;
  }
}

UnicodeEscape DecodeUnicodeEscape(std::string_view hex) {
  using Result = UnicodeEscape::Result;
  std::size_t at = 0;
  char32_t code = 0;
  if (!Hex4(hex, at, code)) return {Result::BadDigit, 0, at};
  if (code >= 0xDC00 && code <= 0xDFFF) return {Result::LoneLowSurrogate, 0, at};
  if (code < 0xD800 || code > 0xDBFF) return {Result::Ok, code, at};
  // Hex4 has read four characters, so `at` is within the text and substr cannot throw; a short
  // rest simply compares unequal.
  if (hex.substr(at, 2) != "\\u") return {Result::LoneHighSurrogate, 0, at};
  at += 2;
  char32_t low = 0;
  if (!Hex4(hex, at, low)) return {Result::BadDigit, 0, at};
  if (low < 0xDC00 || low > 0xDFFF) return {Result::LoneHighSurrogate, 0, at};
  // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
  return {Result::Ok, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00), at};
}

}  // namespace engine::json

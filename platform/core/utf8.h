// UTF-8 and UTF-16 conversions for texts held as UTF-8 in std::string. Decoding never fails:
// each maximal subpart of an ill-formed sequence becomes one U+FFFD (the Unicode/WHATWG
// practice), and so do lone surrogates in UTF-16 input and code points that are surrogates or
// beyond U+10FFFF. ForEachUtf16Unit walks a text as UTF-16 code units without allocating, for
// writers that escape by code unit (\uXXXX).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

struct Utf8Decoded {
  char32_t codePoint;
  std::size_t length;  // bytes consumed, at least 1
};

// Decodes the sequence starting at `offset`, which must be inside `text`.
Utf8Decoded DecodeUtf8At(std::string_view text, std::size_t offset);

std::u32string DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t codePoint);
std::string EncodeUtf8(std::u32string_view codePoints);

// The text with every ill-formed sequence replaced by U+FFFD; valid text comes back unchanged.
std::string ToValidUtf8(std::string_view text);

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view units);

// Calls `onUnit(char16_t)` for each UTF-16 code unit of the decoded text, in order.
template <typename OnUnit>
void ForEachUtf16Unit(std::string_view text, OnUnit&& onUnit) {
  std::size_t offset = 0;
  while (offset < text.size()) {
    const auto byte = static_cast<unsigned char>(text[offset]);
    if (byte < 0x80) {
      onUnit(static_cast<char16_t>(byte));
      ++offset;
      continue;
    }
    const Utf8Decoded decoded = DecodeUtf8At(text, offset);
    offset += decoded.length;
    if (decoded.codePoint < 0x10000) {
      onUnit(static_cast<char16_t>(decoded.codePoint));
    } else {
      const char32_t above = decoded.codePoint - 0x10000;
      onUnit(static_cast<char16_t>(0xD800 + (above >> 10)));
      onUnit(static_cast<char16_t>(0xDC00 + (above & 0x3FF)));
    }
  }
}

}  // namespace engine

// UTF-8 decoding and encoding for the text helpers. Decoding never fails and
// never reads past the input: an ill-formed sequence becomes U+FFFD, one
// replacement per maximal ill-formed subpart (a truncated sequence is one
// U+FFFD, a stray continuation byte is one U+FFFD each), as Unicode
// recommends. Surrogate code points and values above U+10FFFF are ill-formed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace MIRN::Systems::Utility::Utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

struct Decoded {
  char32_t codePoint;
  size_t length;  // bytes consumed, at least 1
};

// The code point starting at `position` (which must be < text.size()).
Decoded DecodeAt(std::string_view text, size_t position);

std::u32string Decode(std::string_view text);
// Appends `codePoint` as UTF-8; a surrogate or a value above U+10FFFF as U+FFFD.
void Append(std::string& out, char32_t codePoint);
std::string Encode(std::u32string_view codePoints);

}  // namespace MIRN::Systems::Utility::Utf8

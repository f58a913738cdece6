/*
 * Converts UTF-8 bytes to code points and back. Decode walks the text by repeated DecodeAt calls,
 * moving on by the length each one reports, and Encode hands each code point to Append. Nothing is
 * kept between calls, and bad input in either direction turns into kReplacement instead of an
 * error.
 */
#include "framework/utility/utf8.h"

namespace MIRN::Systems::Utility::Utf8 {

Decoded DecodeAt(std::string_view text, size_t position) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(position);
  if (lead < 0x80) return {lead, 1};

  // Sequence length and the allowed range of the second byte, which rules
  // out overlong forms, surrogates and values above U+10FFFF.
  size_t length;
  unsigned char low = 0x80, high = 0xBF;
  char32_t value;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {kReplacement, 1};
  }

  for (size_t k = 1; k < length; ++k) {
    const size_t i = position + k;
    // The k bytes before this one are consumed, the missing or unfit one is not, so the next call
    // starts on it: E2 82 41 gives U+FFFD with length 2, then 'A'.
    if (i >= text.size()) return {kReplacement, k};
    const unsigned char b = byte(i);
    if (b < low || b > high) return {kReplacement, k};
    value = (value << 6) | (b & 0x3F);
    // The narrowed range applies to the second byte only.
    low = 0x80;
    high = 0xBF;
  }
  return {value, length};
}

std::u32string Decode(std::string_view text) {
  std::u32string out;
  // Each code point uses at least one byte, so the byte count is an upper bound.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const Decoded d = DecodeAt(text, i);
    out += d.codePoint;
    i += d.length;
  }
  return out;
}

void Append(std::string& out, char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+20AC, for example, becomes E2 82 AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Encode(std::u32string_view codePoints) {
  std::string out;
  out.reserve(codePoints.size());
  for (char32_t c : codePoints) Append(out, c);
  return out;
}

}  // namespace MIRN::Systems::Utility::Utf8

/*
 * Turns UTF-8 into code points and back, with DecodeUtf8At as the one place that judges whether
 * bytes are well formed. The loops over UTF-8 here step by the length it returns, which is at
 * least 1, so they end on any input. AppendUtf8 is the matching encoder for a single code point,
 * and it replaces values that UTF-8 cannot carry, so what it adds is well formed.
 */
#include "platform/core/utf8.h"

namespace engine {
namespace {

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}
bool IsSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

}  // namespace

// Reads the lead byte with no bounds check, so offset must be below text.size(). The low bits of
// the lead start the code point and each further byte adds six more: E2 82 AC goes 0x2, 0x82,
// 0x20AC.
Utf8Decoded DecodeUtf8At(std::string_view text, std::size_t offset) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + offset;
  const std::size_t available = text.size() - offset;
  const unsigned char lead = bytes[0];
  if (lead < 0x80) return {lead, 1};

  // Length and the allowed range of the second byte, which excludes overlong forms,
  // surrogates and code points beyond U+10FFFF (the table of well-formed sequences).
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;
  char32_t codePoint;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    // E0 80 would spell a value that a shorter form holds, and ED A0 would start a surrogate, so
    // both fail at the second byte.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {kReplacementCharacter, 1};
  }

  // A maximal subpart (a valid start cut short) is replaced as one unit.
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= available) return {kReplacementCharacter, i};
    const unsigned char byte = bytes[i];
    const bool allowed = i == 1 ? (byte >= low && byte <= high) : IsContinuation(byte);
    // The rejected byte is not consumed, so the caller reads it next as a lead: E2 41 gives U+FFFD
    // and then 'A'.
    if (!allowed) return {kReplacementCharacter, i};
    codePoint = (codePoint << 6) | (byte & 0x3F);
  }
  return {codePoint, length};
}

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string codePoints;
  // A code point takes at least one byte, so the byte count is always enough room.
  codePoints.reserve(text.size());
  for (std::size_t offset = 0; offset < text.size();) {
    const Utf8Decoded decoded = DecodeUtf8At(text, offset);
    codePoints += decoded.codePoint;
    offset += decoded.length;
  }
  return codePoints;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (IsSurrogate(c) || c > 0x10FFFF) c = kReplacementCharacter;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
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

std::string EncodeUtf8(std::u32string_view codePoints) {
  std::string text;
  text.reserve(codePoints.size());
  for (const char32_t c : codePoints) AppendUtf8(text, c);
  return text;
}

std::string ToValidUtf8(std::string_view text) {
  std::string valid;
  // Only a first guess: a single bad byte grows into the three bytes of U+FFFD.
  valid.reserve(text.size());
  for (std::size_t offset = 0; offset < text.size();) {
    const Utf8Decoded decoded = DecodeUtf8At(text, offset);
    const std::string_view sequence = text.substr(offset, decoded.length);
    // U+FFFD also stands for an ill-formed subpart; a real one is exactly EF BF BD.
    if (decoded.codePoint == kReplacementCharacter && sequence != "\xEF\xBF\xBD") {
      AppendUtf8(valid, kReplacementCharacter);
    } else {
      valid.append(sequence);
    }
    offset += decoded.length;
  }
  return valid;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  ForEachUtf16Unit(text, [&units](char16_t unit) { units += unit; });
  return units;
}

std::string Utf16ToUtf8(std::u16string_view units) {
  std::string text;
  text.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      const char32_t c = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      AppendUtf8(text, c);
      // Skips the low half, which would otherwise be read again as a lone surrogate.
      ++i;
    } else {
      AppendUtf8(text, unit);  // a lone surrogate becomes U+FFFD
    }
  }
  return text;
}

}  // namespace engine

/*
 * Turns hexadecimal colour texts into float colours and back, and wraps text in colour mark-up.
 * Parsing runs through UTF-16 units: the text is converted, stripped of its number signs and
 * length-checked, then each two-unit group becomes one component. Error messages convert the units
 * back to UTF-8. Writing goes the other way through AsByte, which clamps and truncates each
 * component. Nothing is kept between calls.
 */
#include "framework/utility/color_extensions.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "platform/core/composite_format.h"
#include "platform/core/utf8.h"

namespace MIRN::Systems::Utility {
namespace {

// The text as UTF-16 units, so lengths and group positions count the way the
// colour text's rules do.
std::u16string ToUnits(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  for (char32_t c : engine::DecodeUtf8(text)) {
    // Code points above U+FFFF become a surrogate pair and count as two units: U+1F600 leaves
    // 0xF600 after the subtraction, giving D83D and DE00.
    if (c > 0xFFFF) {
      c -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(c));
    }
  }
  return units;
}

// Units back to UTF-8 for messages, at most `limit` units; a lone surrogate
// half becomes U+FFFD.
std::string ToText(std::u16string_view units, size_t limit = 40) {
  std::string out;
  const size_t n = std::min(units.size(), limit);
  for (size_t i = 0; i < n; ++i) {
    char32_t c = units[i];
    // A pair is joined only if both halves lie within the limit, so one cut in the middle counts
    // as a lone half.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    engine::AppendUtf8(out, c);
  }
  if (units.size() > limit) out += "...";
  return out;
}

bool IsBlank(char16_t c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r');
}

std::optional<int> HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return std::nullopt;
}

// Reads the two units at `position` as one component: "7F" is 7 * 16 + 15 = 127, giving 127/255.
// Two digits reach at most 255, so the result stays within 0..1. The caller guarantees that the
// group exists.
float ReadGroup(std::u16string_view digits, size_t position) {
  std::u16string_view group = digits.substr(position, 2);
  std::u16string_view trimmed = group;
  while (!trimmed.empty() && IsBlank(trimmed.front())) trimmed.remove_prefix(1);
  while (!trimmed.empty() && IsBlank(trimmed.back())) trimmed.remove_suffix(1);
  int value = 0;
  // A group of blanks alone fails, while " F" passes as 15.
  bool ok = !trimmed.empty();
  for (char16_t c : trimmed) {
    auto digit = HexDigit(c);
    if (!digit) {
      ok = false;
      break;
    }
    value = value * 16 + *digit;
  }
  if (!ok)
    throw std::invalid_argument("HexStringToColor: \"" + ToText(group) + "\" at position " +
                                std::to_string(position) + " of \"" + ToText(digits) +
                                "\" is not a hexadecimal number");
  return static_cast<float>(value) / 255.0f;
}

}  // namespace

engine::ColorRGBA ColorExtensions::WithAlpha(const engine::ColorRGBA& color, float alpha) {
  return {color.r, color.g, color.b, alpha};
}

engine::ColorRGBA ColorExtensions::IncreaseAlpha(const engine::ColorRGBA& color, float amount) {
  return {color.r, color.g, color.b, color.a + amount};
}

engine::ColorRGBA ColorExtensions::DecreaseAlpha(const engine::ColorRGBA& color, float amount) {
  return {color.r, color.g, color.b, color.a - amount};
}

engine::ColorRGBA ColorExtensions::HexStringToColor(std::string_view hex) {
  std::u16string digits = ToUnits(hex);
  // Runs before the length checks and group offsets, which therefore count only what remains,
  // wherever the signs stood.
  std::erase(digits, u'#');
  if (digits.size() < 6)
    throw std::invalid_argument("HexStringToColor: \"" + ToText(digits) + "\" has " +
                                std::to_string(digits.size()) +
                                " characters without \"#\"; a colour needs 6 (RGB) or 8 (RGBA)");
  // Without this check the last group would be a single unit, and a lone "F" would pass as alpha
  // 15/255.
  if (digits.size() == 7)
    throw std::invalid_argument("HexStringToColor: \"" + ToText(digits) +
                                "\" has 7 characters without \"#\"; the alpha group needs 2 (8 "
                                "in all)");
  engine::ColorRGBA color;
  color.r = ReadGroup(digits, 0);
  color.g = ReadGroup(digits, 2);
  color.b = ReadGroup(digits, 4);
  // Units after the eighth are ignored.
  color.a = digits.size() > 6 ? ReadGroup(digits, 6) : 1.0f;
  return color;
}

uint8_t ColorExtensions::AsByte(float f) {
  if (!(f >= 0)) return 0;  // negative or NaN
  // Clamping before the multiplication keeps the product at 255 or less, since casting a float
  // outside the byte's range is undefined.
  return static_cast<uint8_t>(std::min(f, 1.0f) * 255.0f);
}

std::string ColorExtensions::ToRGBHex(const engine::ColorRGBA& color) {
  return engine::Format("#{0:X2}{1:X2}{2:X2}", AsByte(color.r), AsByte(color.g), AsByte(color.b));
}

std::string ColorExtensions::AsHexColoredText(std::string_view text, std::string_view hex) {
  std::string out;
  // 16 is the exact length of the fixed mark-up, 7 + 1 + 8 characters, so the appends need no
  // reallocation.
  out.reserve(text.size() + hex.size() + 16);
  out.append("<color=").append(hex).append(">").append(text).append("</color>");
  return out;
}

std::string CustomExtensions::AsHexColoredText(std::string_view text, std::string_view hex) {
  return ColorExtensions::AsHexColoredText(text, hex);
}

}  // namespace MIRN::Systems::Utility

// Colour helpers on engine::ColorRGBA (components in 0..1, alpha fourth),
// hexadecimal colour texts and the text renderer's colour mark-up.
// Stateless; texts are UTF-8, counted in UTF-16 units where a length
// matters, with ill-formed sequences read as U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/math.h"

namespace MIRN::Systems::Utility {

namespace ColorExtensions {
engine::ColorRGBA WithAlpha(const engine::ColorRGBA& color, float alpha);
// Alpha plus or minus `amount`, not clamped.
engine::ColorRGBA IncreaseAlpha(const engine::ColorRGBA& color, float amount);
engine::ColorRGBA DecreaseAlpha(const engine::ColorRGBA& color, float amount);
// Every "#" is removed; r, g and b are the two-character groups at 0, 2 and
// 4, alpha the group at 6 when more than 6 characters remain (else 255),
// each read as a hexadecimal number with blanks around allowed and no
// prefix, then divided by 255: "#FF7F00" gives (1, 127/255, 0, 1),
// "80FF0040" gives (128/255, 1, 0, 64/255). Throws std::invalid_argument,
// saying what is wrong, when fewer than 6 or exactly 7 characters remain
// or a group is not a hexadecimal number.
engine::ColorRGBA HexStringToColor(std::string_view hex);
// "#" and AsByte of r, g and b as two upper-case hexadecimal digits each;
// alpha is not written. (1, 0.5, 0) gives "#FF7F00".
std::string ToRGBHex(const engine::ColorRGBA& color);
// 0 below 0 (and for NaN); otherwise min(f, 1) x 255 with the fraction cut
// off: 0.5 gives 127, 2 gives 255.
uint8_t AsByte(float f);
// "<color=" + hex + ">" + text + "</color>"; `hex` is inserted unchecked.
std::string AsHexColoredText(std::string_view text, std::string_view hex);
}  // namespace ColorExtensions

namespace CustomExtensions {
// The same as ColorExtensions::AsHexColoredText.
std::string AsHexColoredText(std::string_view text, std::string_view hex);
}  // namespace CustomExtensions

}  // namespace MIRN::Systems::Utility

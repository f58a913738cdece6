// The colour texts on any bytes: the hexadecimal colour parser
// (HexStringToColor, which must refuse bad text with std::invalid_argument
// only and give components in 0..1) and the console's colour mark-up.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "framework/utility/color_extensions.h"
#include "platform/core/console.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using MIRN::Systems::Utility::ColorExtensions::HexStringToColor;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const engine::ColorRGBA c = HexStringToColor(text);
    for (float v : {c.r, c.g, c.b, c.a})
      if (!(v >= 0 && v <= 1)) {
        std::fprintf(stderr, "colour: a component out of 0..1: %g\n", v);
        std::abort();
      }
    (void)MIRN::Systems::Utility::ColorExtensions::ToRGBHex(c);
  } catch (const std::invalid_argument&) {
  }
  (void)engine::TerminalSink::RenderColourMarkup(text);
  return 0;
}

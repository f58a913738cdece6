// The composite-format parser and the number formats on any bytes: the
// first 8 bytes (when there are that many) are the bits of the numbers
// formatted, the rest is the format text, used whole as a composite format
// and as the format part of each argument. A malformed format must end in
// FormatError, nothing else. The shortest float and double texts must read
// back as the same value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/composite_format.h"
#include "platform/core/culture.h"

namespace {

// A culture whose symbols are longer than one byte, to catch position
// arithmetic that assumes "." and ",".
engine::Culture WideCulture() {
  engine::Culture c;
  c.name = "wide";
  c.decimalSeparator = "\xD9\xAB";    // U+066B
  c.groupSeparator = "\xE2\x80\xAF";  // U+202F
  c.negativeSign = "\xE2\x88\x92";    // U+2212
  c.positiveSign = "++";
  c.percentSymbol = "\xD9\xAA";  // U+066A
  c.nanSymbol = "n/a";
  c.positiveInfinitySymbol = "\xE2\x88\x9E";
  c.negativeInfinitySymbol = "-\xE2\x88\x9E";
  return c;
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "format: %s\n", what.c_str());
  std::abort();
}

void FormatAll(const engine::Culture& culture, std::string_view format,
               std::span<const engine::FormatArg> args) {
  try {
    (void)engine::Format(culture, format, args);
  } catch (const engine::FormatError&) {
  }
  for (const auto& arg : args) {
    try {
      (void)engine::FormatValue(arg, format, culture);
    } catch (const engine::FormatError&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const engine::Culture wide = WideCulture();
  std::uint64_t bits = 0x400921FB54442D18u;  // pi
  std::string_view format(reinterpret_cast<const char*>(data), size);
  if (size >= 8) {
    std::memcpy(&bits, data, 8);
    format.remove_prefix(8);
  }
  double d;
  std::memcpy(&d, &bits, sizeof d);
  float f;
  const auto low = static_cast<std::uint32_t>(bits);
  std::memcpy(&f, &low, sizeof f);

  const engine::FormatArg args[] = {static_cast<std::int64_t>(bits),
                                    bits,
                                    static_cast<std::int8_t>(bits),
                                    static_cast<std::uint16_t>(bits),
                                    d,
                                    f,
                                    (bits & 1) != 0,
                                    "text \xC3\xA9",
                                    U'\U0001F600'};
  FormatAll(engine::Culture::Invariant(), format, args);
  FormatAll(wide, format, args);

  (void)engine::ToDisplayText(d);
  (void)engine::ToDisplayText(f, wide);
  if (std::isfinite(d)) {
    const std::string text = engine::FormatDouble(d);
    const double back = std::strtod(text.c_str(), nullptr);
    if (std::memcmp(&back, &d, sizeof d) != 0) Fail("double " + text + " reads back otherwise");
  }
  if (std::isfinite(f)) {
    const std::string text = engine::FormatFloat(f);
    const float back = std::strtof(text.c_str(), nullptr);
    if (std::memcmp(&back, &f, sizeof f) != 0) Fail("float " + text + " reads back otherwise");
  }
  return 0;
}

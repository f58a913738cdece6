// PixelImage: a picture in memory, 8-bit RGBA, rows from the top, as render
// backends read frames back and screenshots are written. EncodePng makes PNG
// bytes of it (stb_image_write); DecodeImage reads PNG and the other formats
// stb_image knows. Both are pure functions with no state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes, top row first

  bool empty() const { return width <= 0 || height <= 0; }
  // The pixel at column x, row y counted from the top; both must be inside.
  Rgba8 At(int x, int y) const;
};

// PNG bytes of the image; empty when the image is empty.
std::string EncodePng(const PixelImage& image);
// The picture in `bytes`, converted to RGBA; nothing when it cannot be read.
std::optional<PixelImage> DecodeImage(std::string_view bytes);

}  // namespace engine

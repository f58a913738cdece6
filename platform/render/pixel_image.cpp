/*
 * Moves pictures between raw RGBA memory and encoded file bytes through the stb libraries, with
 * four bytes per pixel on both paths. Encoding reports failure as an empty string and decoding as
 * nullopt, so callers test the result instead of catching an error.
 */
#include "platform/render/pixel_image.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cassert>
#include <climits>

namespace engine {

Rgba8 PixelImage::At(int x, int y) const {
  assert(x >= 0 && x < width && y >= 0 && y < height);
  // Widening y first keeps the product out of int range limits. In an image 10 wide, (3, 2) starts
  // at byte (2 * 10 + 3) * 4 = 92.
  const uint8_t* p = rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

std::string EncodePng(const PixelImage& image) {
  if (image.empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
    return {};
  std::string out;
  // The lambda captures nothing so that it converts to stb's C callback type; the output string
  // reaches it through context.
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &out, image.width, image.height, 4, image.rgba.data(),
                              image.width * 4))
    return {};
  return out;
}

std::optional<PixelImage> DecodeImage(std::string_view bytes) {
  // stb takes the length as an int, so longer input is refused before the cast below.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  int w = 0, h = 0, channels = 0;
  unsigned char* pixels =
      stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!pixels) return std::nullopt;
  // The size uses 4, not channels: stb converts to the four channels requested, while channels
  // reports what the source held.
  PixelImage image{w, h, std::vector<uint8_t>(pixels, pixels + static_cast<size_t>(w) * h * 4)};
  stbi_image_free(pixels);
  return image;
}

}  // namespace engine

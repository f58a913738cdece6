#include "platform/ui/display.h"

#include <algorithm>

#include <stdexcept>

#include "platform/scene/scene.h"

namespace engine::ui {

void Display::SetSize(Vec2 pixels) {
  if (!(pixels.x >= 1 && pixels.y >= 1))
    throw std::invalid_argument("a display needs a positive width and height");
  size_ = pixels;
}

const FontMetrics& Display::fontMetrics() const {
  static const FixedAdvanceMetrics fixed;
  return metrics_ ? *metrics_ : fixed;
}

void Display::SetTextScale(float scale) {
  textScale_ = scale == scale ? std::clamp(scale, kMinTextScale, kMaxTextScale) : 1.0f;
}

const Display& Display::Of(const Scene& scene) {
  static const Display fallback;
  const Display* display = In(scene);
  return display ? *display : fallback;
}

Display* Display::In(const Scene& scene) {
  return scene.Service<Display>();
}

}  // namespace engine::ui

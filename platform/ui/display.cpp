/*
 * Holds the screen's settings for its readers: size and text scale are checked when set, while the
 * safe area is stored as given and clamped on each read, so it follows later size changes.
 */
#include "platform/ui/display.h"

#include <algorithm>
#include <stdexcept>

#include "platform/scene/scene.h"

namespace engine::ui {

void Display::SetSize(Vec2 pixels) {
  // The negated test also rejects NaN, and sides below one pixel.
  if (!(pixels.x >= 1 && pixels.y >= 1))
    throw std::invalid_argument("a display needs a positive width and height");
  size_ = pixels;
}

Rect Display::safeArea() const {
  const Rect whole{0, 0, size_.x, size_.y};
  if (!safeArea_) return whole;
  const float x0 = std::clamp(safeArea_->xMin(), 0.0f, size_.x);
  const float y0 = std::clamp(safeArea_->yMin(), 0.0f, size_.y);
  const float x1 = std::clamp(safeArea_->xMax(), 0.0f, size_.x);
  const float y1 = std::clamp(safeArea_->yMax(), 0.0f, size_.y);
  if (!(x1 > x0 && y1 > y0)) return whole;  // also what NaN gives
  return {x0, y0, x1 - x0, y1 - y0};
}

const FontMetrics& Display::fontMetrics() const {
  static const FixedAdvanceMetrics fixed;
  return metrics_ ? *metrics_ : fixed;
}

void Display::SetTextScale(float scale) {
  // Only NaN differs from itself, so this comparison sends it to 1 instead of into the clamp.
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

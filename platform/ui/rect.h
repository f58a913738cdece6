// Rect: an axis-aligned rectangle given by its minimum corner and its size,
// as layout rectangles report it (y grows upwards). Width and height may be
// negative when a layout is inverted; Contains works on the normalised area.
#pragma once

#include <algorithm>

#include "platform/core/math.h"

namespace engine::ui {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;

  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  float xMin() const { return std::min(x, x + width); }
  float xMax() const { return std::max(x, x + width); }
  float yMin() const { return std::min(y, y + height); }
  float yMax() const { return std::max(y, y + height); }

  // Half-open: the minimum edges belong to the rectangle, the maximum ones do not.
  bool Contains(Vec2 p) const {
    return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
  }
};

}  // namespace engine::ui

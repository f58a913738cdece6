// UI draw list: what the canvases of a scene show, in drawing order, for a
// render backend to turn into pixels. Root canvases go by sortingOrder, then
// creation order; inside each, an entity's graphics (in component order) come
// before its children's, and later siblings after earlier ones, so that what
// comes later is drawn on top. Inactive entities and their subtrees, disabled
// or destroying graphics and fully transparent ones are left out. Reading the
// list brings layouts up to date but changes nothing else in the scene.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/ui/rect.h"

namespace engine {

class Scene;
namespace ui {
class Graphic;
class TextGraphic;
}  // namespace ui

// The affine map from an element's local space to screen pixels (origin at
// the bottom left): origin + xAxis * x + yAxis * y.
struct ScreenMap {
  Vec2 origin;
  Vec2 xAxis{1, 0};
  Vec2 yAxis{0, 1};
  Vec2 operator()(Vec2 local) const { return origin + xAxis * local.x + yAxis * local.y; }
};

struct UiDrawItem {
  const ui::Graphic* graphic = nullptr;
  const ui::TextGraphic* text = nullptr;  // set when the graphic is a text
  ui::Rect rect;                          // the element's rect, local space
  ScreenMap toScreen;
  ColorRGBA color;  // the graphic's effective colour (tint and group faders applied)
  Vec2 screenSize;  // the pixels of the canvas's screen
};

// Valid until the scene next changes.
std::vector<UiDrawItem> CollectUiDrawItems(const Scene& scene);

}  // namespace engine

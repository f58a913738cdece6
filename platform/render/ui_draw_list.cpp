/*
 * Flattens the canvas trees of a scene into one list in painting order. CollectUiDrawItems sorts
 * the root canvases and starts a Walk at each; Visit goes depth first, passing down the matrix
 * from the parent's space to the canvas and appending to the shared output. Each item carries its
 * own screen map, so a backend needs no hierarchy to draw it.
 */
#include "platform/render/ui_draw_list.h"

#include <algorithm>

#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace engine {
namespace {

struct Walk {
  const ui::Canvas& canvas;
  std::vector<UiDrawItem>& out;

  ScreenMap MapThrough(const Mat4& toCanvas) const {
    // Three mapped points define the affine map. If the canvas doubles coordinates, an unrotated
    // element at (10, 5) has origin (20, 10), and its x point (11, 5) lands on (22, 10), leaving
    // the axis (2, 0).
    Vec3 o = toCanvas.TransformPoint({0, 0, 0});
    Vec3 x = toCanvas.TransformPoint({1, 0, 0});
    Vec3 y = toCanvas.TransformPoint({0, 1, 0});
    Vec2 origin = canvas.CanvasToScreen({o.x, o.y});
    return {origin, canvas.CanvasToScreen({x.x, x.y}) - origin,
            canvas.CanvasToScreen({y.x, y.y}) - origin};
  }

  void Visit(const Transform& t, const Mat4& parentToCanvas) {
    const Entity& e = t.entity();
    if (!e.activeSelf() || e.IsDestroying()) return;
    const auto* rt = dynamic_cast<const ui::RectTransform*>(&t);
    // Layout must be current before the local position and rect are read below; parents are
    // updated before their children.
    if (rt) rt->UpdateLayout();
    // The canvas root's own placement is what CanvasToScreen undoes.
    Mat4 toCanvas =
        &t == &canvas.transform()
            ? Mat4::Identity()
            : parentToCanvas * Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale());
    if (rt) {
      for (auto& c : e.components()) {
        auto* g = dynamic_cast<const ui::Graphic*>(c.get());
        if (!g || !g->IsActiveAndEnabled() || g->IsDestroying()) continue;
        ColorRGBA color = g->EffectiveColor();
        // Written as a negation so that a NaN alpha is skipped too. Only this graphic is left out;
        // the children are still visited.
        if (!(color.a > 0)) continue;
        out.push_back({g, dynamic_cast<const ui::TextGraphic*>(g), rt->rect(), MapThrough(toCanvas),
                       color, canvas.screenSize()});
      }
    }
    for (const Transform* child : t.children()) Visit(*child, toCanvas);
  }
};

}  // namespace

std::vector<UiDrawItem> CollectUiDrawItems(const Scene& scene) {
  std::vector<ui::Canvas*> canvases;
  for (ui::Canvas* c : scene.Active<ui::Canvas>())
    if (c->IsRootCanvas() && c->rectTransform()) canvases.push_back(c);
  // The stable sort keeps canvases with equal sortingOrder in the order the scene listed them.
  std::stable_sort(canvases.begin(), canvases.end(), [](const ui::Canvas* a, const ui::Canvas* b) {
    return a->sortingOrder() < b->sortingOrder();
  });
  std::vector<UiDrawItem> out;
  for (const ui::Canvas* canvas : canvases) {
    Walk walk{*canvas, out};
    walk.Visit(canvas->transform(), Mat4::Identity());
  }
  return out;
}

}  // namespace engine

/*
 * Fits a root canvas's RectTransform to the screen and maps element rects to pixels. The scale
 * factor is asked of the scaler on each use rather than stored, so after the screen or the scaler
 * changes ApplyLayout must run before element corners match it. OnEnabled and SetScreenSize call
 * it here, and the CanvasScaler calls it for its own changes.
 */
#include "platform/ui/canvas.h"

#include "platform/core/reflection.h"

#include <algorithm>

#include "platform/scene/entity.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/safe_area.h"
#include "platform/ui/ui_event_system.h"

namespace engine::ui {

void Canvas::Describe(TypeBuilder<Canvas>& t) {
  t.Field("sortingOrder", &Canvas::sortingOrder_, "Canvases of higher order draw on top");
}

RectTransform* Canvas::rectTransform() const {
  return GetRectTransform(entity());
}

bool Canvas::IsRootCanvas() const {
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (t->entity().GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::RootOf(const Entity& entity) {
  Canvas* root = nullptr;
  // Overwriting root on the way up leaves the topmost canvas, which may be the entity's own.
  for (const Transform* t = &entity.transform(); t; t = t->parent())
    if (auto* c = t->entity().GetComponent<Canvas>()) root = c;
  return root;
}

float Canvas::scaleFactor() const {
  auto* scaler = entity().GetComponent<CanvasScaler>();
  return scaler && scaler->enabled() ? scaler->ScaleFactorFor(screenSize_) : 1.0f;
}

Vec2 Canvas::size() const {
  return screenSize_ / scaleFactor();
}

void Canvas::SetScreenSize(Vec2 pixels) {
  screenSize_ = pixels;
  ApplyLayout();
}

void Canvas::ApplyLayout() {
  RectTransform* rt = rectTransform();
  if (!rt || !IsRootCanvas()) return;
  float s = scaleFactor();
  // On a 1080 x 1920 screen at factor 2 the rect is 540 x 960 units, centred at pixel (540, 960),
  // and the local scale of 2 spreads it over the whole screen.
  rt->SetLayout({0, 0}, {0, 0}, {0.5f, 0.5f}, screenSize_ * 0.5f, screenSize_ / s);
  rt->SetLocalScale({s, s, s});
  // The safe area may have changed with the screen.
  for (SafeArea* area : entity().GetComponentsInChildren<SafeArea>()) area->Fit();
}

void Canvas::OnEnabled() {
  screenSize_ = Display::Of(scene()).size();
  ApplyLayout();
}

Vec2 Canvas::CanvasToScreen(Vec2 canvasPoint) const {
  return canvasPoint * scaleFactor() + screenSize_ * 0.5f;
}

Vec2 Canvas::ScreenToCanvas(Vec2 screenPoint) const {
  return (screenPoint - screenSize_ * 0.5f) / scaleFactor();
}

std::array<Vec2, 4> Canvas::GetScreenCorners(const RectTransform& element) const {
  std::array<Vec3, 4> local = element.GetLocalCorners();
  Mat4 toCanvas;
  // Each parent's matrix goes on the left, so the child's transform applies first. The walk stops
  // short of the canvas's own transform because CanvasToScreen supplies that scale and offset;
  // including it would apply them twice.
  for (const Transform* t = &element; t && t != &transform(); t = t->parent())
    toCanvas = Mat4::TRS(t->localPosition(), t->localRotation(), t->localScale()) * toCanvas;
  std::array<Vec2, 4> out;
  for (size_t i = 0; i < 4; ++i) {
    Vec3 p = toCanvas.TransformPoint(local[i]);
    out[i] = CanvasToScreen({p.x, p.y});
  }
  return out;
}

Rect Canvas::GetScreenRect(const RectTransform& element) const {
  std::array<Vec2, 4> c = GetScreenCorners(element);
  Vec2 lo = c[0], hi = c[0];
  // A rotated element can have any corner as its extreme, so all four are compared.
  for (Vec2 p : c) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void Canvas::Validate(ContentReport& report) const {
  if (!rectTransform())
    report.Error(entity().path(),
                 "a Canvas needs a RectTransform (set \"transformType\": \"RectTransform\")");
}

}  // namespace engine::ui

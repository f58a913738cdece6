// Canvas: the root of a UI tree, drawn as a screen-space overlay.
//
// A root canvas (one with no Canvas above it) drives its entity's
// RectTransform: its rect is the screen size in canvas units (pixels divided by
// the CanvasScaler's factor, 1 without a scaler), placed so that world space
// is screen pixels with the origin at the bottom-left (y up). Nested canvases
// are ordinary parts of their root's tree. The screen size comes from the
// scene's UiEventSystem when the canvas is enabled, or from SetScreenSize;
// headless runs keep the default 1080 x 1920. Canvases are stacked by
// sortingOrder, then by creation order: later ones are drawn and hit on top.
#pragma once

#include <array>

#include "platform/core/math.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/component.h"
#include "platform/ui/display.h"
#include "platform/ui/rect.h"

namespace engine::ui {

class RectTransform;

class Canvas : public Component {
 public:
  static void Describe(TypeBuilder<Canvas>& t);

  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { sortingOrder_ = order; }

  Vec2 screenSize() const { return screenSize_; }
  // In pixels; lays the canvas out again.
  void SetScreenSize(Vec2 pixels);
  // Canvas units to pixels.
  float scaleFactor() const;
  // The canvas rect's size in canvas units.
  Vec2 size() const;

  RectTransform* rectTransform() const;
  bool IsRootCanvas() const;
  // Sets the root RectTransform from the screen size and the scaler. Called
  // when the canvas is enabled and whenever the screen or the scaler change.
  void ApplyLayout();

  // Conversions between a point in the canvas root's local space (origin at
  // the canvas centre, canvas units) and screen pixels.
  Vec2 CanvasToScreen(Vec2 canvasPoint) const;
  Vec2 ScreenToCanvas(Vec2 screenPoint) const;
  // An element's rect corners (bottom-left, top-left, top-right, bottom-right)
  // and their bounding rectangle, in screen pixels, through the transforms
  // between the element and this canvas (what is above the canvas is ignored).
  std::array<Vec2, 4> GetScreenCorners(const RectTransform& element) const;
  Rect GetScreenRect(const RectTransform& element) const;

  // The root canvas an entity belongs to, or null.
  static Canvas* RootOf(const Entity& entity);

  void OnEnabled() override;
  void Validate(ContentReport& report) const override;

 private:
  int sortingOrder_ = 0;
  Vec2 screenSize_ = Display::kDefaultSize;
};

}  // namespace engine::ui

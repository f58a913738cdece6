// CanvasScaler: picks the scale factor between canvas units and screen pixels
// for the Canvas on the same entity.
//
// ScaleWithScreenSize (the default) scales the reference resolution to the
// screen. Its screenMatchMode says how: MatchWidthOrHeight (the default)
// matches the screen's width (match 0), its height (match 1) or a blend, taken
// in log space: factor = exp(lerp(log(w / refW), log(h / refH), match));
// ShorterSide matches the screen's shorter side to the reference's shorter
// side, whichever way each is turned: factor = min(w, h) / min(refW, refH).
// That keeps a layout made for a portrait phone readable at the same size in
// a landscape window (the canvas is then wider than it is tall, and elements
// anchored to its edges stay on them), and keeps the canvas's shorter side at
// the reference's, so whatever fits on that side fits on every shape.
// ConstantPixelSize uses scaleFactor as it is. A factor that cannot be computed
// (non-positive sizes, a non-positive or non-finite constant) is 1. Changing a
// value through its setter lays the canvas out again.
#pragma once

#include "platform/core/math.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/component.h"

namespace engine::ui {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, ShorterSide };

class CanvasScaler : public Component {
 public:
  static void Describe(TypeBuilder<CanvasScaler>& t);

  // Canvas units to pixels for a screen of `screenPixels`.
  float ScaleFactorFor(Vec2 screenPixels) const;

  CanvasScaleMode scaleMode() const { return scaleMode_; }
  Vec2 referenceResolution() const { return referenceResolution_; }
  float matchWidthOrHeight() const { return matchWidthOrHeight_; }
  ScreenMatchMode screenMatchMode() const { return screenMatchMode_; }
  void SetScreenMatchMode(ScreenMatchMode mode);
  float scaleFactor() const { return scaleFactor_; }
  void SetScaleMode(CanvasScaleMode mode);
  void SetReferenceResolution(Vec2 resolution);
  void SetMatchWidthOrHeight(float match);
  void SetScaleFactor(float factor);

  void OnEnabled() override;
  void OnDisabled() override;
  void Validate(ContentReport& report) const override;

 private:
  void Relayout();

  CanvasScaleMode scaleMode_ = CanvasScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution_{1080, 1920};
  ScreenMatchMode screenMatchMode_ = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight_ = 0;  // 0 matches the width, 1 the height
  float scaleFactor_ = 1;         // ConstantPixelSize only
};

}  // namespace engine::ui

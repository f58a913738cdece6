/*
 * Turns the authored settings into a pixels-per-unit factor, which the Canvas on the same entity
 * asks for through ScaleFactorFor. Each setter stores its value first and then calls Relayout,
 * since the canvas reads the new value during that call. Validate reports bad settings to content
 * checks, while ScaleFactorFor has its own fallbacks and does not depend on it.
 */
#include "platform/ui/canvas_scaler.h"

#include "platform/core/reflection.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/entity.h"
#include "platform/ui/canvas.h"

namespace engine::ui {

void CanvasScaler::Describe(TypeBuilder<CanvasScaler>& t) {
  t.Field("scaleMode", &CanvasScaler::scaleMode_,
          "Whether UI sizes are pixels or scale with the screen");
  t.Field("referenceResolution", &CanvasScaler::referenceResolution_,
          "Screen size the layout was made for, in pixels");
  t.Field("screenMatchMode", &CanvasScaler::screenMatchMode_,
          "How the screen is matched to the reference: by width or height, or by the shorter side");
  t.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight_,
          "0 scales with the width, 1 with the height, between blends");
  t.Field("scaleFactor", &CanvasScaler::scaleFactor_, "Scale of the UI in constant-pixel mode");
}

float CanvasScaler::ScaleFactorFor(Vec2 screen) const {
  // Zero, negative, infinite and NaN values fail this test, which keeps them out of the divisions
  // and logarithms below.
  auto usable = [](float f) { return std::isfinite(f) && f > 0; };
  if (scaleMode_ == CanvasScaleMode::ConstantPixelSize)
    return usable(scaleFactor_) ? scaleFactor_ : 1;
  Vec2 ref = referenceResolution_;
  if (!usable(ref.x) || !usable(ref.y) || !usable(screen.x) || !usable(screen.y)) return 1;
  // A 1920 x 1080 window against a 1080 x 1920 reference gives 1080 / 1080 = 1, where matching the
  // width would give about 1.78.
  if (screenMatchMode_ == ScreenMatchMode::ShorterSide)
    return std::min(screen.x, screen.y) / std::min(ref.x, ref.y);
  // Blending the logarithms keeps the factor symmetric: a screen twice as wide
  // and half as high as the reference gets 1 at match 0.5.
  float match = std::isfinite(matchWidthOrHeight_) ? Clamp01(matchWidthOrHeight_) : 0.0f;
  // With a 1080 x 1920 reference, a 2160 x 1920 screen has logarithms 1 and 0; match 0.5 blends
  // them to 0.5, and exp2 gives about 1.41.
  float logWidth = std::log2(screen.x / ref.x);
  float logHeight = std::log2(screen.y / ref.y);
  return std::exp2(Lerp(logWidth, logHeight, match));
}

void CanvasScaler::SetScaleMode(CanvasScaleMode mode) {
  scaleMode_ = mode;
  Relayout();
}
void CanvasScaler::SetScreenMatchMode(ScreenMatchMode mode) {
  screenMatchMode_ = mode;
  Relayout();
}
void CanvasScaler::SetReferenceResolution(Vec2 resolution) {
  referenceResolution_ = resolution;
  Relayout();
}
void CanvasScaler::SetMatchWidthOrHeight(float match) {
  matchWidthOrHeight_ = match;
  Relayout();
}
void CanvasScaler::SetScaleFactor(float factor) {
  scaleFactor_ = factor;
  Relayout();
}

// Canvas::scaleFactor ignores a disabled scaler, so switching this component on or off can change
// the factor and needs a new layout.
void CanvasScaler::OnEnabled() {
  Relayout();
}
void CanvasScaler::OnDisabled() {
  Relayout();
}

void CanvasScaler::Relayout() {
  if (auto* canvas = GetComponent<Canvas>()) canvas->ApplyLayout();
}

void CanvasScaler::Validate(ContentReport& report) const {
  std::string where = entity().path();
  if (!GetComponent<Canvas>())
    report.Warning(where, "a CanvasScaler does nothing without a Canvas");
  // The negated comparisons here and below also report NaN, which a plain "<= 0" test would let
  // through.
  if (scaleMode_ == CanvasScaleMode::ScaleWithScreenSize &&
      !(referenceResolution_.x > 0 && referenceResolution_.y > 0))
    report.Error(where, "referenceResolution must be positive in both directions");
  if (scaleMode_ == CanvasScaleMode::ConstantPixelSize && !(scaleFactor_ > 0))
    report.Error(where, "scaleFactor must be positive");
  if (!(matchWidthOrHeight_ >= 0 && matchWidthOrHeight_ <= 1))
    report.Error(where, "matchWidthOrHeight must be between 0 and 1");
}

}  // namespace engine::ui

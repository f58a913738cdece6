// Graphic: the base of every drawn UI element (image, text, basic text).
//
// It describes what a renderer draws: color, times a run-time tint that
// selectables set (a button's pressed colour, never authored), times the
// group faders' alpha (EffectiveColor). raycastTarget says whether the element
// takes pointer hits; a hit needs the component enabled on an active entity
// with a RectTransform, inside a canvas, and no GroupFader above it that lets
// the pointer through. A transparent element still takes hits.
#pragma once

#include "platform/core/math.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/component.h"

namespace engine::ui {

class RectTransform;

class Graphic : public Component {
 public:
  static void Describe(TypeBuilder<Graphic>& t);

  const ColorRGBA& color() const { return color_; }
  void SetColor(const ColorRGBA& color) { color_ = color; }
  // The colour's alpha alone: what a colour-alpha tween drives.
  float alpha() const { return color_.a; }
  void SetAlpha(float alpha) { color_.a = alpha; }

  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool accepts) { raycastTarget_ = accepts; }

  const ColorRGBA& tint() const { return tint_; }
  void SetTint(const ColorRGBA& tint) { tint_ = tint; }
  // color * tint, with the alpha also multiplied by the group faders' alpha.
  ColorRGBA EffectiveColor() const;

  RectTransform* rectTransform() const;

  void Validate(ContentReport& report) const override;

 protected:
  explicit Graphic(bool raycastTarget) : raycastTarget_(raycastTarget) {}

 private:
  ColorRGBA color_;
  ColorRGBA tint_;
  bool raycastTarget_;
};

}  // namespace engine::ui

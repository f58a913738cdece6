// WorldText: a text placed in the 3D scene, on an entity with a plain
// Transform; the renderer draws it in the transform's plane, facing +z, with
// fontSize in world units per line (1 by default, centred). The same text
// style as the UI texts, and a colour.
#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/component.h"
#include "platform/ui/text.h"

namespace engine::ui {

class WorldText : public Component, public TextStyle {
 public:
  static void Describe(TypeBuilder<WorldText>& t);
  WorldText() : TextStyle(1, TextAlignment::MiddleCenter) {}

  const ColorRGBA& color() const { return color_; }
  void SetColor(const ColorRGBA& color) { color_ = color; }
  float alpha() const { return color_.a; }
  void SetAlpha(float alpha) { color_.a = alpha; }

 private:
  ColorRGBA color_;
};

}  // namespace engine::ui

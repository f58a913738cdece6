// WorldText: a text placed in the 3D scene, on an entity with a plain
// Transform; the renderer draws it in the transform's plane, facing +z, with
// fontSize in world units per line. Same fields as the UI texts.
#pragma once

#include <string>

#include "platform/core/reflection.h"
#include "platform/scene/component.h"
#include "platform/ui/text.h"

namespace engine::ui {

class WorldText : public Component {
 public:
  static void Describe(TypeBuilder<WorldText>& t);

  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  const std::string& font() const { return font_; }
  void SetFont(std::string font) { font_ = std::move(font); }
  float fontSize() const { return fontSize_; }
  void SetFontSize(float size) { fontSize_ = size; }
  TextAlignment alignment() const { return alignment_; }
  void SetAlignment(TextAlignment alignment) { alignment_ = alignment; }
  const ColorRGBA& color() const { return color_; }
  void SetColor(const ColorRGBA& color) { color_ = color; }
  float alpha() const { return color_.a; }
  void SetAlpha(float alpha) { color_.a = alpha; }

 private:
  std::string text_;
  std::string font_;
  float fontSize_ = 1;
  TextAlignment alignment_ = TextAlignment::MiddleCenter;
  ColorRGBA color_;
};

}  // namespace engine::ui

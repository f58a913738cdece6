// Text: a UI label. TextGraphic holds what every UI text has (the text in
// UTF-8, a font name the renderer resolves, "" for the default font, a size
// and an alignment within the rect); Text is the plain label and BasicText
// (basic_text.h) the one that reports its laid-out lines. Texts take no
// pointer hits unless raycastTarget is set.
#pragma once

#include <string>

#include "platform/ui/graphic.h"

namespace engine::ui {

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class TextGraphic : public Graphic {
 public:
  static void Describe(TypeBuilder<TextGraphic>& t);

  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  const std::string& font() const { return font_; }
  void SetFont(std::string font) { font_ = std::move(font); }
  float fontSize() const { return fontSize_; }
  void SetFontSize(float size) { fontSize_ = size; }
  TextAlignment alignment() const { return alignment_; }
  void SetAlignment(TextAlignment alignment) { alignment_ = alignment; }

 protected:
  TextGraphic() : Graphic(false) {}

 private:
  std::string text_;
  std::string font_;
  float fontSize_ = 36;
  TextAlignment alignment_ = TextAlignment::UpperLeft;
};

class Text : public TextGraphic {
 public:
  Text() = default;
};

}  // namespace engine::ui

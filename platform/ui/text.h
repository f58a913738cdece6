// Text: a UI label. TextStyle holds what every text has (shared with the
// world text), TextGraphic is a UI graphic with it (aligned within its rect);
// Text is the plain label and BasicText
// (basic_text.h) the one that reports its laid-out lines. Texts take no
// pointer hits unless raycastTarget is set.
#pragma once

#include <string>

#include "platform/core/reflection_fwd.h"
#include "platform/ui/graphic.h"

namespace engine::ui {

class TextGraphic;
class WorldText;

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

// What every text shows and how, shared by the UI texts and the world text:
// the text in UTF-8, a font name the renderer resolves ("" for the default
// font), a size and an alignment. DescribeStyle registers these four fields
// on a type that has the style as a base.
class TextStyle {
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string text) { text_ = std::move(text); }
  const std::string& font() const { return font_; }
  void SetFont(std::string font) { font_ = std::move(font); }
  float fontSize() const { return fontSize_; }
  void SetFontSize(float size) { fontSize_ = size; }
  TextAlignment alignment() const { return alignment_; }
  void SetAlignment(TextAlignment alignment) { alignment_ = alignment; }

  static void DescribeStyle(TypeBuilder<TextGraphic>& t);
  static void DescribeStyle(TypeBuilder<WorldText>& t);

 protected:
  TextStyle(float fontSize, TextAlignment alignment) : fontSize_(fontSize), alignment_(alignment) {}

 private:
  template <class T>
  static void DescribeStyleFields(TypeBuilder<T>& t);

  std::string text_;
  std::string font_;
  float fontSize_;
  TextAlignment alignment_;
};

// The base of the UI texts: a graphic with a text style (36 high, upper left).
// With a `key`, the text is the player's language's text for it (see
// strings.h), set when the text is enabled and at each change of language;
// the authored text stays when no string table has the key. A text that code
// writes (a dialog's caption) takes no key: the key's text would replace it
// at the next change of language.
class TextGraphic : public Graphic, public TextStyle {
 public:
  static void Describe(TypeBuilder<TextGraphic>& t);

  // The size the text is wrapped and drawn at: fontSize times the
  // display's text scale (the larger-text setting).
  float shownFontSize() const;

  const std::string& key() const { return key_; }
  void SetKey(std::string key);

  void OnEnabled() override;

 protected:
  TextGraphic() : Graphic(false), TextStyle(36, TextAlignment::UpperLeft) {}

 private:
  void ApplyKey();

  std::string key_;
  std::string authored_;  // the text before a key replaced it
  bool keyApplied_ = false;
};

class Text : public TextGraphic {
 public:
  Text() = default;
};

}  // namespace engine::ui

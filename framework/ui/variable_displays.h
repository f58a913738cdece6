// Displays that keep a text in step with a reactive variable while enabled:
// UIText_FloatVariableDisplay ("<context> <number>", at its first frame and on
// changes), UIText_IntVariableDisplay ("<context><number>", also when enabled,
// restarting its change animation each time) and Text_FloatVariableDisplay (a
// world text; `_context` is a format with the value as {0}; changes only).
// Floats are written as ToDisplayText does, ints as plain digits. Without a
// variable: a content error, and at run time one warning and no text.
#pragma once

#include <string>

#include "framework/ui/text_element.h"
#include "framework/ui/tween_animation.h"
#include "framework/variables/typed_variables.h"
#include "platform/ui/world_text.h"

namespace MIRN::Systems::UI {

namespace detail {
// The format text with every placeholder that has no format part of its own
// written as a display number ("{0}" as ToDisplayText would, "{0:0.00}" as
// asked). Throws engine::FormatError for a malformed format.
std::string FormatDisplayValue(const std::string& format, float value);
}  // namespace detail

class UIText_FloatVariableDisplay : public TextElement {
 public:
  static void Describe(engine::TypeBuilder<UIText_FloatVariableDisplay>& t);

  void OnEnabled() override;
  void OnFirstFrame() override;
  void OnDisabled() override;
  void Validate(engine::ContentReport& report) const override;
  void UpdateText();

  engine::Ref<Core::ReactiveVariables::FloatVariable> _variable;
  std::string _context;

 private:
  engine::Ref<Core::ReactiveVariables::FloatVariable> subscribedTo_;
  bool warned_ = false;
};

class UIText_IntVariableDisplay : public TextElement {
 public:
  static void Describe(engine::TypeBuilder<UIText_IntVariableDisplay>& t);

  void OnEnabled() override;
  void OnFirstFrame() override;
  void OnDisabled() override;
  void Validate(engine::ContentReport& report) const override;
  void UpdateText();

  engine::Ref<Core::ReactiveVariables::IntVariable> _variable;
  std::string _context;
  engine::Ref<TweenAnimation> _onChangeAnimation;

 private:
  engine::Ref<Core::ReactiveVariables::IntVariable> subscribedTo_;
  bool warned_ = false;
};

class Text_FloatVariableDisplay : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<Text_FloatVariableDisplay>& t);

  void OnEnabled() override;
  void OnDisabled() override;
  void Validate(engine::ContentReport& report) const override;
  void UpdateText();

  engine::Ref<Core::ReactiveVariables::FloatVariable> _variable;
  std::string _context;

 private:
  engine::ui::WorldText* ThisText();

  engine::Ref<engine::ui::WorldText> _text;
  engine::Ref<Core::ReactiveVariables::FloatVariable> subscribedTo_;
  bool warned_ = false;
  bool warnedFormat_ = false;
};

}  // namespace MIRN::Systems::UI

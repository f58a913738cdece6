// Displays that keep a text in step with a reactive variable while enabled:
// UIText_FloatVariableDisplay ("<context> <number>", at its first frame and on
// changes), UIText_IntVariableDisplay ("<context><number>", also when enabled,
// restarting its change animation each time) and Text_FloatVariableDisplay (a
// world text; `_context` is a format with the value as {0}; changes only).
// UIText_BoolVariableDisplay shows `_onText` or `_offText` (when enabled and
// on changes). With a `_contextKey` (`_onKey`, `_offKey`), that text is the
// player's language's for the key (platform/ui/strings.h), and the display is
// written again when the language changes. Floats are written as ToDisplayText does, ints as plain
// digits. Without a variable: a content error, and at run time one warning and no text.
#pragma once

#include <string>

#include "framework/ui/text_element.h"
#include "framework/ui/tween_animation.h"
#include "framework/ui/ui_diagnostics.h"
#include "framework/variables/typed_variables.h"
#include "platform/scene/scene.h"
#include "platform/ui/strings.h"
#include "platform/ui/world_text.h"

namespace MIRN::Systems::UI {

namespace detail {
// The format text with every placeholder that has no format part of its own
// written as a display number ("{0}" as ToDisplayText would, "{0:0.00}" as
// asked). Throws engine::FormatError for a malformed format.
std::string FormatDisplayValue(const std::string& format, float value);
}  // namespace detail

// The shared part of every display: the authored variable and context, the
// subscription to the variable's changes while enabled, the content check and
// the one warning at run time when there is no variable.
template <class Base, class Variable>
class VariableDisplay : public Base {
 public:
  void OnEnabled() override {
    if (auto* v = _variable.get())
      this->subscriptions().Add(*v, v->onValueChanged,
                                engine::Callback<>::Bind<&VariableDisplay::UpdateText>(this));
    if (auto* s = strings())
      this->subscriptions().Add(*s, s->onChanged,
                                engine::Callback<>::Bind<&VariableDisplay::UpdateText>(this));
  }
  void Validate(engine::ContentReport& report) const override {
    Base::Validate(report);
    if (!_variable)
      report.Error(this->entity().path(),
                   std::string(kindName()) + " display needs its \"_variable\"");
  }
  virtual void UpdateText() = 0;

  engine::Ref<Variable> _variable;
  std::string _context;
  std::string _contextKey;

 protected:
  engine::ui::Strings* strings() const {
    return this->scene().template Service<engine::ui::Strings>();
  }
  // The context in the player's language.
  const std::string& Context() const {
    return engine::ui::StringFor(strings(), _contextKey, _context);
  }
  // "an int" or "a float", for the content check.
  virtual const char* kindName() const = 0;
  // The variable, or null after warning once (naming `typeName`) that there is none.
  Variable* VariableOrWarn(const char* typeName) {
    Variable* v = _variable.get();
    if (!v)
      WarnOnce(warned_, std::string(typeName) + " on " + this->entity().path() +
                            " has no variable; nothing to show");
    return v;
  }

 private:
  bool warned_ = false;
};

class UIText_FloatVariableDisplay
    : public VariableDisplay<TextElement, Core::ReactiveVariables::FloatVariable> {
 public:
  static void Describe(engine::TypeBuilder<UIText_FloatVariableDisplay>& t);
  void OnFirstFrame() override;
  void UpdateText() override;

 protected:
  const char* kindName() const override { return "a float"; }
};

class UIText_IntVariableDisplay
    : public VariableDisplay<TextElement, Core::ReactiveVariables::IntVariable> {
 public:
  static void Describe(engine::TypeBuilder<UIText_IntVariableDisplay>& t);
  void OnEnabled() override;
  void OnFirstFrame() override;
  void UpdateText() override;

  engine::Ref<TweenAnimation> _onChangeAnimation;

 protected:
  const char* kindName() const override { return "an int"; }
};

class UIText_BoolVariableDisplay
    : public VariableDisplay<TextElement, Core::ReactiveVariables::BoolVariable> {
 public:
  static void Describe(engine::TypeBuilder<UIText_BoolVariableDisplay>& t);
  void OnEnabled() override;
  void UpdateText() override;

  std::string _onText = "On";
  std::string _offText = "Off";
  std::string _onKey;
  std::string _offKey;

 protected:
  const char* kindName() const override { return "a bool"; }
};

class Text_FloatVariableDisplay
    : public VariableDisplay<engine::Component, Core::ReactiveVariables::FloatVariable> {
 public:
  static void Describe(engine::TypeBuilder<Text_FloatVariableDisplay>& t);
  void Validate(engine::ContentReport& report) const override;
  void UpdateText() override;

 protected:
  const char* kindName() const override { return "a float"; }

 private:
  engine::ui::WorldText* ThisText();

  engine::Ref<engine::ui::WorldText> _text;
  bool warnedFormat_ = false;
};

}  // namespace MIRN::Systems::UI

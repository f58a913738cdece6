/*
 * Writes the value of a reactive variable into a text. The VariableDisplay base subscribes
 * UpdateText to value and language changes; each UpdateText here fetches the variable, stops when
 * there is none, builds the string and hands it to its widget. The UI float and int displays put a
 * context in front of the number, the bool display picks one of two texts, and the world text
 * display treats its context as a format that FormatDisplayValue prepares.
 */
#include "framework/ui/variable_displays.h"
#include "platform/core/reflection.h"

#include "framework/ui/ui_diagnostics.h"
#include "platform/core/composite_format.h"

namespace MIRN::Systems::UI {

namespace detail {

// Copies the format piece by piece and adds :G7 to bare placeholders: "{0} m" becomes "{0:G7} m",
// "{0,8}" becomes "{0,8:G7}", and "{0:0.00}" stays as it is.
std::string FormatDisplayValue(const std::string& format, float value) {
  // A placeholder without a format part would get the shortest round-trip
  // text; displays show at most 7 significant digits, which "G7" writes.
  std::string rewritten;
  // Each bare placeholder grows the text by three characters, so the spare 8 covers two of them;
  // more only cost a reallocation.
  rewritten.reserve(format.size() + 8);
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    // A doubled brace is an escaped literal and is copied as a pair, taken from the left: in
    // "{{{0}}}" the first two braces are the escape and the third opens the placeholder.
    if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
      rewritten += c;
      rewritten += c;
      ++i;
      continue;
    }
    // A "{" that is never closed, or a lone "}", is copied unchanged like ordinary text, which
    // leaves it to engine::Format to reject.
    size_t close = c == '{' ? format.find('}', i) : std::string::npos;
    if (close == std::string::npos) {
      rewritten += c;
      continue;
    }
    std::string_view inside(format.data() + i + 1, close - i - 1);
    rewritten += '{';
    rewritten += inside;
    if (inside.find(':') == std::string_view::npos) rewritten += ":G7";
    rewritten += '}';
    i = close;
  }
  if (value == 0) value = 0;  // no "-0"
  return engine::Format(rewritten, value);
}

}  // namespace detail

// UIText_FloatVariableDisplay ---------------------------------------------------

void UIText_FloatVariableDisplay::Describe(engine::TypeBuilder<UIText_FloatVariableDisplay>& t) {
  t.Field("_variable", &UIText_FloatVariableDisplay::_variable, "The variable shown",
          engine::ReferenceRole::Displays);
  t.Field("_context", &UIText_FloatVariableDisplay::_context, "Text put before the number");
  t.Field("_contextKey", &UIText_FloatVariableDisplay::_contextKey,
          "A string table key for the context, in the player's language");
  t.Method("UpdateText", &UIText_FloatVariableDisplay::UpdateText,
           "Shows the variable's value now");
}

void UIText_FloatVariableDisplay::OnFirstFrame() {
  UpdateText();
}

void UIText_FloatVariableDisplay::UpdateText() {
  auto* v = VariableOrWarn("UIText_FloatVariableDisplay");
  if (!v) return;
  std::string number = engine::ToDisplayText(v->Value());
  const std::string& context = Context();
  // The context is passed as an argument and not as the format, so braces in it are printed
  // literally. "Speed" and 2.5 give "Speed 2.5".
  SetText(context.empty() ? number : engine::Format("{0} {1}", context, number));
}

// UIText_IntVariableDisplay -----------------------------------------------------

void UIText_IntVariableDisplay::Describe(engine::TypeBuilder<UIText_IntVariableDisplay>& t) {
  t.Field("_variable", &UIText_IntVariableDisplay::_variable, "The variable shown",
          engine::ReferenceRole::Displays);
  t.Field("_context", &UIText_IntVariableDisplay::_context, "Text put before the number");
  t.Field("_contextKey", &UIText_IntVariableDisplay::_contextKey,
          "A string table key for the context, in the player's language");
  t.Field("_onChangeAnimation", &UIText_IntVariableDisplay::_onChangeAnimation,
          "Animation restarted on each change");
  t.Method("UpdateText", &UIText_IntVariableDisplay::UpdateText, "Shows the variable's value now");
}

void UIText_IntVariableDisplay::OnEnabled() {
  // The base call makes the subscriptions; the write after it catches up with changes made while
  // the display was disabled.
  VariableDisplay::OnEnabled();
  UpdateText();
}

void UIText_IntVariableDisplay::OnFirstFrame() {
  UpdateText();
}

void UIText_IntVariableDisplay::UpdateText() {
  auto* v = VariableOrWarn("UIText_IntVariableDisplay");
  if (!v) return;
  int value = v->Value();
  const std::string& context = Context();
  // No space is added here, unlike in the float display: the context "Level " with 3 gives "Level
  // 3", so the context has to bring its own blank.
  SetText(context.empty() ? engine::Format("{0}", value)
                          : engine::Format("{0}{1}", context, value));
  // Runs on each update that has a variable, so enabling, the first frame and a language change
  // restart the animation too.
  if (auto* animation = _onChangeAnimation.get()) animation->Restart();
}

// UIText_BoolVariableDisplay ----------------------------------------------------

void UIText_BoolVariableDisplay::Describe(engine::TypeBuilder<UIText_BoolVariableDisplay>& t) {
  // The inherited context fields are left out, as UpdateText reads only the two texts and their
  // keys.
  t.Field("_variable", &UIText_BoolVariableDisplay::_variable, "The variable shown");
  t.Field("_onText", &UIText_BoolVariableDisplay::_onText, "Text shown while the variable is true");
  t.Field("_offText", &UIText_BoolVariableDisplay::_offText,
          "Text shown while the variable is false");
  t.Field("_onKey", &UIText_BoolVariableDisplay::_onKey,
          "A string table key for the text shown while true");
  t.Field("_offKey", &UIText_BoolVariableDisplay::_offKey,
          "A string table key for the text shown while false");
  t.Method("UpdateText", &UIText_BoolVariableDisplay::UpdateText, "Shows the variable's value now");
}

void UIText_BoolVariableDisplay::OnEnabled() {
  VariableDisplay::OnEnabled();
  UpdateText();
}

void UIText_BoolVariableDisplay::UpdateText() {
  auto* v = VariableOrWarn("UIText_BoolVariableDisplay");
  if (!v) return;
  SetText(v->Value() ? engine::ui::StringFor(strings(), _onKey, _onText)
                     : engine::ui::StringFor(strings(), _offKey, _offText));
}

// Text_FloatVariableDisplay -----------------------------------------------------

void Text_FloatVariableDisplay::Describe(engine::TypeBuilder<Text_FloatVariableDisplay>& t) {
  t.Field("_variable", &Text_FloatVariableDisplay::_variable, "The variable shown",
          engine::ReferenceRole::Displays);
  t.Field("_context", &Text_FloatVariableDisplay::_context,
          "Format of the text, with {0} for the value");
  t.Method("UpdateText", &Text_FloatVariableDisplay::UpdateText, "Shows the variable's value now");
}

void Text_FloatVariableDisplay::Validate(engine::ContentReport& report) const {
  std::string where = entity().path();
  if (!GetComponent<engine::ui::WorldText>())
    report.Error(where, "Text_FloatVariableDisplay needs a WorldText on its entity");
  VariableDisplay::Validate(report);
  if (!_context.empty()) {
    // A trial run with 0 whose result is dropped, since only a FormatError matters. An empty
    // context is not tried because UpdateText then uses no format.
    try {
      detail::FormatDisplayValue(_context, 0);
    } catch (const engine::FormatError& e) {
      report.Error(where, "the \"_context\" format \"" + _context + "\" is invalid: " + e.what());
    }
  }
}

engine::ui::WorldText* Text_FloatVariableDisplay::ThisText() {
  // Looked up on first use and kept; while none is found, the next update searches again.
  if (!_text) _text = GetComponent<engine::ui::WorldText>();
  return _text.get();
}

void Text_FloatVariableDisplay::UpdateText() {
  auto* v = VariableOrWarn("Text_FloatVariableDisplay");
  if (!v) return;
  std::string text;
  if (_context.empty()) {
    text = engine::ToDisplayText(v->Value());
  } else {
    try {
      text = detail::FormatDisplayValue(_context, v->Value());
    } catch (const engine::FormatError& e) {
      WarnOnce(warnedFormat_, "Text_FloatVariableDisplay on " + entity().path() +
                                  ": bad format \"" + _context + "\": " + e.what());
      // Leaves before SetText, so the widget keeps the text it had.
      return;
    }
  }
  if (auto* widget = ThisText()) widget->SetText(std::move(text));
}

}  // namespace MIRN::Systems::UI

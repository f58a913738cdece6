/*
 * Turns a saved on/off variable into the display's text scale. OnEnabled subscribes to the
 * variable and applies it at once, and each write runs Apply again. Apply does nothing while the
 * engine or the variable is missing.
 */
#include "framework/ui/text_size_preference.h"

#include "platform/core/reflection.h"
#include "platform/engine/engine.h"
#include "platform/ui/display.h"

namespace MIRN::Systems::UI {

void TextSizePreference::Describe(engine::TypeBuilder<TextSizePreference>& t) {
  t.Field("_largerText", &TextSizePreference::_largerText,
          "The saved switch: true draws every UI text at largerScale times its size");
  t.Field("largerScale", &TextSizePreference::largerScale,
          "How much larger texts are while the switch is on");
}

void TextSizePreference::OnEnabled() {
  if (auto* v = _largerText.get()) {
    subscriptions_.Add(*v, v->onValueChanged,
                       engine::Callback<>::Bind<&TextSizePreference::Apply>(this));
    Apply();
  }
}

void TextSizePreference::OnDisabled() {
  subscriptions_.Clear();
  // Goes back to the plain size 1; a scale set by other code before enabling is not remembered.
  if (engine::Engine* e = engineIfAny()) e->display().SetTextScale(1);
}

void TextSizePreference::Apply() {
  engine::Engine* e = engineIfAny();
  auto* v = _largerText.get();
  if (e && v) e->display().SetTextScale(v->Value() ? largerScale : 1.0f);
}

void TextSizePreference::Validate(engine::ContentReport& report) const {
  if (!_largerText) report.Error(name() + "/_largerText", "a BoolVariable is required");
  // Written as a negated range so that NaN, which fails both comparisons, is reported too.
  if (!(largerScale >= 1 && largerScale <= engine::ui::Display::kMaxTextScale))
    report.Warning(name() + "/largerScale", "a larger-text scale is between 1 and 3");
}

}  // namespace MIRN::Systems::UI

/*
 * Copies a saved boolean into the engine's reduced-motion setting, once on enabling and again
 * whenever the variable reports a change. OnDisabled ends the subscription but leaves the setting
 * as it was last applied.
 */
#include "framework/ui/motion_preference.h"

#include "platform/core/reflection.h"
#include "platform/engine/engine.h"

namespace MIRN::Systems::UI {

void MotionPreference::Describe(engine::TypeBuilder<MotionPreference>& t) {
  t.Field("_reducedMotion", &MotionPreference::_reducedMotion,
          "The saved switch: true turns transitions into fades and removes pulses and flashes");
}

void MotionPreference::OnEnabled() {
  if (auto* v = _reducedMotion.get()) {
    subscriptions_.Add(*v, v->onValueChanged,
                       engine::Callback<>::Bind<&MotionPreference::Apply>(this));
    // Needed because the subscription does not deliver the value the variable already holds.
    Apply();
  }
}

void MotionPreference::OnDisabled() {
  subscriptions_.Clear();
}

void MotionPreference::Apply() {
  engine::Engine* e = engineIfAny();
  auto* v = _reducedMotion.get();
  // Without an engine the value is not kept for later; it is applied at the next change or
  // enabling.
  if (e && v) e->motion().SetReduced(v->Value());
}

void MotionPreference::Validate(engine::ContentReport& report) const {
  if (!_reducedMotion) report.Error(name() + "/_reducedMotion", "a BoolVariable is required");
}

}  // namespace MIRN::Systems::UI

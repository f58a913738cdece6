/*
 * Passes a saved on/off variable to the motion settings that the live scene offers as a service.
 * OnEnabled registers the settings, subscribes to the variable and applies it once; later writes
 * come back through Apply. OnDisabled undoes the subscription and the registration.
 */
#include "framework/ui/motion_preference.h"

#include "platform/core/reflection.h"
#include "platform/scene/scene.h"

namespace MIRN::Systems::UI {

void MotionPreference::Describe(engine::TypeBuilder<MotionPreference>& t) {
  t.Field("_reducedMotion", &MotionPreference::_reducedMotion,
          "The saved switch: true turns transitions into fades and removes pulses and flashes");
}

void MotionPreference::OnEnabled() {
  if (engine::Scene* scene = liveSceneIfAny()) scene->SetService(&settings_);
  if (auto* v = _reducedMotion.get()) {
    subscriptions_.Add(*v, v->onValueChanged,
                       engine::Callback<>::Bind<&MotionPreference::Apply>(this));
    Apply();
  }
}

void MotionPreference::OnDisabled() {
  subscriptions_.Clear();
  engine::Scene* scene = liveSceneIfAny();
  // Other settings may have been provided to the scene since; those must stay, so the service is
  // cleared only while it is this object's own.
  if (scene && MotionSettings::Of(*scene) == &settings_) scene->SetService<MotionSettings>(nullptr);
}

void MotionPreference::Apply() {
  if (auto* v = _reducedMotion.get()) settings_.SetReduced(v->Value());
}

void MotionPreference::Validate(engine::ContentReport& report) const {
  if (!_reducedMotion) report.Error(name() + "/_reducedMotion", "a BoolVariable is required");
}

}  // namespace MIRN::Systems::UI

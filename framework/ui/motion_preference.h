// MotionPreference: the player's reduced-motion switch, kept in a
// BoolVariable (saved with the progress) and handed to the motion settings
// it keeps, which the screens, hit reactions and floating texts read. While
// loaded it provides those settings to its engine's live scene, and it
// applies the variable when enabled and at every write of it.
#pragma once

#include "framework/ui/motion_settings.h"
#include "framework/variables/typed_variables.h"
#include "platform/assets/asset_object.h"
#include "platform/core/object.h"
#include "platform/core/reflection_fwd.h"
#include "platform/core/subscriptions.h"

namespace MIRN::Systems::UI {

class MotionPreference : public engine::AssetObject {
 public:
  static void Describe(engine::TypeBuilder<MotionPreference>& t);

  void OnEnabled() override;
  void OnDisabled() override;
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<Core::ReactiveVariables::BoolVariable> _reducedMotion;

 private:
  void Apply();

  MotionSettings settings_;
  engine::Subscriptions subscriptions_;
};

}  // namespace MIRN::Systems::UI

// MotionPreference: the player's reduced-motion switch, kept in a
// BoolVariable (saved with the progress) and handed to the engine's motion
// settings, which the screens, hit reactions and floating texts read. It
// applies the variable when enabled and at every write of it.
#pragma once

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

  engine::Subscriptions subscriptions_;
};

}  // namespace MIRN::Systems::UI

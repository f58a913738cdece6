// TextSizePreference: the player's larger-text switch, kept in a saved
// BoolVariable and handed to the display's text scale (every UI text wraps
// and draws at `largerScale` times its size while it is on). It applies the
// variable when enabled and at every write of it, and gives the scale back
// when disabled.
#pragma once

#include "framework/variables/typed_variables.h"
#include "platform/assets/asset_object.h"
#include "platform/core/object.h"
#include "platform/core/reflection_fwd.h"
#include "platform/core/subscriptions.h"

namespace MIRN::Systems::UI {

class TextSizePreference : public engine::AssetObject {
 public:
  static void Describe(engine::TypeBuilder<TextSizePreference>& t);

  void OnEnabled() override;
  void OnDisabled() override;
  // A missing variable is an error; a scale outside what the display keeps
  // (0.5 to 3) or below 1 is a warning.
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<Core::ReactiveVariables::BoolVariable> _largerText;
  float largerScale = 1.25f;

 private:
  void Apply();
  engine::Subscriptions subscriptions_;
};

}  // namespace MIRN::Systems::UI

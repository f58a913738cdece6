// BoolVariableActivator: keeps two lists of entities in step with a
// BoolVariable: `_activeObjects` are active while it is true,
// `_inactiveObjects` while it is false. It applies the variable when enabled
// and inside every write of it, and 0.01 s after each switch asks the UI
// state machine again for the state its enclosing screen shows, so that the
// screen refreshes what appeared or disappeared. No screen above it is a
// content error; at run time it warns once. A closed screen is not refreshed.
#pragma once

#include <vector>

#include "framework/variables/typed_variables.h"
#include "platform/core/object.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/entity.h"

namespace MIRN::Systems::Utility {

class BoolVariableActivator : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<BoolVariableActivator>& t);
  static constexpr float kRefreshDelay = 0.01f;

  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  void ToggleObjectActivation();
  void EnsureStateActivation();

  engine::Ref<Core::ReactiveVariables::BoolVariable> _variable;
  std::vector<engine::Ref<engine::Entity>> _activeObjects;
  std::vector<engine::Ref<engine::Entity>> _inactiveObjects;

 private:
  void RefreshScreen();

  bool warnedNoVariable_ = false;
  bool warnedNoScreen_ = false;
};

}  // namespace MIRN::Systems::Utility

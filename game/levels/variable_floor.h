// IntVariableFloor: keeps an integer variable at or above `_floor`. Play
// never takes the coins or the level counter below zero, so a lower value
// comes from outside (an edited save, the command line): when enabled and
// after every write, a value below the floor is warned of once per write and
// replaced by the floor, so nothing shows or plays a value no player can
// reach. Subscribes while enabled.
#pragma once

#include "framework/variables/typed_variables.h"
#include "platform/scene/component.h"

namespace mirn_project_base::mirn_game::Scripts::Levels {

class IntVariableFloor : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<IntVariableFloor>& t);
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<MIRN::Systems::Core::ReactiveVariables::IntVariable> _variable;
  int _floor = 0;

 private:
  void Check();
};

}  // namespace mirn_project_base::mirn_game::Scripts::Levels

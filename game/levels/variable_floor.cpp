/*
 * Corrects a value that is too low by writing to the same variable it listens to. Enabling
 * subscribes Check and then runs it once; the write inside Check can come back through that
 * subscription, where the comparison with the floor ends the recursion.
 */
#include "game/levels/variable_floor.h"

#include <string>

#include "framework/core/log.h"
#include "platform/core/reflection.h"

namespace mirn_project_base::mirn_game::Scripts::Levels {

void IntVariableFloor::Describe(engine::TypeBuilder<IntVariableFloor>& t) {
  t.Field("_variable", &IntVariableFloor::_variable, "The variable kept at or above the floor",
          engine::ReferenceRole::Writes);
  t.Field("_floor", &IntVariableFloor::_floor, "The lowest value play can reach");
}

void IntVariableFloor::Validate(engine::ContentReport& report) const {
  if (!_variable) report.Error(entity().path(), "IntVariableFloor needs its \"_variable\"");
}

void IntVariableFloor::OnEnabled() {
  if (auto* variable = _variable.get())
    subscriptions().Add(*variable, variable->onValueChanged,
                        engine::Callback<>::Bind<&IntVariableFloor::Check>(this));
  // Covers a value that was already too low before the subscription existed, such as -3 with a
  // floor of 0.
  Check();
}

void IntVariableFloor::Check() {
  auto* variable = _variable.get();
  if (!variable || variable->Value() >= _floor) return;
  MIRN::Systems::Utility::Log::Warning(
      variable->name() + " is " + std::to_string(variable->Value()) +
      ", which play never reaches; set to " + std::to_string(_floor));
  variable->SetValue(_floor);  // heard again here, at the floor: no further write
}

}  // namespace mirn_project_base::mirn_game::Scripts::Levels

// VariablesSaveHandler: asks for a save on every write of its variables.
// From the moment it is enabled it listens to each variable's
// onValueChanged and raises _save_Event on every notification (loading the
// save file notifies too). Initialize has no set-up of its own: it reports
// itself initialised at once. _save_Event is required.
#pragma once

#include <vector>

#include "framework/core/events.h"
#include "framework/core/mirn_system.h"
#include "framework/variables/variable.h"

namespace mirn_project_base::mirn_game::Scripts::Utils {

class VariablesSaveHandler : public MIRN::Systems::Core::MirnSystem {
 public:
  static void Describe(engine::TypeBuilder<VariablesSaveHandler>& t);

  void OnEnabled() override;
  void Initialize() override;
  void Validate(engine::ContentReport& report) const override;

  std::vector<engine::Ref<MIRN::Systems::Core::ReactiveVariables::Variable>>& variables() {
    return _variables;
  }
  void SetSaveEvent(MIRN::Systems::Core::Events::SimpleEvent* event) { _save_Event = event; }

 private:
  void OnChanged();

  std::vector<engine::Ref<MIRN::Systems::Core::ReactiveVariables::Variable>> _variables;
  engine::Ref<MIRN::Systems::Core::Events::SimpleEvent> _save_Event;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Utils

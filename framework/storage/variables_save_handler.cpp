/*
 * Turns each change notice of the listed variables into a raise of one shared event. Nothing is
 * stored here: a StorageSystem that lists the same event in onSaveEvents does the writing. Notices
 * are not gathered, so ten writes raise the event ten times.
 */
#include "framework/storage/variables_save_handler.h"

#include "platform/core/reflection.h"

namespace mirn_project_base::mirn_game::Scripts::Utils {

void VariablesSaveHandler::Describe(engine::TypeBuilder<VariablesSaveHandler>& t) {
  t.Field("_variables", &VariablesSaveHandler::_variables,
          "Variables whose every write asks for a save");
  t.Field("_save_Event", &VariablesSaveHandler::_save_Event, "Event raised to ask for a save",
          engine::ReferenceRole::Raises);
}

void VariablesSaveHandler::OnEnabled() {
  MirnSystem::OnEnabled();
  // Null entries are passed over, so the other variables are still heard; Validate reports the
  // gaps.
  for (auto& variable : _variables)
    if (auto* v = variable.get())
      subscriptions_.Add(*v, v->onValueChanged,
                         engine::Callback<>::Bind<&VariablesSaveHandler::OnChanged>(this));
}

void VariablesSaveHandler::Initialize() {
  MirnSystem::Initialize();
  MIRN::Systems::Utility::CallbackExtensions::Fire(onSystemInitialized);
}

void VariablesSaveHandler::OnChanged() {
  // Without an event the change passes silently at run time.
  if (_save_Event) _save_Event->Invoke();
}

void VariablesSaveHandler::Validate(engine::ContentReport& report) const {
  if (!_save_Event) report.Error(name() + "/_save_Event", "a save event is required");
  for (size_t i = 0; i < _variables.size(); ++i)
    if (!_variables[i])
      report.Error(name() + "/_variables/" + std::to_string(i), "names no variable");
}

}  // namespace mirn_project_base::mirn_game::Scripts::Utils

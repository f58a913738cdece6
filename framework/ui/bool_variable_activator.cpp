/*
 * Switches two lists of entities by a boolean variable and then has the enclosing screen's UI
 * state activated again. ToggleObjectActivation sets both lists at once and passes on to
 * EnsureStateActivation, which queues RefreshScreen on the engine's scheduler. The entities
 * therefore change inside the variable's notification, the screen only later.
 */
#include "framework/ui/bool_variable_activator.h"

#include "platform/core/reflection.h"

#include "framework/ui/ui_behaviour.h"
#include "framework/ui/ui_diagnostics.h"
#include "framework/ui/ui_state.h"
#include "platform/engine/engine.h"

namespace MIRN::Systems::Utility {

using UI::UIBehaviour;

void BoolVariableActivator::Describe(engine::TypeBuilder<BoolVariableActivator>& t) {
  t.Field("_variable", &BoolVariableActivator::_variable, "The switch followed",
          engine::ReferenceRole::Displays);
  t.Field("_activeObjects", &BoolVariableActivator::_activeObjects,
          "Entities active while it is true");
  t.Field("_inactiveObjects", &BoolVariableActivator::_inactiveObjects,
          "Entities active while it is false");
  t.Method("ToggleObjectActivation", &BoolVariableActivator::ToggleObjectActivation,
           "Flips the variable");
}

void BoolVariableActivator::OnEnabled() {
  ToggleObjectActivation();
  if (auto* v = _variable.get())
    subscriptions().Add(
        *v, v->onValueChanged,
        engine::Callback<>::Bind<&BoolVariableActivator::ToggleObjectActivation>(this));
}

void BoolVariableActivator::Validate(engine::ContentReport& report) const {
  std::string where = entity().path();
  if (!_variable) report.Error(where, "BoolVariableActivator needs its \"_variable\"");
  if (!entity().GetComponentInParent<UIBehaviour>(true))
    report.Error(where,
                 "BoolVariableActivator needs a screen (UIBehaviour) on its entity or above");
}

// Applies the variable's present value without writing it. A repeated call sets the same activity
// again and queues one more refresh.
void BoolVariableActivator::ToggleObjectActivation() {
  auto* v = _variable.get();
  if (!v) {
    UI::WarnOnce(warnedNoVariable_,
                 "BoolVariableActivator on " + entity().path() + " has no variable");
    return;
  }
  bool value = v->Value();
  for (auto& e : _activeObjects)
    if (engine::Entity* entity = e.get()) entity->SetActive(value);
  // Runs second, so an entity in both lists ends up with the opposite of the variable: inactive
  // when it is true.
  for (auto& e : _inactiveObjects)
    if (engine::Entity* entity = e.get()) entity->SetActive(!value);
  EnsureStateActivation();
}

void BoolVariableActivator::EnsureStateActivation() {
  engine::Engine* e = scene().engineIfAny();
  if (!e) return;
  // The component may be destroyed during the delay; the call holds a reference it can test
  // instead of a bare this.
  engine::Ref<BoolVariableActivator> self = this;
  e->scheduler().CallDelayed(kRefreshDelay, [self] {
    if (BoolVariableActivator* activator = self.get()) activator->RefreshScreen();
  });
}

void BoolVariableActivator::RefreshScreen() {
  // The screen is looked up when the delay ends, so a move to another parent in between is
  // respected.
  UIBehaviour* screen = entity().GetComponentInParent<UIBehaviour>(true);
  if (!screen) {
    UI::WarnOnce(warnedNoScreen_, "BoolVariableActivator on " + entity().path() +
                                      " is not inside a screen; nothing to refresh");
    return;
  }
  if (UI::UIState* state = screen->currentActiveState.get()) state->Activate();
}

}  // namespace MIRN::Systems::Utility

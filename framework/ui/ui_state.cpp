/*
 * Lets a state asset ask its UISystem to make it current, so callers need only the state and not
 * the system. Validate reports a missing `_system` in the content; Activate copes with the same
 * gap at run time.
 */
#include "framework/ui/ui_state.h"

#include "platform/core/reflection.h"

#include "framework/ui/ui_diagnostics.h"
#include "framework/ui/ui_sub_state.h"
#include "framework/ui/ui_system.h"

namespace MIRN::Systems::UI {

void UIState::Describe(engine::TypeBuilder<UIState>& t) {
  t.MenuPath("MIRN/Systems/UI/UIState");
  t.Field("_system", &UIState::_system, "The UI state machine this state belongs to");
  t.Field("isPopUp", &UIState::isPopUp, "Shown over the state below it, which comes back after it");
  t.Field("subStates", &UIState::subStates,
          "Sub-states that belong with this state (a note for authors)");
  t.Method("Activate", &UIState::Activate, "Makes this the current UI state",
           engine::ReferenceRole::Opens);
}

void UIState::Activate() {
  if (UISystem* system = _system.get()) {
    // This is a request: a lock may refuse it, and a remembered state may become current in its
    // place.
    system->ChangeState(this);
    return;
  }
  WarnOnce(warnedNoSystem_, "UIState " + name() + " has no UISystem; Activate ignored");
}

void UIState::Validate(engine::ContentReport& report) const {
  if (!_system) report.Error(name(), "UIState needs its \"_system\" (a UISystem)");
}

}  // namespace MIRN::Systems::UI

/*
 * Sets the engine clock's time scale to 0 while a UI system is in a listed state, and restores it
 * afterwards. State changes arrive in OnStateChanged, which calls Stop or Resume. `stopped_`
 * records whether this component holds the clock, and `resumeScale_` what to put back.
 */
#include "framework/ui/stop_time_in_states.h"

#include <algorithm>

#include "framework/ui/ui_diagnostics.h"
#include "framework/ui/ui_state.h"
#include "framework/ui/ui_system.h"
#include "platform/core/reflection.h"
#include "platform/core/trace.h"
#include "platform/engine/engine.h"

namespace MIRN::Systems::UI {

void StopTimeInStates::Describe(engine::TypeBuilder<StopTimeInStates>& t) {
  t.Field("_system", &StopTimeInStates::_system, "The UI system whose state is followed");
  t.Field("_states", &StopTimeInStates::_states, "States in which the game's time stands still");
}

void StopTimeInStates::OnEnabled() {
  UISystem* system = _system.get();
  if (!system) return;
  subscriptions().Add(*system, system->onStateChanged,
                      engine::Callback<UIState*>::Bind<&StopTimeInStates::OnStateChanged>(this));
  // Applies the state that is already current, since the subscription reports only changes.
  OnStateChanged(system->CurrentState.get());
}

void StopTimeInStates::OnDisabled() {
  Resume();
}

void StopTimeInStates::OnStateChanged(UIState* state) {
  // A null state counts as not listed, so time runs.
  const bool listed =
      state && std::any_of(_states.begin(), _states.end(),
                           [state](const engine::Ref<UIState>& s) { return s.get() == state; });
  if (listed)
    Stop();
  else
    Resume();
}

void StopTimeInStates::Stop() {
  engine::Engine* e = scene().engineIfAny();
  // Going from one listed state to another must not save the scale again, or 0 would become the
  // value to restore. A clock found at 0.5 goes to 0 and later returns to 0.5.
  if (stopped_ || !e) return;
  stopped_ = true;
  resumeScale_ = e->clock().timeScale;
  e->clock().timeScale = 0;
  if (engine::Trace::enabled()) engine::Trace::Write("game time stopped");
}

void StopTimeInStates::Resume() {
  engine::Engine* e = scene().engineIfAny();
  // Without a Stop before it, Resume must leave the clock alone, or it would write an old scale
  // over one set elsewhere.
  if (!stopped_ || !e) return;
  stopped_ = false;
  e->clock().timeScale = resumeScale_;
  if (engine::Trace::enabled()) engine::Trace::Write("game time runs");
}

void StopTimeInStates::Validate(engine::ContentReport& report) const {
  std::string where = entity().path();
  if (!_system) report.Error(where, "StopTimeInStates needs its \"_system\"");
  if (_states.empty()) report.Warning(where, "StopTimeInStates lists no state: it never stops");
}

}  // namespace MIRN::Systems::UI

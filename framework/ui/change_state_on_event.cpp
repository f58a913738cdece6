/*
 * Turns an event into a delayed activation of a UI state. OnEnabled ties ChangeState to one event
 * and Cancel to the other; both work on handle_, which names the call last queued on the engine's
 * scheduler. ChangeState goes through Cancel first, which is what keeps a single activation
 * pending.
 */
#include "framework/ui/change_state_on_event.h"

#include "platform/core/reflection.h"

#include "framework/ui/ui_diagnostics.h"
#include "framework/ui/ui_state.h"
#include "platform/engine/engine.h"

namespace MIRN::Systems::UI {

void ChangeStateOnEvent::Describe(engine::TypeBuilder<ChangeStateOnEvent>& t) {
  t.Field("_event", &ChangeStateOnEvent::_event, "Event that schedules the change",
          engine::ReferenceRole::Hears);
  t.Field("_cancelEvent", &ChangeStateOnEvent::_cancelEvent, "Event that drops a pending change",
          engine::ReferenceRole::Hears);
  t.Field("_state", &ChangeStateOnEvent::_state, "UI state activated",
          engine::ReferenceRole::Opens);
  t.Field("_delay", &ChangeStateOnEvent::_delay, "Seconds between the event and the change");
  t.Method("ChangeState", &ChangeStateOnEvent::ChangeState, "Schedules the change now");
  t.Method("Cancel", &ChangeStateOnEvent::Cancel, "Drops a pending change");
}

void ChangeStateOnEvent::OnEnabled() {
  subscriptions().Subscribe(_event.get(),
                            engine::Callback<>::Bind<&ChangeStateOnEvent::ChangeState>(this));
  subscriptions().Subscribe(_cancelEvent.get(),
                            engine::Callback<>::Bind<&ChangeStateOnEvent::Cancel>(this));
}

void ChangeStateOnEvent::Validate(engine::ContentReport& report) const {
  if (!_state) report.Error(entity().path(), "ChangeStateOnEvent needs its \"_state\"");
  if (!_event) report.Error(entity().path(), "ChangeStateOnEvent needs its \"_event\"");
}

void ChangeStateOnEvent::ChangeState() {
  // Comes before the checks, so a request that finds no state or engine still drops the earlier
  // one. With a delay of 2 s and events at 0 s and 1.5 s, the activation comes at 3.5 s.
  Cancel();
  // The queued call keeps this copy; assigning _state later does not redirect a pending
  // activation.
  engine::Ref<UIState> state = _state;
  if (!state) {
    WarnOnce(warnedNoState_,
             "ChangeStateOnEvent on " + entity().path() + " has no state to activate");
    return;
  }
  engine::Engine* e = scene().engineIfAny();
  if (!e) return;
  handle_ = e->scheduler().CallDelayed(
      _delay,
      [state] {
        if (UIState* s = state.get()) s->Activate();
      },
      &entity());
}

void ChangeStateOnEvent::Cancel() {
  // Also reached with an empty handle, on the first request, and with a finished one after an
  // activation has run.
  if (engine::Engine* e = scene().engineIfAny()) e->scheduler().Kill(handle_);
  handle_ = {};
}

}  // namespace MIRN::Systems::UI

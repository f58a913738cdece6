/*
 * Answers a back press with authored calls when the UI system is in the configured state.
 * OnEnabled and OnFirstFrame both lead to Listen, which subscribes OnBack; OnBack then filters
 * each press before it invokes onBack. listeningTo_ records that a subscription was made, so the
 * first-frame attempt does not add a second one.
 */
#include "framework/ui/back_action.h"

#include "framework/ui/ui_diagnostics.h"
#include "framework/ui/ui_state.h"
#include "framework/ui/ui_system.h"
#include "platform/core/reflection.h"
#include "platform/core/trace.h"
#include "platform/scene/scene.h"

namespace MIRN::Systems::UI {

void BackAction::Describe(engine::TypeBuilder<BackAction>& t) {
  t.Field("_system", &BackAction::_system, "The UI system whose current state is asked");
  t.Field("_state", &BackAction::_state, "The state in which the back key does this");
  t.Field("onBack", &BackAction::onBack, "What the back key does in that state");
}

void BackAction::OnEnabled() {
  // Listen leaves this untouched when it finds no event system, so an old reference would stop the
  // first-frame retry.
  listeningTo_ = nullptr;
  Listen();
}

void BackAction::OnFirstFrame() {
  if (!listeningTo_) Listen();
}

void BackAction::Listen() {
  auto* events = scene().FindFirstActive<engine::ui::UiEventSystem>();
  if (!events) return;
  listeningTo_ = events;
  subscriptions().Add(*events, events->onBack,
                      engine::Callback<engine::ui::BackPress&>::Bind<&BackAction::OnBack>(this));
}

void BackAction::OnBack(engine::ui::BackPress& press) {
  if (press.handled) return;
  UISystem* system = _system.get();
  // A press refused here stays unhandled, so another listener can still take it.
  if (!system || !_state || system->CurrentState.get() != _state.get()) return;
  press.handled = true;
  if (engine::Trace::enabled()) engine::Trace::Write("back in " + _state->name());
  onBack.Invoke();
}

void BackAction::Validate(engine::ContentReport& report) const {
  std::string where = entity().path();
  if (!_system) report.Error(where, "BackAction needs its \"_system\"");
  if (!_state) report.Error(where, "BackAction needs the \"_state\" it acts in");
}

}  // namespace MIRN::Systems::UI

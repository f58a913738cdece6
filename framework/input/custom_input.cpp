/*
 * Keeps the hub's press count, drag flag and double-tap detection by subscribing to the hub's own
 * lists, so this state changes through the same Fire calls that reach outside listeners. OnEnabled
 * attaches the handlers; OnDisabled detaches them and cancels the pending tap reset.
 */
#include "framework/input/custom_input.h"

#include "platform/core/reflection.h"
#include "platform/engine/engine.h"

namespace MIRN::Systems::Input {

void CustomInput::Describe(engine::TypeBuilder<CustomInput>& t) {
  t.MenuPath("MIRN/Input/Custom input");
  t.Field("_awake", &CustomInput::_awake,
          "Event on which the hub resets its count of presses (the app's awake)",
          engine::ReferenceRole::Hears);
}

void CustomInput::OnEnabled() {
  using engine::Callback;
  subscriptions_.Add(*this, onBeginDrag, Callback<>::Bind<&CustomInput::HandleBeginDrag>(this));
  subscriptions_.Add(*this, onEndDrag, Callback<>::Bind<&CustomInput::HandleEndDrag>(this));
  subscriptions_.Add(*this, onPointerDown, Callback<>::Bind<&CustomInput::HandlePointerDown>(this));
  subscriptions_.Add(*this, onPointerUp, Callback<>::Bind<&CustomInput::HandlePointerUp>(this));
  subscriptions_.Subscribe(_awake.get(), Callback<>::Bind<&CustomInput::HandleAwake>(this));
}

void CustomInput::OnDisabled() {
  subscriptions_.Clear();
  KillTapReset();
}

void CustomInput::Validate(engine::ContentReport& report) const {
  if (!_awake) report.Error(name(), "CustomInput needs its \"_awake\" event");
}

void CustomInput::KillTapReset() {
  if (engine::Engine* e = engineIfAny()) e->scheduler().Kill(_touchResetRoutine);
  _touchResetRoutine = {};
}

// Each press restarts the window. Presses at 0, 0.2 and 0.4 s count 1, 2 and 1: the second fires
// onDoubleTap and zeroes the count, the third begins a new pair. After a gap of 0.3 s the timer
// has already zeroed it.
void CustomInput::HandlePointerDown() {
  ++touchCount;
  ++consecutiveTapCount;
  KillTapReset();
  engine::Ref<CustomInput> self = this;
  if (engine::Engine* e = engineIfAny())
    _touchResetRoutine = e->scheduler().CallDelayed(kDoubleTapWindow, [self] {
      if (CustomInput* hub = self.get()) hub->consecutiveTapCount = 0;
    });
  if (consecutiveTapCount >= 2) {
    // Cleared before firing, so listeners already see 0.
    consecutiveTapCount = 0;
    Utility::CallbackExtensions::Fire(onDoubleTap);
  }
}

}  // namespace MIRN::Systems::Input

/*
 * Turns the hub's own callback lists into state: the touch count, the drag flag and the run of
 * quick presses. OnEnabled hooks the handlers up and OnDisabled removes them together with any
 * pending tap reset. The double-tap window is a delayed call that each press cancels and schedules
 * anew, so it is measured from the latest press.
 */
#include "framework/input/custom_input.h"

#include <cmath>
#include <string>

#include "platform/core/reflection.h"
#include "platform/core/trace.h"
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
  subscriptions_.Add(  // for the trace alone
      *this, onDrag, Callback<engine::ui::PointerEventData&>::Bind<&CustomInput::HandleDrag>(this));
  subscriptions_.Subscribe(_awake.get(), Callback<>::Bind<&CustomInput::HandleAwake>(this));
}

// The delayed reset belongs to the scheduler, not to the subscriptions, so it has to be cancelled
// separately.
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

// Positions arrive with the origin at the bottom, so y is flipped: at a display height of 1920, y
// 420 is written as 1500. Without an engine the default display height stands in.
void CustomInput::TraceInput(const char* what, engine::Vec2 position, bool withTouches) const {
  engine::Engine* e = engineIfAny();
  const float height = e ? e->display().size().y : engine::ui::Display::kDefaultSize.y;
  std::string line = std::string("input: ") + what + " " + std::to_string(std::lround(position.x)) +
                     " " + std::to_string(std::lround(height - position.y));
  if (withTouches) line += " touches " + std::to_string(touchCount);
  engine::Trace::Write(line);
}

void CustomInput::HandleBeginDrag() {
  isDragging = true;
  if (engine::Trace::enabled()) TraceInput("drag start", pointerPosition, false);
}

void CustomInput::HandleEndDrag() {
  isDragging = false;
  if (engine::Trace::enabled()) TraceInput("drag end", pointerPosition, false);
}

void CustomInput::HandleDrag(engine::ui::PointerEventData& eventData) {
  if (engine::Trace::enabled()) TraceInput("drag", eventData.position, false);
}

// Counts before tracing, so the line shows the touches that remain.
void CustomInput::HandlePointerUp() {
  --touchCount;
  if (engine::Trace::enabled()) TraceInput("release", pointerPosition, true);
}

// IsPointerDown tests for exactly one touch, so a count left over in this shared asset would skew
// it.
void CustomInput::HandleAwake() {
  touchCount = 0;
  if (engine::Trace::enabled()) engine::Trace::Write("input: touches reset");
}

// Leaves consecutiveTapCount alone, so an extra finger cannot complete a double tap.
void CustomInput::ExtraTouchDown(engine::Vec2 position) {
  ++touchCount;
  if (engine::Trace::enabled()) TraceInput("extra finger down", position, true);
}

void CustomInput::ExtraTouchUp(engine::Vec2 position) {
  --touchCount;
  if (engine::Trace::enabled()) TraceInput("extra finger up", position, true);
}

// Presses at 0, 0.2, 0.4 and 0.6 seconds fire a double tap at 0.2 and 0.6: each pair brings the
// count to 2 and sets it back to 0. A gap longer than the window lets the delayed call zero the
// count first.
void CustomInput::HandlePointerDown() {
  ++touchCount;
  ++consecutiveTapCount;
  if (engine::Trace::enabled()) TraceInput("press", pointerPosition, true);
  KillTapReset();
  // The delayed call holds a reference it can test, instead of a bare `this`.
  engine::Ref<CustomInput> self = this;
  if (engine::Engine* e = engineIfAny())
    _touchResetRoutine = e->scheduler().CallDelayed(kDoubleTapWindow, [self] {
      if (CustomInput* hub = self.get()) hub->consecutiveTapCount = 0;
    });
  if (consecutiveTapCount >= 2) {
    // Cleared before firing, so listeners see 0 and the next press begins a new pair.
    consecutiveTapCount = 0;
    if (engine::Trace::enabled()) TraceInput("double tap", pointerPosition, false);
    Utility::CallbackExtensions::Fire(onDoubleTap);
  }
}

}  // namespace MIRN::Systems::Input

// CustomInput: the input hub, a shared asset through which game code hears
// the pointer. The scene's InputArea fires its lists; movement, the tap-to-
// play prompt and pointer raycasts listen to them. While loaded it counts
// presses and releases (touchCount), tracks drags and detects double taps: a
// press less than 0.25 s after the previous press fires onDoubleTap (the
// 2nd, 4th, ... of a quick series). Its own handlers are added when it is
// loaded, before any listener of the scene, so they run first. Main thread.
//
// The lists are about the pointer that drives the UI (the first finger down,
// or the mouse). Fingers that join it are counted in touchCount as well,
// through ExtraTouchDown and ExtraTouchUp, and fire nothing: while two are
// down IsPointerDown is false, and a second finger lifted does not release.
//
// With tracing on it writes a line at each press, release, drag start, drag
// movement, drag end, double tap, extra finger and reset, with the pointer's
// position in screen pixels from the top-left corner (as in a screenshot)
// and the count of touches after it:
//   input: press 540 1500 touches 1
//   input: drag start 560 1500 / input: drag 580 1490 / input: drag end 600 1490
//   input: double tap 540 1500
//   input: release 600 1490 touches 0
//   input: extra finger down 300 400 touches 2 / input: extra finger up 300 400 touches 1
//   input: touches reset
#pragma once

#include "framework/core/events.h"
#include "platform/assets/asset_object.h"
#include "platform/core/callback_list.h"
#include "platform/core/reflection_fwd.h"
#include "platform/core/subscriptions.h"
#include "platform/time/scheduler.h"
#include "platform/ui/pointer_event_data.h"

namespace MIRN::Systems::Input {

class CustomInput : public engine::AssetObject {
 public:
  static constexpr float kDoubleTapWindow = 0.25f;
  static void Describe(engine::TypeBuilder<CustomInput>& t);

  void OnEnabled() override;
  void OnDisabled() override;
  void Validate(engine::ContentReport& report) const override;

  bool IsPointerDown() const { return touchCount == 1; }
  // A finger that joins the pointer goes down or up (screen pixels, origin
  // bottom-left): one touch more or less, nothing fired.
  void ExtraTouchDown(engine::Vec2 position);
  void ExtraTouchUp(engine::Vec2 position);

  engine::CallbackList<engine::ui::PointerEventData&> onDrag;
  engine::CallbackList<> onBeginDrag;
  engine::CallbackList<> onEndDrag;
  engine::CallbackList<> onPointerUp;
  engine::CallbackList<> onPointerDown;
  engine::CallbackList<> onClick;
  engine::CallbackList<> onDoubleTap;

  int touchCount = 0;
  int consecutiveTapCount = 0;
  bool isDragging = false;
  // Where the pointer was at the last notification the input area passed on
  // (screen pixels, origin bottom-left); what the trace lines show.
  engine::Vec2 pointerPosition;

 private:
  void HandleBeginDrag();
  void HandleEndDrag();
  void HandleDrag(engine::ui::PointerEventData& eventData);
  void HandlePointerDown();
  void HandlePointerUp();
  void HandleAwake();
  void KillTapReset();
  // "input: WHAT X Y" with the position from the top-left, and the count of
  // touches when `withTouches`.
  void TraceInput(const char* what, engine::Vec2 position, bool withTouches) const;

  engine::Ref<Core::Events::SimpleEvent> _awake;
  engine::RoutineHandle _touchResetRoutine;
  engine::Subscriptions subscriptions_;
};

}  // namespace MIRN::Systems::Input

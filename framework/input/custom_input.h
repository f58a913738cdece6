// CustomInput: the input hub, a shared asset through which game code hears
// the pointer. The scene's InputArea fires its lists; movement, the tap-to-
// play prompt and pointer raycasts listen to them. While loaded it counts
// presses and releases (touchCount), tracks drags and detects double taps: a
// press less than 0.25 s after the previous press fires onDoubleTap (the
// 2nd, 4th, ... of a quick series). Its own handlers are added when it is
// loaded, before any listener of the scene, so they run first. Main thread.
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

 private:
  void HandleBeginDrag() { isDragging = true; }
  void HandleEndDrag() { isDragging = false; }
  void HandlePointerDown();
  void HandlePointerUp() { --touchCount; }
  void HandleAwake() { touchCount = 0; }
  void KillTapReset();

  engine::Ref<Core::Events::SimpleEvent> _awake;
  engine::RoutineHandle _touchResetRoutine;
  engine::Subscriptions subscriptions_;
};

}  // namespace MIRN::Systems::Input

// PointerDriver: feeds one pointer into a UiEventSystem, as a finger would:
// Press, MoveTo, Release, Tap. Tests use it now; the window backend and the
// self-playing mode later.
//
// It works in the pixels of its own screen size (by default the event
// system's), scaled to the event system's screen when they differ, with the
// origin at the bottom-left or, for window coordinates, the top-left. A press
// while pressed is ignored; Tap while pressed releases first. Calls on a driver
// whose event system is gone do nothing.
#pragma once

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/ui_event_system.h"

namespace engine::ui {

enum class ScreenOrigin { BottomLeft, TopLeft };

class PointerDriver {
 public:
  // A zero screen size means the event system's, whatever it becomes.
  explicit PointerDriver(UiEventSystem& events, Vec2 screenSize = {},
                         ScreenOrigin origin = ScreenOrigin::BottomLeft);

  void Press(float x, float y);
  void MoveTo(float x, float y);
  void Release();
  void Tap(float x, float y);
  // Feeds `events` from now on, with no press held (the new system has seen
  // none): the content that made the old one was loaded again.
  void Retarget(UiEventSystem& events);

  bool pressed() const { return pressed_; }
  // The last position given, in the driver's own pixels.
  Vec2 position() const { return position_; }
  Vec2 screenSize() const;

  // Converts a point of the driver's screen to the event system's pixels.
  Vec2 ToEventPixels(Vec2 point) const;

 private:
  Ref<UiEventSystem> events_;
  Vec2 screenSize_;
  ScreenOrigin origin_;
  Vec2 position_;
  bool pressed_ = false;
};

}  // namespace engine::ui

// VirtualFinger: a finger that keys hold down. It drives one reserved pointer
// (kPointerId) through a PointerDriver, the path the mouse and real fingers
// take, so what it does is what a hand would do and nothing in the game tells
// them apart: Press puts it down at its rest point (low in the middle of the
// screen, where a thumb rests), and while it is down and steering, Frame
// slides it sideways at kSteerSpeed screen heights per second (as far as a
// drag moves the course is set by the height), kept on the screen; Release
// lifts it where it is. Tap presses and releases it at once on a point, as a
// finger tapping a button. Positions are the event system's screen pixels,
// origin bottom-left. Main thread only.
#pragma once

#include "platform/core/math.h"
#include "platform/ui/pointer_driver.h"
#include "platform/ui/ui_event_system.h"

namespace engine::ui {

class VirtualFinger {
 public:
  // Real fingers are numbered from 1 up, the smallest free first, and the
  // mouse is 0: no screen holds ninety fingers.
  static constexpr int kPointerId = 90;
  // Where it goes down, as fractions of the screen from the bottom left.
  static constexpr Vec2 kRestPoint{0.5f, 0.32f};
  static constexpr float kSteerSpeed = 0.4f;

  explicit VirtualFinger(UiEventSystem& events);
  // Drives `events` from now on, with the finger up (the new system saw none).
  void Retarget(UiEventSystem& events);

  void Press();
  void Release();
  void Tap(Vec2 screenPoint);
  bool down() const { return driver_.pressed(kPointerId); }
  // -1 steers left, 1 right, 0 not at all.
  void SetSteer(int direction) { steer_ = direction; }
  int steer() const { return steer_; }
  void Frame(float seconds);
  Vec2 position() const { return driver_.position(kPointerId); }
  // The point it goes down at on the current screen.
  Vec2 RestPoint() const;

 private:
  PointerDriver driver_;
  int steer_ = 0;
};

}  // namespace engine::ui

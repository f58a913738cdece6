/*
 * Turns presses, taps and steering into calls on a pointer driver, all under one reserved pointer
 * id.
 */
#include "platform/ui/virtual_finger.h"

#include <algorithm>

namespace engine::ui {

VirtualFinger::VirtualFinger(UiEventSystem& events) : driver_(events) {}

void VirtualFinger::Retarget(UiEventSystem& events) {
  driver_.Retarget(events);
}

Vec2 VirtualFinger::RestPoint() const {
  const Vec2 screen = driver_.screenSize();
  return {screen.x * kRestPoint.x, screen.y * kRestPoint.y};
}

void VirtualFinger::Press() {
  const Vec2 p = RestPoint();
  driver_.Press(p.x, p.y, kPointerId);
}

void VirtualFinger::Release() {
  driver_.Release(kPointerId);
}

void VirtualFinger::Tap(Vec2 screenPoint) {
  driver_.Tap(screenPoint.x, screenPoint.y, kPointerId);
}

void VirtualFinger::Frame(float seconds) {
  // The negated comparison also turns away a NaN time.
  if (!down() || steer_ == 0 || !(seconds > 0)) return;
  const Vec2 screen = driver_.screenSize();
  const Vec2 at = position();
  // On a screen 1000 wide and 2000 high, steering right for 0.1 seconds adds 0.4 * 2000 * 0.1 = 80
  // pixels. The inner max keeps the upper bound from falling below the lower one, which std::clamp
  // requires.
  const float x = std::clamp(at.x + static_cast<float>(steer_) * kSteerSpeed * screen.y * seconds,
                             0.0f, std::max(0.0f, screen.x - 1));
  if (x != at.x) driver_.Move(x, at.y, kPointerId);
}

}  // namespace engine::ui

/*
 * Stores the pointer in the driver's own pixels and converts it as each event is sent, so a
 * resized event screen counts from the next event and Release can report the last position given.
 */
#include "platform/ui/pointer_driver.h"

namespace engine::ui {

PointerDriver::PointerDriver(UiEventSystem& events, Vec2 screenSize, ScreenOrigin origin)
    : events_(&events), screenSize_(screenSize), origin_(origin) {}

void PointerDriver::Retarget(UiEventSystem& events) {
  events_ = &events;
  pressed_ = false;
}

Vec2 PointerDriver::screenSize() const {
  if (screenSize_.x > 0 && screenSize_.y > 0) return screenSize_;
  UiEventSystem* events = events_.get();
  return events ? events->screenSize() : Display::kDefaultSize;
}

Vec2 PointerDriver::ToEventPixels(Vec2 point) const {
  UiEventSystem* events = events_.get();
  Vec2 own = screenSize();
  Vec2 target = events ? events->screenSize() : own;
  // Flipped before scaling, because y is measured against the driver's own height: from a 200x100
  // top-left screen to a 400x200 event screen, (50, 30) becomes (50, 70), then (100, 140).
  if (origin_ == ScreenOrigin::TopLeft) point.y = own.y - point.y;
  return {point.x * target.x / own.x, point.y * target.y / own.y};
}

void PointerDriver::Press(float x, float y) {
  UiEventSystem* events = events_.get();
  if (!events || pressed_) return;
  position_ = {x, y};
  pressed_ = true;
  events->PointerDown(ToEventPixels(position_));
}

void PointerDriver::MoveTo(float x, float y) {
  position_ = {x, y};
  if (UiEventSystem* events = events_.get()) events->PointerMove(ToEventPixels(position_));
}

void PointerDriver::Release() {
  if (!pressed_) return;
  pressed_ = false;
  if (UiEventSystem* events = events_.get()) events->PointerUp(ToEventPixels(position_));
}

void PointerDriver::Tap(float x, float y) {
  // The earlier press ends at its own last position; left held, it would make Press ignore the new
  // point.
  if (pressed_) Release();
  Press(x, y);
  Release();
}

}  // namespace engine::ui

/*
 * Keeps each finger's last position and the list of those down, and passes their changes to the
 * event system in its own pixels. Press and Move store positions unconverted, and Release converts
 * the stored one on lifting, so a change of screen size in between is taken into account.
 */
#include "platform/ui/pointer_driver.h"

#include <algorithm>

namespace engine::ui {

PointerDriver::PointerDriver(UiEventSystem& events, Vec2 screenSize, ScreenOrigin origin)
    : events_(&events), screenSize_(screenSize), origin_(origin) {}

void PointerDriver::Retarget(UiEventSystem& events) {
  events_ = &events;
  down_.clear();
}

Vec2 PointerDriver::screenSize() const {
  // Both sides must be positive: 800 by 0 counts as no size given.
  if (screenSize_.x > 0 && screenSize_.y > 0) return screenSize_;
  UiEventSystem* events = events_.get();
  return events ? events->screenSize() : Display::kDefaultSize;
}

Vec2 PointerDriver::ToEventPixels(Vec2 point) const {
  UiEventSystem* events = events_.get();
  Vec2 own = screenSize();
  Vec2 target = events ? events->screenSize() : own;
  // The flip uses the driver's own height, so it comes before the scaling: on a 200 by 100
  // top-left screen feeding 400 by 200, (50, 30) becomes (50, 70), then (100, 140).
  if (origin_ == ScreenOrigin::TopLeft) point.y = own.y - point.y;
  return {point.x * target.x / own.x, point.y * target.y / own.y};
}

PointerDriver::Finger& PointerDriver::Known(int finger) {
  for (Finger& f : known_)
    if (f.id == finger) return f;
  // Adding a finger can move the others in memory, so don't keep a returned reference across a
  // call with a new number.
  return known_.emplace_back(Finger{finger, {}});
}

bool PointerDriver::pressed(int finger) const {
  return std::find(down_.begin(), down_.end(), finger) != down_.end();
}

Vec2 PointerDriver::position(int finger) const {
  for (const Finger& f : known_)
    if (f.id == finger) return f.position;
  return {};
}

void PointerDriver::Press(float x, float y, int finger) {
  UiEventSystem* events = events_.get();
  if (!events || pressed(finger)) return;
  Known(finger).position = {x, y};
  down_.push_back(finger);
  events->PointerDown(ToEventPixels({x, y}), PointerButton::Left, finger);
}

void PointerDriver::Move(float x, float y, int finger) {
  Known(finger).position = {x, y};
  if (UiEventSystem* events = events_.get()) events->PointerMove(ToEventPixels({x, y}), finger);
}

void PointerDriver::Release(int finger) {
  auto it = std::find(down_.begin(), down_.end(), finger);
  if (it == down_.end()) return;
  down_.erase(it);
  if (UiEventSystem* events = events_.get())
    events->PointerUp(ToEventPixels(Known(finger).position), PointerButton::Left, finger);
}

void PointerDriver::Tap(float x, float y, int finger) {
  if (pressed(finger)) Release(finger);
  Press(x, y, finger);
  Release(finger);
}

}  // namespace engine::ui

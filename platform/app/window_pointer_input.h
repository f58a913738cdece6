// WindowPointerInput: plays the UI with a window's fingers and its mouse.
//
// Each pointer's down, move and up (window coordinates, origin top left) go
// to a PointerDriver as the finger of the same id, converted to the
// drawable's pixels; a resize gives the
// event system (and through it every canvas) and the cameras the drawable's
// new size. Back goes to the event system's PressBack. It starts with the
// window's sizes at construction. The window
// going inactive while fingers are down cancels their presses the way the
// event system ends them when it is disabled: pointer up and end of drag, no
// click; a release heard later for one of them is ignored. A press of a
// finger that is held ends that press first: its release was lost (the app
// hears no pointer while it is paused).
// Events for an event system that is gone are ignored. Main thread only.
#pragma once

#include "platform/app/window_backend.h"
#include "platform/core/object.h"
#include "platform/ui/pointer_driver.h"
#include "platform/ui/ui_event_system.h"

namespace engine {

class WindowPointerInput {
 public:
  WindowPointerInput(ui::UiEventSystem& events, Vec2 windowSize, Vec2 drawableSize);

  void Handle(const WindowEvent& event);
  const ui::PointerDriver& driver() const { return driver_; }
  // Plays `events` from now on and gives it the drawable's size.
  void Retarget(ui::UiEventSystem& events);

 private:
  void Resize(Vec2 windowSize, Vec2 drawableSize);
  Vec2 ToPixels(Vec2 window) const;

  Ref<ui::UiEventSystem> events_;
  ui::PointerDriver driver_;  // in the event system's pixels, origin top left
  Vec2 pixelsPerUnit_{1, 1};  // drawable pixels per window coordinate
  Vec2 drawableSize_;         // the last one given
};

}  // namespace engine

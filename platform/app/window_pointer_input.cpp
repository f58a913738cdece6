#include "platform/app/window_pointer_input.h"

#include "platform/render/camera.h"

namespace engine {

WindowPointerInput::WindowPointerInput(ui::UiEventSystem& events, Vec2 windowSize,
                                       Vec2 drawableSize)
    : events_(&events), driver_(events, {}, ui::ScreenOrigin::TopLeft) {
  Resize(windowSize, drawableSize);
}

Vec2 WindowPointerInput::ToPixels(Vec2 window) const {
  return {window.x * pixelsPerUnit_.x, window.y * pixelsPerUnit_.y};
}

void WindowPointerInput::Resize(Vec2 windowSize, Vec2 drawableSize) {
  // A minimised window may report no size; the last one stays.
  if (!(windowSize.x > 0 && windowSize.y > 0 && drawableSize.x > 0 && drawableSize.y > 0)) return;
  // The check above keeps both divisors positive. A window of 800 by 600 with a drawable of 1600
  // by 1200 gives 2 and 2, so window point (100, 50) becomes pixel (200, 100).
  pixelsPerUnit_ = {drawableSize.x / windowSize.x, drawableSize.y / windowSize.y};
  drawableSize_ = drawableSize;
  if (ui::UiEventSystem* events = events_.get()) events->SetScreenSize(drawableSize);
}

void WindowPointerInput::Retarget(ui::UiEventSystem& events) {
  events_ = &events;
  driver_.Retarget(events);
  if (drawableSize_.x > 0 && drawableSize_.y > 0) events.SetScreenSize(drawableSize_);
}

void WindowPointerInput::Handle(const WindowEvent& event) {
  using Kind = WindowEvent::Kind;
  ui::UiEventSystem* events = events_.get();
  if (!events) return;
  Vec2 p = ToPixels(event.position);
  const int finger = event.pointerId;
  switch (event.kind) {
    case Kind::PointerDown:
      // Held already: its release was not passed on (it came while the app
      // was paused), so that press ends first, where it was.
      driver_.Release(finger);
      driver_.Press(p.x, p.y, finger);
      break;
    case Kind::PointerMove:
      driver_.Move(p.x, p.y, finger);
      break;
    case Kind::PointerUp:
      if (!driver_.pressed(finger)) break;
      driver_.Move(p.x, p.y, finger);
      driver_.Release(finger);
      break;
    case Kind::Resized:
      Resize(event.windowSize, event.drawableSize);
      break;
    case Kind::Back:
      events->PressBack();
      break;
    case Kind::ActiveChanged:
      if (!event.active && driver_.fingersDown() > 0) {
        if (events->enabled() && events->pointersDown() > 0) {
          events->SetEnabled(false);  // ends every press without a click
          events->SetEnabled(true);
        }
        driver_.ForgetAll();  // the event system has ended them
      }
      break;
    case Kind::CloseRequested:
    case Kind::KeyDown:  // keys play through KeyControls
    case Kind::KeyUp:
      break;
  }
}

}  // namespace engine

/*
 * Turns window events into calls on a pointer driver and a UI event system. Handle scales each
 * event's position from window units to pixels, then picks the call by event kind. Resize keeps
 * the scale and the last usable drawable size, which Retarget hands to a new event system. Without
 * a live event system Handle does nothing, so a resize arriving then is not recorded either.
 */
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
  switch (event.kind) {
    case Kind::PointerDown:
      driver_.Press(p.x, p.y);
      break;
    case Kind::PointerMove:
      driver_.MoveTo(p.x, p.y);
      break;
    case Kind::PointerUp:
      // Release takes no position, so the pointer is first moved to where it went up.
      driver_.MoveTo(p.x, p.y);
      driver_.Release();
      break;
    case Kind::Resized:
      Resize(event.windowSize, event.drawableSize);
      break;
    case Kind::Back:
      events->PressBack();
      break;
    case Kind::ActiveChanged:
      if (!event.active && driver_.pressed()) {
        if (events->enabled() && events->isPointerDown()) {
          events->SetEnabled(false);  // ends the press without a click
          events->SetEnabled(true);
        }
        driver_.Release();  // the event system is no longer down: nothing is sent
      }
      break;
    case Kind::CloseRequested:
      break;
  }
}

}  // namespace engine

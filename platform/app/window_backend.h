// WindowBackend: the app's window and the input that arrives through it.
//
// A backend reports what happened since the last PollEvents, oldest first:
// the user asked to close the window, the window became inactive (minimised
// or lost the focus) or active again, it was resized, and a pointer went
// down, moved or went up, in window coordinates with the origin at the top
// left, and the user pressed back (the Escape key, or a phone's back key;
// held keys do not repeat it), and a control key (see ControlKey: the arrows,
// WASD, Space and Enter, a game pad's sticks, d-pad, A and triggers) went down
// or up; held keys do not repeat, and a key held when the window stops being
// active is reported up then. Each finger on the screen is a pointer of its
// own: its id is the smallest from 1 that no other finger down has, kept
// from its press to its release; the mouse (its left button) is pointer 0,
// one more finger. A window that stops being active forgets its fingers (it
// will not hear them lifted): the receiver ends their presses. It owns the render backend
// that draws into it; Present shows the frame just drawn. Sizes are the
// window's (what pointer coordinates use) and the drawable's, in pixels
// (what the renderer and the UI use); they differ on high-density screens.
// The safe area is what the platform says no notch, rounded corner or system
// bar covers, as insets from the window's edges in window coordinates; a
// window that is told nothing reports none (the whole window is safe).
// HeadlessWindow is the null backend: no window, no events, the null
// renderer; tests and headless runs use it. Main thread only.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/render/render_backend.h"
#include "platform/ui/control_key.h"

namespace engine {

struct SafeAreaInsets {
  float left = 0, top = 0, right = 0, bottom = 0;  // window coordinates
  bool none() const { return left <= 0 && top <= 0 && right <= 0 && bottom <= 0; }
  bool operator==(const SafeAreaInsets&) const = default;
};

struct WindowEvent {
  enum class Kind {
    CloseRequested,
    ActiveChanged,
    Resized,
    PointerDown,
    PointerMove,
    PointerUp,
    Back,
    KeyDown,
    KeyUp
  };
  Kind kind = Kind::CloseRequested;
  bool active = true;  // ActiveChanged: the window is active now
  Vec2 position;       // pointer events: window coordinates, origin top left
  int pointerId = 0;   // pointer events: which finger (the mouse is 0)
  Vec2 windowSize;     // Resized: the new sizes
  Vec2 drawableSize;
  ui::ControlKey key = ui::ControlKey::Action;  // KeyDown, KeyUp

  static WindowEvent Close() { return Of(Kind::CloseRequested); }
  static WindowEvent BackPressed() { return Of(Kind::Back); }
  static WindowEvent Active(bool active) {
    WindowEvent e = Of(Kind::ActiveChanged);
    e.active = active;
    return e;
  }
  static WindowEvent Resize(Vec2 windowSize, Vec2 drawableSize) {
    WindowEvent e = Of(Kind::Resized);
    e.windowSize = windowSize;
    e.drawableSize = drawableSize;
    return e;
  }
  static WindowEvent Key(bool down, ui::ControlKey key) {
    WindowEvent e = Of(down ? Kind::KeyDown : Kind::KeyUp);
    e.key = key;
    return e;
  }
  bool isKey() const { return kind == Kind::KeyDown || kind == Kind::KeyUp; }
  static constexpr int kMousePointer = 0;
  static WindowEvent Pointer(Kind kind, Vec2 position, int pointerId = kMousePointer) {
    WindowEvent e = Of(kind);
    e.position = position;
    e.pointerId = pointerId;
    return e;
  }
  bool isPointer() const {
    return kind == Kind::PointerDown || kind == Kind::PointerMove || kind == Kind::PointerUp;
  }

 private:
  static WindowEvent Of(Kind kind) {
    WindowEvent e;
    e.kind = kind;
    return e;
  }
};

class WindowBackend {
 public:
  virtual ~WindowBackend() = default;
  virtual const char* name() const = 0;
  // False for the null backend: nothing is shown and nothing can be read back.
  virtual bool hasWindow() const = 0;

  virtual std::vector<WindowEvent> PollEvents() = 0;
  virtual Vec2 windowSize() const = 0;
  virtual Vec2 drawableSize() const = 0;

  virtual RenderBackend& renderer() = 0;
  virtual void Present() = 0;
  // Whether the screen may blank and the machine sleep while the game runs.
  virtual void KeepScreenAwake(bool /*awake*/) {}
  // Whether several fingers may drive the UI at once. The UI has one driving
  // pointer (the first finger down, or the mouse), which is what "off" asks
  // for; the fingers that join it are still reported, each with its own id,
  // so that they can be counted, and press nothing (see UiEventSystem). A
  // backend whose platform must be asked for more than one touch asks here;
  // the SDL window reads every finger either way.
  virtual void SetMultiTouch(bool /*multiTouch*/) {}
  // Fullscreen on the whole display, or back to a window of its last size.
  virtual void SetFullscreen(bool /*fullscreen*/) {}
  virtual bool fullscreen() const { return false; }
  // The size the window has, or had before it went fullscreen (window
  // coordinates): what a next run should open at.
  virtual Vec2 windowedSize() const { return windowSize(); }
  // Read again at each Resized event.
  virtual SafeAreaInsets safeAreaInsets() const { return {}; }
};

class HeadlessWindow final : public WindowBackend {
 public:
  const char* name() const override { return "headless"; }
  bool hasWindow() const override { return false; }
  std::vector<WindowEvent> PollEvents() override { return {}; }
  Vec2 windowSize() const override { return {}; }
  Vec2 drawableSize() const override { return {}; }
  RenderBackend& renderer() override { return renderer_; }
  void Present() override {}

 private:
  NullRenderBackend renderer_;
};

}  // namespace engine

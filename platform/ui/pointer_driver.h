// PointerDriver: feeds fingers into a UiEventSystem, as a hand would: Press,
// Move, Release and Tap, each for a numbered finger (0 unless given), whose
// number is its pointer id in the event system (the mouse is finger 0). Tests,
// the window backend, scripted gestures and the self-playing mode use it.
//
// It works in the pixels of its own screen size (by default the event
// system's), scaled to the event system's screen when they differ, with the
// origin at the bottom-left or, for window coordinates and reference pixels,
// the top-left. A press of a finger that is down is ignored, and so is the
// release of one that is up; Tap of a finger that is down releases it first.
// Moving a finger that is up moves it as a hovering pointer. Calls on a
// driver whose event system is gone do nothing.
#pragma once

#include <vector>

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

  void Press(float x, float y, int finger = 0);
  void Move(float x, float y, int finger = 0);
  void MoveTo(float x, float y) { Move(x, y, 0); }
  // Lifts the finger where it last was.
  void Release(int finger = 0);
  void Tap(float x, float y, int finger = 0);
  // Forgets every finger down without telling the event system (it has
  // ended them itself, as it does when it is disabled).
  void ForgetAll() { down_.clear(); }
  // Feeds `events` from now on, with no finger down (the new system has seen
  // none): the content that made the old one was loaded again.
  void Retarget(UiEventSystem& events);

  bool pressed(int finger = 0) const;
  int fingersDown() const { return static_cast<int>(down_.size()); }
  // The last position given to a finger, in the driver's own pixels.
  Vec2 position(int finger = 0) const;
  Vec2 screenSize() const;

  // Converts a point of the driver's screen to the event system's pixels.
  Vec2 ToEventPixels(Vec2 point) const;

 private:
  struct Finger {
    int id = 0;
    Vec2 position;
  };
  Finger& Known(int finger);  // its last position, made at the origin the first time

  Ref<UiEventSystem> events_;
  Vec2 screenSize_;
  ScreenOrigin origin_;
  std::vector<Finger> known_;  // every finger given so far
  std::vector<int> down_;      // the fingers down, oldest press first
};

}  // namespace engine::ui

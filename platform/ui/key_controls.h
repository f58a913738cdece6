// KeyControls: plays the UI with keys and a game pad's controls, as a finger
// would, through a VirtualFinger and a FocusNavigator. There is no second
// game logic: what the keys do reaches the game as the pointer input of one
// more finger, so it is also what a recording of the event system keeps.
//
// Which of two things a key does depends on what is on the screen. In play
// (the virtual finger is down, or the point where it rests lies on an
// element that takes drags, such as the game's input area): Up or Action
// going down puts the finger down, and it stays down while either is held;
// Left and Right slide it while held (both at once cancel out). In a menu
// (anything else, such as a popup's backdrop over the rest point): the
// arrows move the focus between the buttons, and Action taps the focused
// one; an arrow held in a menu moves the focus again after kRepeatDelay and
// then every kRepeatInterval, as held keys do in a desktop's menus. The
// focus frame is shown once a key has been used, while a menu is on the
// screen, and hidden in play; PointerUsed (the mouse or a finger moved)
// hides it until a key is pressed again.
//
// Frame advances the steering (call it once per frame in the input stage,
// with the frame's game time) and keeps the focus frame in step with the
// screen. ReleaseAll lets go of every key, as when the window loses the
// keyboard: the finger is lifted. Main thread only.
#pragma once

#include <array>
#include <optional>

#include "platform/ui/control_key.h"
#include "platform/ui/focus_navigator.h"
#include "platform/ui/ui_event_system.h"
#include "platform/ui/virtual_finger.h"

namespace engine::ui {

class KeyControls {
 public:
  static constexpr float kRepeatDelay = 0.4f;      // seconds
  static constexpr float kRepeatInterval = 0.12f;  // seconds

  explicit KeyControls(UiEventSystem& events);
  // Plays `events` from now on, with every key up.
  void Retarget(UiEventSystem& events);

  void KeyDown(ControlKey key);
  void KeyUp(ControlKey key);
  void ReleaseAll();
  void PointerUsed();
  void Frame(float seconds);

  bool held(ControlKey key) const { return held_[Index(key)]; }
  // Whether the keys play (rather than navigate a menu) now.
  bool InPlay() const;
  const VirtualFinger& finger() const { return finger_; }
  const FocusNavigator& navigator() const { return navigator_; }

 private:
  static size_t Index(ControlKey key) { return static_cast<size_t>(key); }
  void UpdateSteer();

  Ref<UiEventSystem> events_;
  VirtualFinger finger_;
  FocusNavigator navigator_;
  std::array<bool, 5> held_{};
  bool used_ = false;  // a key was pressed: the focus frame may show
  // The arrow that moved the focus last, while it is held, and how long
  // until it moves it again.
  std::optional<ControlKey> repeating_;
  float repeatIn_ = 0;
};

}  // namespace engine::ui

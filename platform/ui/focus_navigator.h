// FocusNavigator: moves a focus between the buttons on the screen with the
// arrow keys (or a pad's d-pad) and shows it with a frame drawn around the
// focused button.
//
// A button can take the focus when it is interactable and it is what a
// finger tapping its centre would click: the topmost element there leads to
// its click. So buttons under a popup's backdrop, in a group that blocks no
// raycasts, or off the screen are left out, whatever the content's screens
// are. Move goes to the nearest such button in the arrow's direction (how far
// along it counts once, how far across twice); with no focus yet it picks
// the default one, which the focus then follows until a key moves it. The default is the largest
// button (a screen's main call to action is its biggest), the topmost and then the leftmost of
// equal ones.
//
// The frame is an entity of four bars made under the focused button (so it
// moves, scales and fades with it, and goes when it goes), drawn over the
// button and hit by nothing. Refresh drops a focus that can no longer be
// taken and, when asked to show one, puts it on the default button if there
// is none; Hide takes the frame away and forgets the focus. Screen points are
// the event system's pixels, origin bottom-left. Main thread only.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/control_key.h"
#include "platform/ui/ui_event_system.h"

namespace engine::ui {

class FocusNavigator {
 public:
  static constexpr ColorRGBA kFrameColor{1.0f, 0.85f, 0.2f, 1.0f};
  static constexpr float kFrameThickness = 10;  // canvas units
  static constexpr float kFrameMargin = 14;     // canvas units outside the button

  explicit FocusNavigator(UiEventSystem& events);
  ~FocusNavigator();
  FocusNavigator(const FocusNavigator&) = delete;
  FocusNavigator& operator=(const FocusNavigator&) = delete;
  // Navigates the screen of `events` from now on, with no focus.
  void Retarget(UiEventSystem& events);

  // The buttons that can take the focus now, in the scene's order.
  std::vector<Button*> Focusable() const;
  // Whether `button` can take the focus now.
  bool CanFocus(const Button& button) const;
  // Moves the focus one step towards `direction` (Up, Down, Left or Right).
  void Move(ControlKey direction);
  void Refresh(bool show);
  void Hide();

  Button* focused() const { return focused_.get(); }
  // The focused button's centre on the screen; nothing without a focus.
  std::optional<Vec2> FocusedCentre() const;
  // Whether the frame is shown, and around which button.
  bool frameShown() const;

 private:
  std::optional<Vec2> Centre(const Button& button) const;
  Button* DefaultButton() const;
  void Focus(Button* button);
  void PlaceFrame();

  Ref<UiEventSystem> events_;
  Ref<Button> focused_;
  Ref<Entity> frame_;
  bool chosen_ = false;  // moved by a key, rather than the default
};

}  // namespace engine::ui

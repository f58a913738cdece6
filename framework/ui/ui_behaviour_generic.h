// UIBehaviour_Generic: the popup dialog, a screen with its own (pop-up) UI
// state. `_popupEvent` / Open shows a title, a description and one copy of
// the template `_button` per GenericButton, and switches to `_state`, keeping
// the state to return to; `_popupCloseEvent` / Close switches back to it
// (UISystem::ReturnTo: never to a pop-up, where the UI would not settle) and
// destroys the copies. A click runs only its button's action. Opening while
// open adds buttons; Close while not open warns once and does nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "framework/core/events.h"
#include "framework/ui/ui_behaviour.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"

namespace MIRN::Systems::UI {

class PopupEvent;

class UIBehaviour_Generic : public UIBehaviour {
 public:
  // One button of a dialog: its caption and what a click on it does.
  struct GenericButton {
    GenericButton(std::string caption, std::function<void()> onClick)
        : text(std::move(caption)), action(std::move(onClick)) {}
    std::string text;
    std::function<void()> action;
  };

  static void Describe(engine::TypeBuilder<UIBehaviour_Generic>& t);

  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  void Open(std::string title, std::string description, std::vector<GenericButton> buttons);
  void Close();

  // The buttons made by the openings since the last Close.
  const std::vector<engine::Ref<engine::ui::Button>>& buttons() const { return _buttons; }
  UIState* cachedState() const { return _cachedState.get(); }

  engine::Ref<PopupEvent> _popupEvent;
  engine::Ref<Core::Events::SimpleEvent> _popupCloseEvent;
  engine::Ref<UISystem> _system;
  engine::Ref<UIState> _state;
  engine::Ref<engine::ui::Text> _title;
  engine::Ref<engine::ui::Text> _description;
  engine::Ref<engine::ui::Button> _button;

 private:
  engine::Ref<UIState> _cachedState;
  std::vector<engine::Ref<engine::ui::Button>> _buttons;
  bool open_ = false;
  bool warnedClose_ = false;
  bool warnedIncomplete_ = false;
};

// Holds the action of one generated dialog button; it lives on the button's
// copy, so the action stays valid while a click runs it, even if the action
// closes the dialog (the copy is freed at the end of the frame).
class PopupButtonAction : public engine::Component {
 public:
  std::function<void()> action;
  void Run() {
    if (action) action();
  }
};

// Title, description and buttons of a dialog to open.
class PopupEvent
    : public Event_T3<std::string, std::string, std::vector<UIBehaviour_Generic::GenericButton>> {};

}  // namespace MIRN::Systems::UI

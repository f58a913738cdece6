/*
 * Runs a popup dialog from the click that asks for it to the cleanup after it. PopupEventButton
 * packs its authored texts and actions into a PopupEvent; Open receives them, fills the texts,
 * copies the template button and switches the UI system to the dialog's state. Open and Close
 * never move the screen themselves: the base class does so when it hears of the state change.
 * _cachedState and _buttons carry what Close needs to undo an opening.
 */
#include "framework/ui/ui_behaviour_generic.h"

#include "framework/ui/popup_event_button.h"
#include "framework/ui/ui_diagnostics.h"
#include "framework/ui/ui_state.h"
#include "framework/ui/ui_system.h"
#include "platform/scene/scene.h"

namespace MIRN::Systems::UI {

using engine::ui::Button;
using engine::ui::Text;
using OpenCallback =
    engine::Callback<std::string, std::string, std::vector<UIBehaviour_Generic::GenericButton>>;

void UIBehaviour_Generic::Describe(engine::TypeBuilder<UIBehaviour_Generic>& t) {
  t.Field("_popupEvent", &UIBehaviour_Generic::_popupEvent,
          "Event that opens the dialog with its contents", engine::ReferenceRole::Hears);
  t.Field("_popupCloseEvent", &UIBehaviour_Generic::_popupCloseEvent,
          "Event that closes the dialog", engine::ReferenceRole::Hears);
  t.Field("_system", &UIBehaviour_Generic::_system, "The UI state machine");
  t.Field("_state", &UIBehaviour_Generic::_state, "Pop-up UI state shown while the dialog is open",
          engine::ReferenceRole::Opens);
  t.Field("_title", &UIBehaviour_Generic::_title, "Text that shows the title");
  t.Field("_description", &UIBehaviour_Generic::_description, "Text that shows the description");
  t.Field("_button", &UIBehaviour_Generic::_button,
          "Button template copied for each of the dialog's buttons");
  t.Method("Close", &UIBehaviour_Generic::Close,
           "Closes the dialog and returns to the state below");
}

void UIBehaviour_Generic::OnEnabled() {
  // The base subscribes to the state changes; without it Open would switch the state but the
  // dialog would not appear.
  UIBehaviour::OnEnabled();
  subscriptions().Subscribe(_popupEvent.get(),
                            OpenCallback::Bind<&UIBehaviour_Generic::Open>(this));
  subscriptions().Subscribe(_popupCloseEvent.get(),
                            engine::Callback<>::Bind<&UIBehaviour_Generic::Close>(this));
}

void UIBehaviour_Generic::Validate(engine::ContentReport& report) const {
  UIBehaviour::Validate(report);
  std::string where = entity().path();
  if (!_system) report.Error(where, "the popup needs its \"_system\"");
  if (!_state) report.Error(where, "the popup needs its own \"_state\"");
  // If the state is not listed, the base class does not open the screen when Open switches to it.
  if (_state && !Lists(_state.get()))
    report.Error(where, "the popup's \"activeStates\" must list its \"_state\"");
  if (!_button) report.Error(where, "the popup needs its template \"_button\"");
  if (!_title || !_description)
    report.Error(where, "the popup needs its \"_title\" and \"_description\" texts");
}

void UIBehaviour_Generic::Open(std::string title, std::string description,
                               std::vector<GenericButton> buttons) {
  UISystem* system = _system.get();
  Button* prototype = _button.get();
  // Checked before anything is touched, so an incomplete popup leaves the texts, the buttons and
  // the current state as they were.
  if (!system || !_state || !prototype) {
    WarnOnce(warnedIncomplete_, "popup " + entity().path() +
                                    " lacks its system, state or template button; not opened");
    return;
  }
  if (Text* t = _title.get()) t->SetText(std::move(title));
  if (Text* t = _description.get()) t->SetText(std::move(description));
  // Copies go under the template's own parent, next to it.
  engine::Transform* row = prototype->transform().parent();
  for (auto& data : buttons) {
    engine::Entity* copy = scene().Instantiate(prototype->entity(), row);
    // The template may be kept inactive so that it does not show itself; its copies have to show.
    copy->SetActive(true);
    if (Text* caption = copy->GetComponentInChildren<Text>()) caption->SetText(data.text);
    Button* button = copy->GetComponent<Button>();
    if (!button) continue;
    // A button without an action is still shown and tracked, but gets no listener here.
    if (data.action) {
      auto* holder = copy->AddComponent<PopupButtonAction>();
      holder->action = std::move(data.action);
      button->onClick.AddListener(engine::Callback<>::Bind<&PopupButtonAction::Run>(holder));
    }
    _buttons.emplace_back(button);
  }
  // Opening over itself keeps the state to go back to; asking for the
  // dialog's state again would make the state machine forget it.
  if (open_ && system->CurrentState.get() == _state.get()) return;
  // Must be read before ChangeState replaces it. If a menu state is current, it is cached here and
  // handed to ReturnTo by Close.
  _cachedState = system->CurrentState;
  // Set before the switch, so a Close called while the state changes finds the dialog open.
  open_ = true;
  system->ChangeState(_state.get());
}

void UIBehaviour_Generic::Close() {
  if (!open_) {
    WarnOnce(warnedClose_, "popup " + entity().path() + ": Close without an open dialog; ignored");
    return;
  }
  // Cleared before the state changes, so a Close called again during ReturnTo is ignored instead
  // of returning twice.
  open_ = false;
  // Back to the state that was current at the opening; over a pop-up or over
  // no state at all, the system picks where the UI can settle.
  if (UISystem* system = _system.get()) system->ReturnTo(_cachedState.get());
  // The copies go even when the system is missing; entries already gone are skipped. Emptying the
  // list keeps the next opening from counting old buttons.
  for (auto& button : _buttons)
    if (Button* b = button.get()) scene().Destroy(&b->entity());
  _buttons.clear();
}

// PopupEventButton --------------------------------------------------------------

void PopupEventButton::Describe(engine::TypeBuilder<PopupEventButton>& t) {
  t.Field("_popupEvent", &PopupEventButton::_popupEvent, "Event raised with the dialog's contents",
          engine::ReferenceRole::Raises);
  t.Field("_title", &PopupEventButton::_title, "Title of the dialog");
  t.Field("_description", &PopupEventButton::_description, "Description shown below the title");
  t.Field("_buttons", &PopupEventButton::_buttons, "The dialog's buttons, in order");
}

void PopupEventButton::Validate(engine::ContentReport& report) const {
  ButtonElement::Validate(report);
  if (!_popupEvent) report.Error(entity().path(), "PopupEventButton needs its \"_popupEvent\"");
}

void PopupEventButton::OnButtonClick() {
  PopupEvent* event = _popupEvent.get();
  // Without an event a click does nothing; Validate reports this as an error.
  if (!event) return;
  std::vector<UIBehaviour_Generic::GenericButton> buttons;
  buttons.reserve(_buttons.size());
  for (auto& data : _buttons) {
    // Each callback holds its own copy of the action, so it does not depend on this component's
    // list, which stays intact for the next click.
    AuthoredAction action = data.action;
    buttons.emplace_back(data.text, [action] { action.Run(); });
  }
  // Only the list built for this click is moved away.
  event->Invoke(_title, _description, std::move(buttons));
}

}  // namespace MIRN::Systems::UI

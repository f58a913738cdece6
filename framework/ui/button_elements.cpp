/*
 * Connects a button's click to the action of the element beside or above it. OnEnabled registers
 * HandleClick, which calls the virtual OnButtonClick; EventButton then raises its event and
 * UIStateButton activates its state. OnDisabled takes the same listener off again.
 */
#include "framework/ui/button_element.h"
#include "framework/ui/event_button.h"
#include "framework/ui/ui_diagnostics.h"
#include "framework/ui/ui_state.h"
#include "framework/ui/ui_state_button.h"

namespace MIRN::Systems::UI {

using engine::ui::Button;

Button* ButtonElement::ThisButton() {
  if (!_button) _button = entity().GetComponentInChildren<Button>(true);
  return _button.get();
}

void ButtonElement::OnEnabled() {
  // Kept apart from the _button cache, which ThisButton can refill with another button, so
  // OnDisabled turns to the button that was really subscribed.
  listeningTo_ = ThisButton();
  if (Button* b = listeningTo_.get())
    b->onClick.AddListener(engine::Callback<>::Bind<&ButtonElement::HandleClick>(this));
}

void ButtonElement::OnDisabled() {
  if (Button* b = listeningTo_.get())
    b->onClick.RemoveListener(engine::Callback<>::Bind<&ButtonElement::HandleClick>(this));
  listeningTo_ = nullptr;
}

void ButtonElement::Validate(engine::ContentReport& report) const {
  if (!entity().GetComponentInChildren<Button>(true))
    report.Error(entity().path(), "a button element needs a Button on its entity or below");
}

void EventButton::Validate(engine::ContentReport& report) const {
  // The base check comes along explicitly, so a missing Button and a missing event are both
  // reported.
  ButtonElement::Validate(report);
  if (!_event) report.Error(entity().path(), "EventButton needs its \"_event\"");
}

void EventButton::OnButtonClick() {
  ButtonElement::OnButtonClick();
  // Without an event the click does nothing and gives no warning.
  if (auto* e = _event.get()) e->Invoke();
}

void UIStateButton::Describe(engine::TypeBuilder<UIStateButton>& t) {
  t.Field("_state", &UIStateButton::_state, "UI state activated on click",
          engine::ReferenceRole::Opens);
}

void UIStateButton::Validate(engine::ContentReport& report) const {
  ButtonElement::Validate(report);
  if (!_state) report.Error(entity().path(), "UIStateButton needs its \"_state\"");
}

void UIStateButton::OnButtonClick() {
  if (UIState* s = _state.get())
    s->Activate();
  else
    WarnOnce(warned_, "UIStateButton on " + entity().path() + " has no state to activate");
}

}  // namespace MIRN::Systems::UI

/*
 * Turns pointer events into a pressed flag, a tint and onClick calls. State is stored first and
 * UpdateTint then derives the colour afresh from it, so no earlier tint has to be undone. Pointer
 * clicks and calls from code both end in Click, which tests interactability.
 */
#include "platform/ui/button.h"

#include "platform/scene/entity.h"
#include "platform/ui/group_fader.h"

namespace engine::ui {

void Button::Describe(TypeBuilder<Button>& t) {
  t.Field("interactable", &Button::interactable_, "Whether it reacts to the pointer");
  t.Field("targetGraphic", &Button::targetGraphic_,
          "Graphic tinted with the button's state colours");
  t.Field("normalColor", &Button::normalColor_, "Tint while idle");
  t.Field("pressedColor", &Button::pressedColor_, "Tint while pressed");
  t.Field("disabledColor", &Button::disabledColor_, "Tint while not interactable");
  t.Field("onClick", &Button::onClick, "Calls made on each click");
  t.Method("Click", &Button::Click, "Acts as if clicked");
}

void Button::SetInteractable(bool interactable) {
  interactable_ = interactable;
  // Drops a press in progress, so that turning the flag back on does not bring pressedColor back.
  if (!interactable_) pressed_ = false;
  UpdateTint();
}

bool Button::IsInteractable() const {
  return interactable_ && IsActiveAndEnabled() && GroupFader::AllowsInteraction(entity());
}

void Button::SetTargetGraphic(Graphic* graphic) {
  targetGraphic_ = graphic;
  UpdateTint();
}

void Button::Click() {
  if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerDown(PointerEventData& eventData) {
  if (eventData.button != PointerButton::Left || !IsInteractable()) return;
  pressed_ = true;
  UpdateTint();
}

void Button::OnPointerUp(PointerEventData& eventData) {
  // Interactability is not tested here: a release must clear the press even if the button was
  // blocked meanwhile.
  if (eventData.button != PointerButton::Left) return;
  pressed_ = false;
  UpdateTint();
}

void Button::OnPointerClick(PointerEventData& eventData) {
  if (eventData.button == PointerButton::Left) Click();
}

void Button::OnEnabled() {
  UpdateTint();
}

void Button::OnDisabled() {
  pressed_ = false;
  // Set directly because UpdateTint picks disabledColor whenever IsActiveAndEnabled is false.
  if (Graphic* g = targetGraphic_.get()) g->SetTint(normalColor_);
}

void Button::UpdateTint() {
  Graphic* g = targetGraphic_.get();
  if (!g) return;
  g->SetTint(!IsInteractable() ? disabledColor_ : pressed_ ? pressedColor_ : normalColor_);
}

}  // namespace engine::ui

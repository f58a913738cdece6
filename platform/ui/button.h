// Button: a clickable element. A click (see UiEventSystem) with the primary
// button, on its entity or on an element below it, fires onClick (the authored
// calls, then the listeners) while it is interactable: its own flag on, the
// component enabled, and no GroupFader above it with interactable off. With a
// targetGraphic it tints that graphic (Graphic::tint): pressedColor while
// pressed, disabledColor while not interactable, normalColor otherwise.
#pragma once

#include "platform/core/editor_event.h"
#include "platform/core/reflection.h"
#include "platform/scene/component.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_handlers.h"

namespace engine::ui {

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
 public:
  static void Describe(TypeBuilder<Button>& t);

  EditorEvent<> onClick;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool interactable);
  // Its own flag, enabled, and every group fader above allowing interaction.
  bool IsInteractable() const;
  Graphic* targetGraphic() const { return targetGraphic_.get(); }
  void SetTargetGraphic(Graphic* graphic);

  // What a click does: fires onClick when interactable.
  void Click();

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  void OnPointerClick(PointerEventData& eventData) override;
  void OnEnabled() override;
  void OnDisabled() override;

 private:
  void UpdateTint();

  bool interactable_ = true;
  Ref<Graphic> targetGraphic_;
  ColorRGBA normalColor_{1, 1, 1, 1};
  ColorRGBA pressedColor_{0.784f, 0.784f, 0.784f, 1};
  ColorRGBA disabledColor_{0.784f, 0.784f, 0.784f, 0.5f};
  bool pressed_ = false;
};

}  // namespace engine::ui

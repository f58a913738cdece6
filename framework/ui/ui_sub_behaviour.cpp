/*
 * Shows or hides one content entity on behalf of the sub-states it is listed under: enabling
 * registers the component with them and disabling takes it out again.
 */
#include "framework/ui/ui_sub_behaviour.h"

#include "platform/core/reflection.h"

#include "framework/ui/ui_diagnostics.h"
#include "framework/ui/ui_sub_state.h"

namespace MIRN::Systems::UI {

void UISubBehaviour::Describe(engine::TypeBuilder<UISubBehaviour>& t) {
  t.Field("content", &UISubBehaviour::content,
          "Entity shown while one of its sub-states is selected");
  t.Field("activeSubStates", &UISubBehaviour::activeSubStates, "Sub-states that show the content");
  t.Field("isOpen", &UISubBehaviour::isOpen, "Whether the content starts shown");
}

void UISubBehaviour::OnEnabled() {
  for (auto& subState : activeSubStates)
    if (UISubState* s = subState.get()) s->Register(this);
}

void UISubBehaviour::OnDisabled() {
  for (auto& subState : activeSubStates)
    if (UISubState* s = subState.get()) s->UnRegister(this);
}

void UISubBehaviour::Validate(engine::ContentReport& report) const {
  if (!content) report.Error(entity().path(), "UISubBehaviour needs its \"content\" entity");
}

// The entity is switched before the hook runs, so an OnOpened override finds that step already
// done. The base hook is what sets isOpen; an override has to call it or set the flag itself for
// IsOpen() to follow.
void UISubBehaviour::ActivateContent() {
  if (engine::Entity* e = content.get()) e->SetActive(true);
  OnOpened();
}

void UISubBehaviour::DeactivateContent() {
  if (engine::Entity* e = content.get()) e->SetActive(false);
  OnClosed();
}

}  // namespace MIRN::Systems::UI

/*
 * Passes the UISystem's sub-state selection on to the registered sub-behaviours. Enabling
 * subscribes to the system, and each selection change then walks the registrations, showing or
 * hiding their content.
 */
#include "framework/ui/ui_sub_state.h"

#include "platform/core/reflection.h"

#include <algorithm>

#include "framework/ui/ui_sub_behaviour.h"
#include "framework/ui/ui_system.h"

namespace MIRN::Systems::UI {

void UISubState::Describe(engine::TypeBuilder<UISubState>& t) {
  t.MenuPath("MIRN/Systems/UI/UISubState");
  t.Field("_system", &UISubState::_system, "The UI state machine this sub-state belongs to");
}

void UISubState::OnEnabled() {
  // The system is read only here, so a `_system` assigned later is not heard until the next
  // enabling.
  if (UISystem* system = _system.get())
    subscriptions_.Add(*system, system->onSubStateChanged,
                       engine::Callback<UISubState*>::Bind<&UISubState::OnSubStateChanged>(this));
}

void UISubState::OnDisabled() {
  subscriptions_.Clear();
}

void UISubState::Validate(engine::ContentReport& report) const {
  if (!_system) report.Error(name(), "UISubState needs its \"_system\" (a UISystem)");
}

void UISubState::Register(UISubBehaviour* subBehaviour) {
  if (!subBehaviour) return;
  for (auto& [registered, index] : subBehaviours)
    if (registered.raw() == subBehaviour) return;
  int index = static_cast<int>(subBehaviour->transform().GetSiblingIndex());
  subBehaviours.emplace_back(subBehaviour, index);
}

void UISubState::UnRegister(UISubBehaviour* subBehaviour) {
  // Finding no entry is normal: Reset may have emptied the list while the sub-behaviour was still
  // enabled.
  auto it = std::find_if(subBehaviours.begin(), subBehaviours.end(),
                         [&](auto& entry) { return entry.first.raw() == subBehaviour; });
  if (it != subBehaviours.end()) subBehaviours.erase(it);
}

int UISubState::FirstActiveIndex() const {
  // INT_MAX is the neutral start for a minimum: indices 4 and 2 give 2.
  int first = INT_MAX;
  for (auto& [registered, index] : subBehaviours) first = std::min(first, index);
  return first;
}

void UISubState::OnSubStateChanged(UISubState* selected) {
  // Switching content may disable sub-behaviours, which unregister: walk a copy.
  auto snapshot = subBehaviours;
  for (auto& [subBehaviour, index] : snapshot) {
    UISubBehaviour* live = subBehaviour.get();
    // The copy can hold a sub-behaviour that is gone by the time its turn comes, so each ref is
    // resolved just before use.
    if (!live) continue;
    if (selected == this)
      live->ActivateContent();
    else
      live->DeactivateContent();
  }
}

}  // namespace MIRN::Systems::UI

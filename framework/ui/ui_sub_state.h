// UISubState: a selection of the UISystem independent of the states. Sub-
// behaviours register with it while they are enabled (each with the sibling
// index it had when it registered); when the system selects a sub-state, the
// selected one shows the content of its sub-behaviours and every other
// enabled sub-state hides theirs, in the order the sub-states subscribed.
#pragma once

#include <climits>
#include <utility>
#include <vector>

#include "platform/assets/asset_object.h"
#include "platform/core/object.h"
#include "platform/core/reflection_fwd.h"
#include "platform/core/subscriptions.h"

namespace MIRN::Systems::UI {

class UISystem;
class UISubBehaviour;

class UISubState : public engine::AssetObject {
 public:
  static void Describe(engine::TypeBuilder<UISubState>& t);

  void OnEnabled() override;
  void OnDisabled() override;
  void Validate(engine::ContentReport& report) const override;

  // Adds the sub-behaviour with its current sibling index; a second
  // registration keeps the first entry and its index.
  void Register(UISubBehaviour* subBehaviour);
  void UnRegister(UISubBehaviour* subBehaviour);
  // Removes every registration.
  void Reset() { subBehaviours.clear(); }

  bool Active() const { return !subBehaviours.empty(); }
  // The smallest registered sibling index; INT_MAX when none is registered.
  int FirstActiveIndex() const;

  engine::Ref<UISystem> _system;
  // Registered sub-behaviours in registration order, with their sibling index.
  std::vector<std::pair<engine::Ref<UISubBehaviour>, int>> subBehaviours;

 private:
  void OnSubStateChanged(UISubState* selected);
  engine::Subscriptions subscriptions_;
};

}  // namespace MIRN::Systems::UI

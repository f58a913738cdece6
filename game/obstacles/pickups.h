// CoinPickup: a coin on the track. On a trigger collider: when a part of the
// player (an entity tagged "Player") enters, `_value` is added to `_coins`,
// `_pickedUp` is raised (a sound) and the coin's entity is deactivated, so
// it is taken once. With an `_effectPool` an effect from it (a sparkle) is
// put where the coin was; onPickedUp then tells listeners (the HUD's flying
// coins) with the coins it added.
#pragma once

#include "framework/core/events.h"
#include "framework/pools/object_pool.h"
#include "framework/variables/typed_variables.h"
#include "platform/core/callback_list.h"
#include "platform/physics/physics_handlers.h"
#include "platform/scene/component.h"

namespace mirn_project_base::mirn_game::Scripts::Obstacles {

class CoinPickup : public engine::Component, public engine::TriggerHandler {
 public:
  static void Describe(engine::TypeBuilder<CoinPickup>& t);
  void Validate(engine::ContentReport& report) const override;
  void OnTriggerEnter(engine::Collider& other) override;

  engine::Ref<MIRN::Systems::Core::ReactiveVariables::IntVariable> _coins;
  engine::Ref<MIRN::Systems::Core::Events::SimpleEvent> _pickedUp;  // optional
  engine::Ref<MIRN::Systems::Pools::TransformPool> _effectPool;     // optional
  int _value = 1;

  // Fires with the coins added, after the counter took them.
  engine::CallbackList<int> onPickedUp;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Obstacles

// What a death does: reactions to the onDeath of the Damageable on their own
// entity (found when created), subscribed while enabled. A dead damageable
// that is hit again dies again, and these run again.
//   DamageableDieMaterialEffect  puts `_material` in every slot of every
//                                renderer of `_renderers`, for good;
//   DamageableDieParticle        takes an effect from `_particlePool` and puts
//                                it at the entity's position;
//   DamageableDieResource        adds `_reward` to `_resource` (the currency),
//                                through its setter, so its listeners run; a
//                                sum beyond the int range stops at its end;
//   DamageableDieEvent           raises `_event` (it may complete the level).
#pragma once

#include <vector>

#include "framework/core/events.h"
#include "framework/pools/object_pool.h"
#include "framework/variables/typed_variables.h"
#include "game/damage/damageable.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"

namespace mirn_project_base::mirn_game::Scripts::Damage {

using MIRN::Systems::Core::Events::SimpleEvent;
using MIRN::Systems::Core::ReactiveVariables::IntVariable;
using MIRN::Systems::Pools::TransformPool;

class DamageableDieMaterialEffect : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<DamageableDieMaterialEffect>& t);
  void OnCreated() override;
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  std::vector<engine::Ref<engine::Renderer>> _renderers;
  engine::Ref<engine::Material> _material;

 private:
  void OnDeath();
  engine::Ref<Damageable> _damageable;
};

class DamageableDieParticle : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<DamageableDieParticle>& t);
  void OnCreated() override;
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<TransformPool> _particlePool;

 private:
  void OnDeath();
  engine::Ref<Damageable> _damageable;
};

class DamageableDieResource : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<DamageableDieResource>& t);
  void OnCreated() override;
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  int _reward = 0;
  engine::Ref<IntVariable> _resource;

 private:
  void OnDeath();
  engine::Ref<Damageable> _damageable;
};

class DamageableDieEvent : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<DamageableDieEvent>& t);
  void OnCreated() override;
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<SimpleEvent> _event;

 private:
  void OnDeath();
  engine::Ref<Damageable> _damageable;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Damage

// Projectile: a pooled shot that flies to one Damageable. Launch sends it
// from where it stands toward the target's position at `speed` world units
// per second; every frame it moves on toward where the target is now (the
// course moves). When it would reach the target within the frame it lands
// there, calls TakeDamage(damage) unless the target died meanwhile, and goes
// back to its pool. A target that is destroyed or disabled in flight sends it
// straight back, as Recall does. Deactivated by anyone else, it stops flying.
#pragma once

#include "framework/pools/object_pool.h"
#include "game/damage/damageable.h"
#include "platform/scene/component.h"

namespace mirn_project_base::mirn_game::Scripts::Combat {

using Damage::Damageable;
using MIRN::Systems::Pools::TransformPool;

class Projectile : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<Projectile>& t);

  // `pool` takes the projectile back when it lands (null: it is only
  // deactivated).
  void Launch(Damageable& target, int damage, float speed, TransformPool* pool);
  bool flying() const { return _flying; }
  // Calls a shot in flight back to its pool without landing it (the level it
  // was fired in has ended); one not flying is left alone.
  void Recall();
  Damageable* target() const { return _target.get(); }

  void OnUpdate() override;
  void OnDisabled() override;

 private:
  void Return();

  engine::Ref<Damageable> _target;
  engine::Ref<TransformPool> _pool;
  int _damage = 0;
  float _speed = 0;
  bool _flying = false;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Combat

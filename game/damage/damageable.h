// Damageable: gives its entity a health value that whole-point damage lowers.
// TakeDamage subtracts the damage, fires onHit with it (so hit reactions see
// the lowered health) and, when health is then at or below 0, calls Die,
// which fires onDeath. It does not test IsDead: a dead damageable keeps
// losing health and fires onHit and onDeath again on every further hit, so
// a damage source that should leave the dead alone asks IsDead first. The
// reactions (hit_reactions.h, death_reactions.h, health_displays.h) listen to
// these lists. Trace: "hit NAME damage D health H" and "death NAME".
#pragma once

#include "platform/core/callback_list.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/component.h"

namespace mirn_project_base::mirn_game::Scripts::Damage {

class Damageable : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<Damageable>& t);

  // Health minus damage, then onHit, then Die when health <= 0.
  virtual void TakeDamage(int damage);

  // Warns of a starting health at or below 0: dead before the first hit.
  void Validate(engine::ContentReport& report) const override;

  bool IsDead() const { return _health <= 0; }
  float Health() const { return _health; }

  engine::CallbackList<> onHealthChanged;  // fired by SetHealth
  engine::CallbackList<> onDeath;          // fired by Die
  engine::CallbackList<int> onHit;         // fired by every TakeDamage, with the damage

 protected:
  // For derived damageables: stores the health, then fires onHealthChanged.
  void SetHealth(float health);
  // Fires onDeath.
  virtual void Die();

  float _health = 0;  // authored: the starting health
};

}  // namespace mirn_project_base::mirn_game::Scripts::Damage

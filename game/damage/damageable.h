// Damageable: gives its entity a health value that whole-point damage lowers.
// TakeDamage subtracts the damage, fires onHit with it (so hit reactions see
// the lowered health) and, when health is then at or below 0, calls Die,
// which fires onDeath. It does not test IsDead: a dead damageable keeps
// losing health and fires onHit and onDeath again on every further hit, so
// a damage source that should leave the dead alone asks IsDead first. The
// hit reactions of this folder (hit_reactions.h, health_displays.h,
// hit_sound.h) join its typed hit list, which a hit calls first, in the order
// they were enabled; then onHit fires for everyone else. The death
// reactions (death_reactions.h) listen to onDeath. Trace: "hit NAME damage D
// health H" and "death NAME".
#pragma once

#include "game/damage/reaction_list.h"
#include "platform/core/callback_list.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/component.h"

namespace mirn_project_base::mirn_game::Scripts::Damage {

class DamageableHitMaterialEffect;
class DamageableHitScaleEffect;
class DamageableHitParticle;
class DamageableHitSound;
class DamageableHealthBar;
class DamageableHealthVariable;

class Damageable : public engine::Component {
  // Calls a reaction's OnHit; a member, so that the reactions' friendship
  // with Damageable reaches it.
  struct HitCall {
    template <class Reaction>
    static void On(Reaction* reaction, int damage) {
      reaction->OnHit(damage);
    }
  };

 public:
  // The reactions a hit calls directly, in the order they were enabled.
  using HitReactions = ReactionList<HitCall, DamageableHitMaterialEffect, DamageableHitScaleEffect,
                                    DamageableHitParticle, DamageableHitSound, DamageableHealthBar,
                                    DamageableHealthVariable>;

  static void Describe(engine::TypeBuilder<Damageable>& t);

  // Health minus damage, then onHit, then Die when health <= 0.
  virtual void TakeDamage(int damage);

  // Warns of a starting health at or below 0: dead before the first hit.
  void Validate(engine::ContentReport& report) const override;

  bool IsDead() const { return _health <= 0; }
  float Health() const { return _health; }

  engine::CallbackList<> onHealthChanged;  // fired by SetHealth
  engine::CallbackList<> onDeath;          // fired by Die
  // Fired by every TakeDamage, with the damage, after the hit reactions.
  engine::CallbackList<int> onHit;

  // The hit reactions on this damageable; they join it with
  // subscriptions().Join while enabled.
  HitReactions& hitReactions() { return hitReactions_; }

 protected:
  // For derived damageables: stores the health, then fires onHealthChanged.
  void SetHealth(float health);
  // Fires onDeath.
  virtual void Die();

  float _health = 0;  // authored: the starting health

 private:
  HitReactions hitReactions_;  // beside the health: a hit reads both
};

}  // namespace mirn_project_base::mirn_game::Scripts::Damage

/*
 * Turns each call from the damageable's hit list into one Play of the authored sound, using the
 * damageable found at creation to join that list.
 */
#include "game/damage/hit_sound.h"

#include "game/damage/reaction_support.h"
#include "platform/core/reflection.h"

namespace mirn_project_base::mirn_game::Scripts::Damage {

void DamageableHitSound::Describe(engine::TypeBuilder<DamageableHitSound>& t) {
  t.Field("_audio", &DamageableHitSound::_audio, "Sound played on each hit");
}

void DamageableHitSound::OnCreated() {
  _damageable = GetComponent<Damageable>();
}

void DamageableHitSound::OnEnabled() {
  // Without a damageable nothing is joined, so OnHit is never called by a list.
  if (Damageable* d = _damageable.get()) subscriptions().Join(*d, d->hitReactions(), this);
}

void DamageableHitSound::Validate(engine::ContentReport& report) const {
  CheckOwnDamageable(*this, "DamageableHitSound", report);
  CheckRequired(static_cast<bool>(_audio), *this, "DamageableHitSound", "_audio", report);
}

void DamageableHitSound::OnHit(int) {
  // The damage is ignored: weak and strong hits start the same sound.
  if (auto* audio = _audio.get()) audio->Play();
}

}  // namespace mirn_project_base::mirn_game::Scripts::Damage

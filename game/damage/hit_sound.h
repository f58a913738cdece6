// DamageableHitSound: plays a sound on every hit of the Damageable on its
// entity (the killing one too), while enabled.
#pragma once

#include "framework/audio/audio_data.h"
#include "game/damage/damageable.h"

namespace mirn_project_base::mirn_game::Scripts::Damage {

class alignas(8) DamageableHitSound : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<DamageableHitSound>& t);
  void OnCreated() override;
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<MIRN::Systems::Audio::AudioData> _audio;

 private:
  friend class Damageable;  // calls OnHit from its hit list
  void OnHit(int damage);
  engine::Ref<Damageable> _damageable;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Damage

#include "game/combat/combat_types.h"

#include "framework/input/input_types.h"
#include "game/combat/projectile.h"
#include "game/combat/target_shooter.h"
#include "game/damage/damage_types.h"
#include "game/upgrades/upgrade_track.h"
#include "game/visibility/visibility_types.h"
#include "platform/core/reflection.h"

namespace mirn_project_base::mirn_game::Scripts::Combat {

void RegisterCombatTypes(engine::TypeRegistry& r) {
  Damage::RegisterDamageTypes(r);
  Visibility::RegisterVisibilityTypes(r);
  Upgrades::RegisterUpgradeTypes(r);
  MIRN::Systems::Input::RegisterInputTypes(r);
  r.Register<TargetShooter, engine::Component>("TargetShooter");
  r.Register<Projectile, engine::Component>("Projectile");
}

}  // namespace mirn_project_base::mirn_game::Scripts::Combat

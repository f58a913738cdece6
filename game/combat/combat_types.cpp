/*
 * Puts the combat components into the type registry under the names that content refers to them
 * by. The damage, visibility, upgrade and input registrations run first, so a caller needs this
 * one function and not the order behind it.
 */
#include "game/combat/combat_types.h"

#include "framework/input/input_types.h"
#include "game/combat/projectile.h"
#include "game/combat/target_priority.h"
#include "game/combat/target_shooter.h"
#include "game/damage/damage_types.h"
#include "game/upgrades/upgrade_track.h"
#include "game/visibility/visibility_types.h"
#include "platform/core/reflection.h"

namespace mirn_project_base::mirn_game::Scripts::Combat {

void RegisterCombatTypes(engine::TypeRegistry& r) {
  // A repeated call runs all of this again, so these four functions must tolerate being called
  // more than once.
  Damage::RegisterDamageTypes(r);
  Visibility::RegisterVisibilityTypes(r);
  Upgrades::RegisterUpgradeTypes(r);
  MIRN::Systems::Input::RegisterInputTypes(r);
  r.Register<TargetShooter, engine::Component>("TargetShooter")
      .Doc("Shoots at the nearest damageable in view while the finger is down");
  r.Register<TargetPriority, engine::Component>("TargetPriority")
      .Doc("Makes its damageable a target shot before the others (a boss)");
  r.Register<Projectile, engine::Component>("Projectile")
      .Doc("A pooled shot that flies to its target and damages it");
}

}  // namespace mirn_project_base::mirn_game::Scripts::Combat

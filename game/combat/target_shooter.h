// TargetShooter: on the runner, shoots at targets while the run is going. A
// press of the input hub starts it; a release, level complete and level
// failed stop it, and after the level ended a press no longer starts it.
// While started it fires, at most `FireRate()` shots per second and at most
// one a frame, at the nearest live target in view: a Damageable that is
// enabled, not dead, and whose VisibilityCheck on the same entity reports it
// in view. A TargetPriority beside a target ranks it: the nearest of the
// highest priority in view is shot first (a boss before the side targets).
// A shot is a Projectile taken from `_projectilePool`, placed at `_muzzle`
// (or the shooter) and sent at `_projectileSpeed` with
// `Damage()`. Damage and fire rate are the authored `_damage` and
// `_fireRate` unless an upgrade track is given (`_damageUpgrade`,
// `_fireRateUpgrade`): its current level's value then counts, read at each
// shot. The cadence survives a release: tapping fires no faster. When the
// level ends its shots still in flight are called back unlanded.
#pragma once

#include <vector>

#include "framework/core/events.h"
#include "framework/input/custom_input.h"
#include "framework/pools/object_pool.h"
#include "game/combat/projectile.h"
#include "game/damage/damageable.h"
#include "game/upgrades/upgrade_track.h"
#include "platform/scene/component.h"
#include "platform/time/clock.h"
#include "platform/time/routine.h"

namespace mirn_project_base::mirn_game::Scripts::Combat {

using Damage::Damageable;
using MIRN::Systems::Core::Events::SimpleEvent;
using MIRN::Systems::Input::CustomInput;
using MIRN::Systems::Pools::TransformPool;
using Upgrades::FloatUpgradeSystem;
using Upgrades::IntUpgradeSystem;

class TargetShooter : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<TargetShooter>& t);
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  void StartShooting();
  void StopShooting();
  bool shooting() const;

  int Damage() const;
  float FireRate() const;
  // The nearest live target in view of the highest priority, or null.
  Damageable* FindTarget() const;

  engine::Ref<CustomInput> _customInput;
  engine::Ref<SimpleEvent> _levelCompleteEvent;
  engine::Ref<SimpleEvent> _levelFailedEvent;
  engine::Ref<TransformPool> _projectilePool;
  engine::Ref<engine::Transform> _muzzle;  // optional: where shots start
  int _damage = 1;
  engine::Ref<IntUpgradeSystem> _damageUpgrade;      // optional
  float _fireRate = 2;                               // shots per second
  engine::Ref<FloatUpgradeSystem> _fireRateUpgrade;  // optional
  float _projectileSpeed = 30;                       // world units per second

 private:
  void OnPointerDown();
  void OnLevelOver();
  engine::Routine ShootRoutine();
  void Shoot(Damageable& target);
  engine::Vec3 MuzzlePosition() const;

  engine::RoutineHandle _shootRoutine;
  std::vector<engine::Ref<Projectile>> _shotsInFlight;  // recalled when the level ends
  engine::Ticks _nextShot = 0;                          // game time from which the next shot may go
  bool _levelOver = false;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Combat

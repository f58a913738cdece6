/*
 * Turns presses, releases and level events into the start and the end of one scheduler routine,
 * which checks every frame whether a shot is due. FindTarget then chooses whom to shoot, and Shoot
 * takes a projectile from the pool, launches it and remembers it, so that the end of the level can
 * call it back. The time of the next shot is kept in the component and not in the routine, so it
 * outlasts a stopped run.
 */
#include "game/combat/target_shooter.h"

#include <limits>

#include "game/combat/projectile.h"
#include "game/combat/target_priority.h"
#include "game/visibility/visibility.h"
#include "platform/core/reflection.h"
#include "platform/engine/engine.h"
#include "platform/scene/entity.h"

namespace mirn_project_base::mirn_game::Scripts::Combat {

using engine::Callback;
using Visibility::VisibilityCheck;

void TargetShooter::Describe(engine::TypeBuilder<TargetShooter>& t) {
  t.Field("_customInput", &TargetShooter::_customInput, "Input hub whose press starts shooting");
  t.Field("_levelCompleteEvent", &TargetShooter::_levelCompleteEvent,
          "Level complete: stops shooting", engine::ReferenceRole::Hears);
  t.Field("_levelFailedEvent", &TargetShooter::_levelFailedEvent, "Level failed: stops shooting",
          engine::ReferenceRole::Hears);
  t.Field("_projectilePool", &TargetShooter::_projectilePool, "Pool the shots are taken from");
  t.Field("_muzzle", &TargetShooter::_muzzle, "Where shots start; null for the shooter itself");
  t.Field("_damage", &TargetShooter::_damage, "Damage of a shot without an upgrade track");
  t.Field("_damageUpgrade", &TargetShooter::_damageUpgrade,
          "Track whose current value is the damage, when given");
  t.Field("_fireRate", &TargetShooter::_fireRate, "Shots per second without an upgrade track");
  t.Field("_fireRateUpgrade", &TargetShooter::_fireRateUpgrade,
          "Track whose current value is the fire rate, when given");
  t.Field("_projectileSpeed", &TargetShooter::_projectileSpeed,
          "Speed of a shot in world units per second");
  t.Method("StartShooting", &TargetShooter::StartShooting, "Starts shooting at targets in view");
  t.Method("StopShooting", &TargetShooter::StopShooting, "Stops shooting");
}

void TargetShooter::OnEnabled() {
  // Enabling the shooter again is what lets a press start it after a level has ended; nothing else
  // clears this flag.
  _levelOver = false;
  if (auto* hub = _customInput.get()) {
    subscriptions().Add(*hub, hub->onPointerDown,
                        Callback<>::Bind<&TargetShooter::OnPointerDown>(this));
    subscriptions().Add(*hub, hub->onPointerUp,
                        Callback<>::Bind<&TargetShooter::StopShooting>(this));
  }
  subscriptions().Subscribe(_levelCompleteEvent.get(),
                            Callback<>::Bind<&TargetShooter::OnLevelOver>(this));
  subscriptions().Subscribe(_levelFailedEvent.get(),
                            Callback<>::Bind<&TargetShooter::OnLevelOver>(this));
}

void TargetShooter::Validate(engine::ContentReport& report) const {
  const std::string where = entity().path();
  auto require = [&](bool present, const char* field) {
    if (!present) report.Error(where, std::string("TargetShooter needs its \"") + field + "\"");
  };
  require(static_cast<bool>(_customInput), "_customInput");
  require(static_cast<bool>(_levelCompleteEvent), "_levelCompleteEvent");
  require(static_cast<bool>(_levelFailedEvent), "_levelFailedEvent");
  require(static_cast<bool>(_projectilePool), "_projectilePool");
  // Written as a negated comparison so that NaN is reported too, which a test for <= 0 would let
  // through.
  if (!(_projectileSpeed > 0))
    report.Error(where, "TargetShooter's \"_projectileSpeed\" must be positive, got " +
                            std::to_string(_projectileSpeed));
  // The authored rate matters only without a track, because FireRate ignores it once a track is
  // set.
  if (!_fireRateUpgrade && !(_fireRate > 0))
    report.Error(
        where, "TargetShooter's \"_fireRate\" must be positive, got " + std::to_string(_fireRate));
  if (const TransformPool* pool = _projectilePool.get()) {
    const engine::Transform* prefab = pool->prefab.get();
    // Checks the prefab while content is validated; at run time Shoot would just put such a copy
    // back and fire nothing.
    if (prefab && !prefab->entity().GetComponent<Projectile>())
      report.Error(
          where, "TargetShooter's pool " + pool->name() + " hands out copies without a Projectile");
  }
}

void TargetShooter::StartShooting() {
  engine::Scheduler& scheduler = scene().engine().scheduler();
  // A second run would overwrite the handle of the first, and StopShooting could then no longer
  // reach that one.
  if (scheduler.IsRunning(_shootRoutine)) return;
  _shootRoutine = scheduler.Run(ShootRoutine(), engine::Segment::Update, &entity());
}

void TargetShooter::StopShooting() {
  // Unlike StartShooting, this may be called while the scene has no engine; there is then nothing
  // to kill.
  if (engine::Engine* e = scene().engineIfAny()) e->scheduler().Kill(_shootRoutine);
}

bool TargetShooter::shooting() const {
  engine::Engine* e = scene().engineIfAny();
  return e && e->scheduler().IsRunning(_shootRoutine);
}

void TargetShooter::OnPointerDown() {
  if (!_levelOver) StartShooting();
}

void TargetShooter::OnLevelOver() {
  // Set along with the stop because a finger may still go down after the level ended;
  // OnPointerDown checks it. StartShooting itself does not, so a direct call still starts the
  // routine.
  _levelOver = true;
  StopShooting();
  // A shot still on its way would hit after the result: a boss killed
  // behind the failed screen, a reward for a lost level.
  for (auto& shot : _shotsInFlight)
    if (Projectile* projectile = shot.get()) projectile->Recall();
  _shotsInFlight.clear();
}

// Read when a shot is launched, so an upgrade bought later does not change shots already flying.
int TargetShooter::Damage() const {
  const IntUpgradeSystem* track = _damageUpgrade.get();
  return track ? track->CurrentLevelValue() : _damage;
}

// Read every frame by the routine, but a new rate does not move a shot that is already scheduled;
// it counts from the interval after it.
float TargetShooter::FireRate() const {
  const FloatUpgradeSystem* track = _fireRateUpgrade.get();
  return track ? track->CurrentLevelValue() : _fireRate;
}

engine::Vec3 TargetShooter::MuzzlePosition() const {
  const engine::Transform* muzzle = _muzzle.get();
  return (muzzle ? *muzzle : transform()).position();
}

// Scans the visibility checks rather than the damageables, so a target without a VisibilityCheck
// on its entity is never found. One pass keeps the best candidate so far.
Damageable* TargetShooter::FindTarget() const {
  const engine::Vec3 from = MuzzlePosition();
  Damageable* best = nullptr;
  int bestPriority = 0;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (VisibilityCheck* view : scene().FindAll<VisibilityCheck>()) {
    if (!view->wasVisible()) continue;
    Damageable* target = view->GetComponent<Damageable>();
    if (!target || !target->IsActiveAndEnabled() || target->IsDead()) continue;
    const TargetPriority* ranked = view->GetComponent<TargetPriority>();
    // A disabled TargetPriority counts like a missing one, so switching it off takes the
    // preference away.
    const int priority = ranked && ranked->IsActiveAndEnabled() ? ranked->_priority : 0;
    // Squared lengths order targets just as real distances do (3 and 4 become 9 and 16) and need
    // no square root.
    const float distance = (target->transform().position() - from).SqrLength();
    // Priority outranks distance: a boss of priority 1 at 10 units replaces a side target at 2,
    // and a second boss at 8 then replaces the first, as 64 is below 100. On a full tie the one
    // found first stays.
    if (!best || priority > bestPriority || (priority == bestPriority && distance < bestDistance)) {
      best = target;
      bestPriority = priority;
      bestDistance = distance;
    }
  }
  return best;
}

engine::Routine TargetShooter::ShootRoutine() {
  engine::Scheduler& scheduler = scene().engine().scheduler();
  engine::Ticks lastStep = -1;  // this run's previous frame, if any
  for (;;) {
    const engine::Ticks now = scheduler.now();
    const float rate = FireRate();
    // The rate test also protects the division below. With a rate of 0 the routine keeps running
    // idle and fires once the rate rises.
    if (rate > 0 && now >= _nextShot) {
      // Without a target the due time stays where it is, so the first target to come into view is
      // shot at in that same frame.
      if (Damageable* target = FindTarget()) {
        Shoot(*target);
        // A shot that went in the first frame it was due keeps the cadence
        // (the part of a frame it came late carries over); any other starts
        // it afresh from now.
        const bool onTime = lastStep >= 0 && lastStep < _nextShot;
        // At rate 2 the interval is 0.5 s. Due at 1.00 with frames at 0.99 and 1.01, the next shot
        // is due at 1.50, not 1.51. If the target only appears at 1.30, the next is due at 1.80.
        // After a long frame from 0.99 to 1.60 the next is also due at 1.50 and goes one frame
        // later, but that one is not on time and restarts the cadence, so a stall is not followed
        // by a burst.
        _nextShot = (onTime ? _nextShot : now) + engine::FloatSecondsToTicks(1.0f / rate);
      }
    }
    lastStep = now;
    co_await engine::NextFrame{};
  }
}

void TargetShooter::Shoot(Damageable& target) {
  TransformPool* pool = _projectilePool.get();
  engine::Transform* shot = pool ? pool->GetObject() : nullptr;
  if (!shot) return;
  auto* projectile = shot->entity().GetComponent<Projectile>();
  if (!projectile) {
    // Handed back at once, since nothing else would return an object that cannot fly.
    pool->InsertObject(shot);
    return;
  }
  // Placed before the launch because the flight starts from wherever the object stands, and a
  // reused one may still stand where it last landed.
  shot->SetPosition(MuzzlePosition());
  projectile->Launch(target, Damage(), _projectileSpeed, pool);
  std::erase_if(_shotsInFlight,
                [](const engine::Ref<Projectile>& p) { return !p || !p->flying(); });
  _shotsInFlight.emplace_back(projectile);
}

}  // namespace mirn_project_base::mirn_game::Scripts::Combat

// What a hit looks like: reactions on the hit list of the Damageable on their
// own entity (found when created), subscribed while enabled.
//   DamageableHitMaterialEffect  puts `_material` in every slot of every
//       renderer of `_renderers` and, 0.1 s after the last hit, puts back the
//       materials recorded when it was created, renderer by renderer and
//       slot by slot, unless the damageable is dead by then (the hit
//       material stays, or the death material that replaced it). The restore
//       waits in a routine bound to the entity; a hit while it waits moves
//       its deadline on. One still pending when the effect is disabled is
//       done at once instead of being lost. No flash with reduced motion.
//   DamageableHitScaleEffect     pulses the local scale by `_relativeScale`
//       (out in 0.1 s and back in 0.1 s: a relative yoyo tween of two loops,
//       the tween engine's default ease) on every hit that leaves it alive; a
//       pulse still running starts again from the scale it began at, so the
//       scale never drifts.
//       No pulse with reduced motion (the scene's MotionSettings).
//   DamageableHitParticle        on every hit, the killing one too, takes an
//       effect from `_particlePool` and puts it at the entity's position; the
//       effect returns itself when it stops (ParticlePoolInsert).
#pragma once

#include <cstddef>
#include <vector>

#include "framework/pools/object_pool.h"
#include "framework/ui/motion_settings.h"
#include "game/damage/damageable.h"
#include "platform/core/math.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/time/clock.h"
#include "platform/time/routine.h"
#include "platform/time/scheduler.h"
#include "platform/time/tween.h"

namespace engine {
class Engine;
}

namespace mirn_project_base::mirn_game::Scripts::Damage {

using MIRN::Systems::Pools::TransformPool;

class alignas(8) DamageableHitMaterialEffect : public engine::Component {
 public:
  static constexpr float kRestoreDelay = 0.1f;
  static void Describe(engine::TypeBuilder<DamageableHitMaterialEffect>& t);
  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void Validate(engine::ContentReport& report) const override;

  std::vector<engine::Ref<engine::Renderer>> _renderers;
  engine::Ref<engine::Material> _material;

 private:
  friend class Damageable;  // calls OnHit from its hit list
  // Inline, so that the hit list's fire does it without a call of its own.
  void OnHit(int damage);
  // Out of line, so that a hit that only moves the deadline saves no registers.
  [[gnu::noinline]] void StartRestore();
  engine::Routine RestoreRoutine();
  void Restore();

  // What every hit touches comes first, next to the authored fields, so
  // that a hit reads as few cache lines as it can.
  engine::Scheduler* _scheduler = nullptr;  // its engine's; none in a bare scene
  engine::Ticks _restoreAt = 0;             // when it is due: 0.1 s after the last hit
  bool _restorePending = false;
  engine::RoutineHandle _delayRoutine;  // the pending restore
  // The normal look: every slot of every renderer, in order.
  std::vector<engine::Ref<engine::Material>> _defaultMaterials;
  // How many of them each renderer gave, so that one destroyed since (or
  // with a different number of slots now) does not shift the others.
  std::vector<size_t> _slotCounts;
  engine::Ref<Damageable> _damageable;
};

class alignas(8) DamageableHitScaleEffect : public engine::Component {
 public:
  static constexpr float kPulseDuration = 0.1f;
  static void Describe(engine::TypeBuilder<DamageableHitScaleEffect>& t);
  void OnCreated() override;
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  engine::Vec3 _relativeScale;

 private:
  friend class Damageable;  // calls OnHit from its hit list
  // Inline, as the flash's; the first pulse is made out of line.
  void OnHit(int damage);
  [[gnu::noinline]] void StartPulse();

  engine::Engine* _engine = nullptr;  // its tweens and motion setting; none in a bare scene
  engine::Ref<Damageable> _damageable;
  engine::Tween _scaleTween;
};

class alignas(8) DamageableHitParticle : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<DamageableHitParticle>& t);
  void OnCreated() override;
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<TransformPool> _particlePool;

 private:
  friend class Damageable;  // calls OnHit from its hit list
  void OnHit(int damage);

  engine::Ref<Damageable> _damageable;
};

inline void DamageableHitMaterialEffect::OnHit(int) {
  if (MIRN::Systems::UI::MotionSettings::ReducedFor(*this)) return;  // no flash
  for (const engine::Ref<engine::Renderer>& ref : _renderers)
    if (engine::Renderer* renderer = ref.get()) renderer->FillSharedMaterials(_material);
  // The pending restore, if any, is put off to 0.1 s after this hit: the
  // routine waits on `_restoreAt`, so a hit in a burst costs one store
  // instead of a new scheduled call.
  engine::Scheduler* scheduler = _scheduler;
  if (!scheduler) return;
  _restoreAt = scheduler->now() + engine::FloatSecondsToTicks(kRestoreDelay);
  if (!_restorePending) StartRestore();
}

inline void DamageableHitScaleEffect::OnHit(int) {
  if (MIRN::Systems::UI::MotionSettings::ReducedFor(*this)) return;  // no pulse
  if (!_engine) return;                                              // no pulse without an engine
  // Called only by its damageable's hit list, so the damageable is alive.
  if (_damageable.raw()->IsDead()) return;
  // A pulse still running starts again in place, from the scale it began
  // at: the same as completing it (a yoyo of two loops ends where it began)
  // and making a new one, without the new one.
  if (!_scaleTween.Restart()) StartPulse();
}

}  // namespace mirn_project_base::mirn_game::Scripts::Damage

/*
 * Gives a hit its visible answer: a material flash, a scale pulse and a pooled effect. Each
 * component looks up its damageable when created and joins the hit list when enabled; the list
 * then calls OnHit directly. The flash and the pulse do their frequent work inline in the header
 * and come here only to start something new, a restore routine or a tween. The flash also depends
 * on what OnCreated recorded, because Restore has no other source for the normal materials.
 */
#include "game/damage/hit_reactions.h"

#include <algorithm>

#include "game/damage/reaction_support.h"
#include "platform/core/reflection.h"
#include "platform/engine/engine.h"
#include "platform/scene/entity.h"

namespace mirn_project_base::mirn_game::Scripts::Damage {

using engine::Callback;

// DamageableHitMaterialEffect --------------------------------------------------

void DamageableHitMaterialEffect::Describe(engine::TypeBuilder<DamageableHitMaterialEffect>& t) {
  t.Field("_renderers", &DamageableHitMaterialEffect::_renderers,
          "Renderers that flash the material on a hit");
  t.Field("_material", &DamageableHitMaterialEffect::_material,
          "Material shown for 0.1 s after a hit");
}

void DamageableHitMaterialEffect::OnCreated() {
  _damageable = GetComponent<Damageable>();
  engine::Engine* e = scene().engineIfAny();
  _scheduler = e ? &e->scheduler() : nullptr;
  _defaultMaterials.clear();
  _slotCounts.clear();
  for (const engine::Ref<engine::Renderer>& ref : _renderers) {
    engine::Renderer* renderer = ref.get();
    if (!renderer) {
      // A missing renderer still gets a count, so that `_slotCounts` matches `_renderers` index by
      // index.
      _slotCounts.push_back(0);
      continue;
    }
    const auto& slots = renderer->sharedMaterials();
    _defaultMaterials.insert(_defaultMaterials.end(), slots.begin(), slots.end());
    _slotCounts.push_back(slots.size());
  }
}

void DamageableHitMaterialEffect::OnEnabled() {
  if (Damageable* d = _damageable.get()) subscriptions().Join(*d, d->hitReactions(), this);
}

void DamageableHitMaterialEffect::OnDisabled() {
  // A restore bound to the entity ends with it: do it now, or a target
  // deactivated in the middle of a flash would come back flashed.
  if (!_restorePending) return;
  // Killed first, or a routine still alive would run Restore a second time at its deadline.
  if (_scheduler) _scheduler->Kill(_delayRoutine);
  Restore();
}

void DamageableHitMaterialEffect::Validate(engine::ContentReport& report) const {
  CheckOwnDamageable(*this, "DamageableHitMaterialEffect", report);
  CheckRequired(static_cast<bool>(_material), *this, "DamageableHitMaterialEffect", "_material",
                report);
  // Only a warning, because the loops over the renderers simply do nothing when the list is empty.
  if (_renderers.empty())
    report.Warning(entity().path(),
                   "DamageableHitMaterialEffect has no \"_renderers\": it flashes nothing");
}

void DamageableHitMaterialEffect::StartRestore() {
  // While this is set, further hits only move `_restoreAt`, so at most one routine waits. OnHit
  // has checked `_scheduler` before calling.
  _restorePending = true;
  _delayRoutine = _scheduler->Run(RestoreRoutine(), engine::Segment::Update, &entity());
}

engine::Routine DamageableHitMaterialEffect::RestoreRoutine() {
  // Waits on the member's address, not on a copy of its value: with hits at 0 s and 0.06 s the
  // deadline moves from 0.1 s to 0.16 s.
  co_await engine::WaitForDeadline{&_restoreAt};
  Restore();
}

void DamageableHitMaterialEffect::Restore() {
  // Cleared before the early return, or a restore skipped on a dead target would keep later hits
  // from starting another.
  _restorePending = false;
  Damageable* damageable = _damageable.get();
  if (!damageable || damageable->IsDead()) return;
  // Start of the current renderer's run in `_defaultMaterials`: with counts 2, 0 and 3 the runs
  // start at 0, 2 and 2.
  size_t k = 0;
  for (size_t i = 0; i < _renderers.size(); ++i) {
    const size_t recorded = i < _slotCounts.size() ? _slotCounts[i] : 0;
    if (engine::Renderer* renderer = _renderers[i].get()) {
      const size_t n = std::min(recorded, renderer->slotCount());
      for (size_t slot = 0; slot < n; ++slot)
        renderer->SetSharedMaterialAt(slot, _defaultMaterials[k + slot].get());
    }
    // Advances by the recorded count even when the renderer is gone or has fewer slots now, so the
    // next one still reads its own materials.
    k += recorded;
  }
}

// DamageableHitScaleEffect -----------------------------------------------------

void DamageableHitScaleEffect::Describe(engine::TypeBuilder<DamageableHitScaleEffect>& t) {
  t.Field("_relativeScale", &DamageableHitScaleEffect::_relativeScale,
          "Scale added for 0.1 s, then taken back, on each hit it survives");
}

void DamageableHitScaleEffect::OnCreated() {
  _damageable = GetComponent<Damageable>();
  _engine = scene().engineIfAny();
}

void DamageableHitScaleEffect::OnEnabled() {
  if (Damageable* d = _damageable.get()) subscriptions().Join(*d, d->hitReactions(), this);
}

void DamageableHitScaleEffect::Validate(engine::ContentReport& report) const {
  CheckOwnDamageable(*this, "DamageableHitScaleEffect", report);
}

void DamageableHitScaleEffect::StartPulse() {
  // Relative, so a scale of 1 with 0.2 added goes to 1.2 and back, 0.2 s in all. The handle is
  // kept because OnHit tries to restart it before coming here.
  _scaleTween = _engine->tweens()
                    .LocalScale(transform(), _relativeScale, kPulseDuration)
                    .SetRelative()
                    .SetLoops(2, engine::LoopType::Yoyo);
}

// DamageableHitParticle --------------------------------------------------------

void DamageableHitParticle::Describe(engine::TypeBuilder<DamageableHitParticle>& t) {
  t.Field("_particlePool", &DamageableHitParticle::_particlePool, "Pool of the hit effect");
}

void DamageableHitParticle::OnCreated() {
  _damageable = GetComponent<Damageable>();
}

void DamageableHitParticle::OnEnabled() {
  if (Damageable* d = _damageable.get()) subscriptions().Join(*d, d->hitReactions(), this);
}

void DamageableHitParticle::Validate(engine::ContentReport& report) const {
  CheckOwnDamageable(*this, "DamageableHitParticle", report);
  CheckRequired(static_cast<bool>(_particlePool), *this, "DamageableHitParticle", "_particlePool",
                report);
}

// A null pool needs no check here, as PlaceEffect ignores it.
void DamageableHitParticle::OnHit(int) {
  PlaceEffect(_particlePool.get(), transform().position());
}

}  // namespace mirn_project_base::mirn_game::Scripts::Damage

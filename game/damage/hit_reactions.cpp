#include "game/damage/hit_reactions.h"

#include <algorithm>

#include "framework/ui/motion_settings.h"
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
  _engine = scene().engineIfAny();
  _defaultMaterials.clear();
  _slotCounts.clear();
  for (const engine::Ref<engine::Renderer>& ref : _renderers) {
    engine::Renderer* renderer = ref.get();
    if (!renderer) {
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
  if (_engine) _engine->scheduler().Kill(_delayRoutine);
  Restore();
}

void DamageableHitMaterialEffect::Validate(engine::ContentReport& report) const {
  CheckOwnDamageable(*this, "DamageableHitMaterialEffect", report);
  CheckRequired(static_cast<bool>(_material), *this, "DamageableHitMaterialEffect", "_material",
                report);
  if (_renderers.empty())
    report.Warning(entity().path(),
                   "DamageableHitMaterialEffect has no \"_renderers\": it flashes nothing");
}

void DamageableHitMaterialEffect::OnHit(int) {
  engine::Engine* e = _engine;
  if (MIRN::Systems::UI::MotionSettings::ReducedFor(*this)) return;  // no flash
  for (const engine::Ref<engine::Renderer>& ref : _renderers)
    if (engine::Renderer* renderer = ref.get()) renderer->FillSharedMaterials(_material);
  // The pending restore, if any, is put off to 0.1 s after this hit: the
  // routine waits on `_restoreAt`, so a hit in a burst costs one store
  // instead of a new scheduled call.
  if (!e) return;
  _restoreAt = e->scheduler().now() + engine::FloatSecondsToTicks(kRestoreDelay);
  if (!_restorePending) StartRestore();
}

void DamageableHitMaterialEffect::StartRestore() {
  _restorePending = true;
  _delayRoutine = _engine->scheduler().Run(RestoreRoutine(), engine::Segment::Update, &entity());
}

engine::Routine DamageableHitMaterialEffect::RestoreRoutine() {
  co_await engine::WaitForDeadline{&_restoreAt};
  Restore();
}

void DamageableHitMaterialEffect::Restore() {
  _restorePending = false;
  Damageable* damageable = _damageable.get();
  if (!damageable || damageable->IsDead()) return;
  size_t k = 0;
  for (size_t i = 0; i < _renderers.size(); ++i) {
    const size_t recorded = i < _slotCounts.size() ? _slotCounts[i] : 0;
    if (engine::Renderer* renderer = _renderers[i].get()) {
      const size_t n = std::min(recorded, renderer->slotCount());
      for (size_t slot = 0; slot < n; ++slot)
        renderer->SetSharedMaterialAt(slot, _defaultMaterials[k + slot].get());
    }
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

void DamageableHitScaleEffect::OnHit(int) {
  if (MIRN::Systems::UI::MotionSettings::ReducedFor(*this)) return;  // no pulse
  engine::Engine* e = _engine;
  if (!e) return;  // no pulse without an engine
  // Called only by its damageable's hit list, so the damageable is alive.
  if (_damageable.raw()->IsDead()) return;
  // A pulse still running starts again in place, from the scale it began
  // at: the same as completing it (a yoyo of two loops ends where it began)
  // and making a new one, without the new one.
  if (_scaleTween.Restart()) return;
  _scaleTween = e->tweens()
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

void DamageableHitParticle::OnHit(int) {
  PlaceEffect(_particlePool.get(), transform().position());
}

}  // namespace mirn_project_base::mirn_game::Scripts::Damage

/*
 * Flies one pooled shot: Launch stores the course and raises the flying flag, OnUpdate takes one
 * step a frame, and landing, a lost target and Recall all end in Return.
 */
#include "game/combat/projectile.h"

#include "platform/core/reflection.h"
#include "platform/engine/engine.h"
#include "platform/scene/entity.h"

namespace mirn_project_base::mirn_game::Scripts::Combat {

// Nothing is authored: target, damage, speed and pool all arrive with Launch.
void Projectile::Describe(engine::TypeBuilder<Projectile>&) {}

void Projectile::Launch(Damageable& target, int damage, float speed, TransformPool* pool) {
  _target = &target;
  _damage = damage;
  _speed = speed;
  _pool = pool;
  _flying = true;
}

void Projectile::OnUpdate() {
  if (!_flying) return;
  Damageable* target = _target.get();
  if (!target || !target->IsActiveAndEnabled()) {
    Return();
    return;
  }
  const engine::Vec3 to = target->transform().position();
  const engine::Vec3 from = transform().position();
  const engine::Vec3 way = to - from;
  const float distance = way.Length();
  const float step = _speed * scene().engine().clock().deltaTime();
  if (distance > step) {
    // At speed 30 a frame of 0.02 s gives a step of 0.6; with 3 units to go, the shot covers 0.2
    // of the way.
    transform().SetPosition(from + way * (step / distance));
    return;
  }
  transform().SetPosition(to);
  // Another shot may have killed it on the way: a dead target is left alone.
  if (!target->IsDead()) target->TakeDamage(_damage);
  Return();
}

void Projectile::Recall() {
  if (_flying) Return();
}

void Projectile::OnDisabled() {
  _flying = false;
}

void Projectile::Return() {
  // Cleared before the handover, so a Recall during it finds nothing in flight.
  _flying = false;
  _target = nullptr;
  if (TransformPool* pool = _pool.get())
    pool->InsertObject(&transform());
  else
    entity().SetActive(false);
}

}  // namespace mirn_project_base::mirn_game::Scripts::Combat

/*
 * Holds the health of an entity and tells others what happens to it. A hit runs from TakeDamage
 * through the hit reactions and onHit to Die, all within the one call. SetHealth is a separate
 * path: it alone fires onHealthChanged, and it never leads to Die.
 */
#include "game/damage/damageable.h"

#include <string>

#include "framework/core/events.h"
#include "framework/variables/value_text.h"
#include "game/damage/health_displays.h"
#include "game/damage/hit_reactions.h"
#include "game/damage/hit_sound.h"
#include "platform/core/reflection.h"
#include "platform/core/trace.h"
#include "platform/scene/entity.h"

namespace mirn_project_base::mirn_game::Scripts::Damage {

using MIRN::Systems::Utility::CallbackExtensions::Fire;

void Damageable::Describe(engine::TypeBuilder<Damageable>& t) {
  t.Field("_health", &Damageable::_health, "Starting health; it dies at 0 or below");
  t.Method("TakeDamage", &Damageable::TakeDamage, "Lowers the health by the argument");
}

void Damageable::Validate(engine::ContentReport& report) const {
  if (_health <= 0)
    report.Warning(entity().path(),
                   "Damageable starts with health " +
                       MIRN::Systems::Core::ReactiveVariables::ToValueText(_health) +
                       ": it is dead before its first hit");
}

namespace {
// The trace lines are built out of line, so that the hit path (trace off)
// stays a few instructions with a small frame.
[[gnu::cold, gnu::noinline]] void TraceHit(const engine::Entity& entity, int damage, float health) {
  engine::Trace::Write("hit " + entity.name() + " damage " + std::to_string(damage) + " health " +
                       MIRN::Systems::Core::ReactiveVariables::ToValueText(health));
}
[[gnu::cold, gnu::noinline]] void TraceDeath(const engine::Entity& entity) {
  engine::Trace::Write("death " + entity.name());
}
}  // namespace

void Damageable::TakeDamage(int damage) {
  // The result is not clamped: health 3 hit for 5 becomes -2, and the listeners see that value.
  _health -= static_cast<float>(damage);
  if (engine::Trace::enabled()) [[unlikely]]
    TraceHit(entity(), damage, _health);
  hitReactions_.Fire(damage);
  Fire(onHit, damage);
  // Tested after the listeners have run, so a change they made to the health decides whether this
  // hit kills.
  if (_health <= 0) Die();
}

void Damageable::SetHealth(float health) {
  _health = health;
  Fire(onHealthChanged);
}

// Neither changes the health nor deactivates the entity; what a death does is left to the
// listeners of onDeath.
void Damageable::Die() {
  if (engine::Trace::enabled()) [[unlikely]]
    TraceDeath(entity());
  Fire(onDeath);
}

}  // namespace mirn_project_base::mirn_game::Scripts::Damage

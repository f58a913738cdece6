/*
 * Registers health, the reactions to hits and deaths, and the bar that shows a slider in the
 * scene. The registrations of the core, variable, pool, render and UI types are called first, and
 * RegisterCombatTypes in turn calls this function before adding its own components. Each reaction
 * is a component of its own, so content can combine them freely on one entity.
 */
#include "game/damage/damage_types.h"
#include "game/damage/hit_sound.h"
#include "game/damage/slider_bar.h"

#include "framework/core/core_types.h"
#include "framework/pools/pool_types.h"
#include "framework/variables/variable_types.h"
#include "game/damage/damageable.h"
#include "game/damage/death_reactions.h"
#include "game/damage/health_displays.h"
#include "game/damage/hit_reactions.h"
#include "platform/core/reflection.h"
#include "platform/render/render_types.h"
#include "platform/ui/ui_types.h"

namespace mirn_project_base::mirn_game::Scripts::Damage {

void RegisterDamageTypes(engine::TypeRegistry& r) {
  // The components below hold references to such types, for example a particle pool, a material, a
  // reward variable or an event, so these come first.
  MIRN::Systems::Core::RegisterCoreTypes(r);
  MIRN::Systems::Core::ReactiveVariables::RegisterVariableTypes(r);
  MIRN::Systems::Pools::RegisterPoolTypes(r);
  engine::RegisterRenderTypes(r);
  engine::ui::RegisterUiTypes(r);
  // Limited to one per entity because the death reactions look it up with GetComponent on their
  // own entity; with two, it would be unclear whose death they follow.
  r.Register<Damageable, engine::Component>("Damageable")
      .Doc("Health that damage lowers; it dies at 0")
      .OncePerEntity();
  r.Register<DamageableHitMaterialEffect, engine::Component>("DamageableHitMaterialEffect")
      .Doc("Flashes a material on its renderers when hit");
  r.Register<DamageableHitScaleEffect, engine::Component>("DamageableHitScaleEffect")
      .Doc("Pulses its entity's scale when hit");
  r.Register<DamageableHitParticle, engine::Component>("DamageableHitParticle")
      .Doc("Plays a pooled effect where it is hit");
  r.Register<DamageableHealthBar, engine::Component>("DamageableHealthBar")
      .Doc("Shows a damageable's health in a slider");
  r.Register<DamageableHealthVariable, engine::Component>("DamageableHealthVariable")
      .Doc("Writes its damageable's health into a variable");
  r.Register<DamageableDieMaterialEffect, engine::Component>("DamageableDieMaterialEffect")
      .Doc("Puts a material on its renderers when it dies");
  r.Register<DamageableDieParticle, engine::Component>("DamageableDieParticle")
      .Doc("Plays a pooled effect where it dies");
  r.Register<DamageableDieResource, engine::Component>("DamageableDieResource")
      .Doc("Adds a reward to a variable when it dies");
  r.Register<DamageableDieEvent, engine::Component>("DamageableDieEvent")
      .Doc("Raises an event when it dies");
  // Works from a slider and not from a damageable, so health reaches it by way of the slider that
  // DamageableHealthBar fills.
  r.Register<SliderBar, engine::Component>("SliderBar")
      .Doc("Shows a slider's value as a bar in the 3D scene");
  r.Register<DamageableHitSound, engine::Component>("DamageableHitSound")
      .Doc("Plays a sound each time it is hit");
}

}  // namespace mirn_project_base::mirn_game::Scripts::Damage

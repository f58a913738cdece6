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
  MIRN::Systems::Core::RegisterCoreTypes(r);
  MIRN::Systems::Core::ReactiveVariables::RegisterVariableTypes(r);
  MIRN::Systems::Pools::RegisterPoolTypes(r);
  engine::RegisterRenderTypes(r);
  engine::ui::RegisterUiTypes(r);
  r.Register<Damageable, engine::Component>("Damageable");
  r.Register<DamageableHitMaterialEffect, engine::Component>("DamageableHitMaterialEffect");
  r.Register<DamageableHitScaleEffect, engine::Component>("DamageableHitScaleEffect");
  r.Register<DamageableHitParticle, engine::Component>("DamageableHitParticle");
  r.Register<DamageableHealthBar, engine::Component>("DamageableHealthBar");
  r.Register<DamageableHealthVariable, engine::Component>("DamageableHealthVariable");
  r.Register<DamageableDieMaterialEffect, engine::Component>("DamageableDieMaterialEffect");
  r.Register<DamageableDieParticle, engine::Component>("DamageableDieParticle");
  r.Register<DamageableDieResource, engine::Component>("DamageableDieResource");
  r.Register<DamageableDieEvent, engine::Component>("DamageableDieEvent");
  r.Register<SliderBar, engine::Component>("SliderBar");
  r.Register<DamageableHitSound, engine::Component>("DamageableHitSound");
}

}  // namespace mirn_project_base::mirn_game::Scripts::Damage

// Registers the damageable and its reactions with reflection, after the
// pool, variable, event, render and UI types they refer to. Idempotent.
#pragma once

#include "platform/core/reflection_fwd.h"

namespace mirn_project_base::mirn_game::Scripts::Damage {
void RegisterDamageTypes(engine::TypeRegistry& registry);
}

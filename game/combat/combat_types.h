// Registers the shooter and its projectile with reflection, after the
// damage, visibility, upgrade and input types they refer to. Idempotent.
#pragma once

#include "platform/core/reflection_fwd.h"

namespace mirn_project_base::mirn_game::Scripts::Combat {
void RegisterCombatTypes(engine::TypeRegistry& registry);
}

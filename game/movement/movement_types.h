// Registers the movement components with reflection. Idempotent.
#pragma once

#include "platform/core/reflection_fwd.h"

namespace mirn_project_base::mirn_game::Scripts::Movement {
void RegisterMovementTypes(engine::TypeRegistry& registry);
}

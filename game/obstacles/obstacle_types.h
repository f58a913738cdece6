// Registers the obstacle, trigger and course components with reflection.
// Idempotent.
#pragma once

#include "platform/core/reflection_fwd.h"

namespace mirn_project_base::mirn_game::Scripts::Obstacles {
void RegisterObstacleTypes(engine::TypeRegistry& registry);
}

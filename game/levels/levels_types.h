// Registers the level list, the spawner and the play-loop UI components with
// reflection. Idempotent.
#pragma once

#include "platform/core/reflection_fwd.h"

namespace mirn_project_base::mirn_game::Scripts::Levels {
void RegisterLevelTypes(engine::TypeRegistry& registry);
}

// Registers the visibility and facing components with reflection. Idempotent.
#pragma once

#include "platform/core/reflection_fwd.h"

namespace mirn_project_base::mirn_game::Scripts::Visibility {
void RegisterVisibilityTypes(engine::TypeRegistry& registry);
}

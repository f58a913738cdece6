// Registers the variable types (Variable, the reactive variables with their
// asset-creation menu paths, UpgradeSystem) with reflection, after the core
// framework's types. Idempotent.
#pragma once

#include "platform/core/reflection_fwd.h"

namespace MIRN::Systems::Core::ReactiveVariables {
void RegisterVariableTypes(engine::TypeRegistry& registry);
}

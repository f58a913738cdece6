// Registers the UI framework's authorable types (states, screens, popup,
// elements, displays, messages, the variable-driven activator, the authored
// tween) with reflection, after the types they build on. Idempotent.
#pragma once

#include "platform/core/reflection_fwd.h"

namespace MIRN::Systems::UI {
void RegisterUiFrameworkTypes(engine::TypeRegistry& registry);
}

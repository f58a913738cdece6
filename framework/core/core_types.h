// Registers the core framework's authorable types (events, lifecycle events,
// dispatcher, systems and the systems handler) with reflection. Idempotent.
#pragma once

#include "platform/core/reflection_fwd.h"

namespace MIRN::Systems::Core {
void RegisterCoreTypes(engine::TypeRegistry& registry);
}

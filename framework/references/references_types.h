// Registers the shared-reference types with reflection. Idempotent.
#pragma once

#include "platform/core/reflection_fwd.h"

namespace MIRN::Systems::References {
void RegisterReferenceTypes(engine::TypeRegistry& registry);
}

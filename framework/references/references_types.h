// Registers the shared-reference types with reflection, after the core and
// render types they build on (VirtualCameraReference names VirtualCamera).
// Idempotent.
#pragma once

#include "platform/core/reflection_fwd.h"

namespace MIRN::Systems::References {
void RegisterReferenceTypes(engine::TypeRegistry& registry);
}

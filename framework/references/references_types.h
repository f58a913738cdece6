// Registers the shared-reference types with reflection. Idempotent.
#pragma once

#include "platform/core/reflection.h"

namespace MIRN::Systems::References {
void RegisterReferenceTypes(engine::TypeRegistry& registry);
}

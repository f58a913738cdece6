// Registers the pools and their automatic-return components (PoolInsert,
// ParticlePoolInsert) with reflection. Idempotent.
#pragma once

#include "platform/core/reflection_fwd.h"

namespace MIRN::Systems::Pools {
void RegisterPoolTypes(engine::TypeRegistry& registry);
}

// Registers the input hub and the input area with reflection. Idempotent.
#pragma once

#include "platform/core/reflection_fwd.h"

namespace MIRN::Systems::Input {
void RegisterInputTypes(engine::TypeRegistry& registry);
}

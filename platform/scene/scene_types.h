// Registers the scene's types (Entity, Component, Transform) with reflection.
#pragma once

#include "platform/core/reflection_fwd.h"

namespace engine {
void RegisterSceneTypes(TypeRegistry& registry);
}

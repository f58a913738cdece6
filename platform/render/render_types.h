// Registers the render module's types (Material, Renderer, MeshRenderer,
// Camera) with reflection, after the scene and asset roots they derive from.
#pragma once

#include "platform/core/reflection_fwd.h"

namespace engine {
void RegisterRenderTypes(TypeRegistry& registry);
}

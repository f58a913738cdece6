// Registers the render module's types (Material, Renderer, MeshRenderer,
// Camera, Light, RenderSettings, VirtualCamera, CameraBrain, ParticleSystem
// and the records and enumeration their fields use) with reflection, after
// the scene and asset roots they derive from. Idempotent.
#pragma once

#include "platform/core/reflection_fwd.h"

namespace engine {
void RegisterRenderTypes(TypeRegistry& registry);
}

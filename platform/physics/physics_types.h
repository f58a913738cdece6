// Registers the physics module's types with reflection: the colliders, the
// rigid body, the joints, BonePhysics and the PhysicsSettings asset (after
// the scene and asset roots they derive from).
#pragma once

#include "platform/core/reflection.h"

namespace engine {
void RegisterPhysicsTypes(TypeRegistry& registry);
}

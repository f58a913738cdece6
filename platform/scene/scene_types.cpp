/*
 * Fills the given registry with the scene's reflected types, naming each one's base type and
 * registering Component before the Transform that derives from it.
 */
#include "platform/scene/scene_types.h"
#include "platform/core/reflection.h"

#include "platform/scene/entity.h"

namespace engine {
void RegisterSceneTypes(TypeRegistry& registry) {
  registry.Register<Entity, Object>("Entity", TypeKind::Entity)
      .Doc("A node of the scene: a name, a transform, components and children");
  registry.Register<Component, Object>("Component", TypeKind::Component).NotCreatable();
  registry.Register<Transform, Component>("Transform")
      .Doc("Position, rotation and scale of an entity relative to its parent");
}
}  // namespace engine

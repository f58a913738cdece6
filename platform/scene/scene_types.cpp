/*
 * Describes the scene's types to the type registry, so that content can name them and read or
 * write their listed properties; Transform adds its own fields through its Describe.
 */
#include "platform/scene/scene_types.h"
#include "platform/core/reflection.h"

#include "platform/scene/entity.h"

namespace engine {
void RegisterSceneTypes(TypeRegistry& registry) {
  // Each property reads the member but writes through its setter, so a value from content takes
  // the same path as one set by code.
  TypeInfo& entity = registry.Register<Entity, Object>("Entity", TypeKind::Entity)
                         .Doc("A node of the scene: a name, a transform, components and children");
  // Content reads these like any component's fields (the loader checks the
  // layer's range).
  TypeBuilder<Entity>(entity)
      .Property("tag", &Entity::tag, &Entity::SetTag, "A label game code compares (CompareTag)")
      .Property("layer", &Entity::layer, &Entity::SetLayer, "The entity's layer, 0 to 31")
      .Property("active", &Entity::activeSelf, &Entity::SetActive,
                "Whether the entity and its children take part (false: all are inactive)");
  registry.Register<Component, Object>("Component", TypeKind::Component).NotCreatable();
  registry.Register<Transform, Component>("Transform")
      .Doc("Position, rotation and scale of an entity relative to its parent");
}
}  // namespace engine

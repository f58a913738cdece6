#include "platform/scene/scene_types.h"
#include "platform/core/reflection.h"

#include "platform/scene/entity.h"

namespace engine {
void RegisterSceneTypes(TypeRegistry& registry) {
  registry.Register<Entity, Object>("Entity", TypeKind::Entity);
  registry.Register<Component, Object>("Component", TypeKind::Component).NotCreatable();
  registry.Register<Transform, Component>("Transform");
}
}  // namespace engine

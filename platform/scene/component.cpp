/*
 * Reaches the transform and scene through the owning entity, so these work only once
 * Entity::Attach has set it, and has the scene sync the lifecycle when the enabled flag really
 * changes.
 */
#include "platform/scene/component.h"

#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

namespace engine {

Transform& Component::transform() const {
  return entity_->transform();
}
Scene& Component::scene() const {
  return entity_->scene();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  scene().SyncLife(*this);
}

}  // namespace engine

/*
 * Forwards to Entity::path and returns the result by value.
 */
#include "platform/ui/entity_path.h"

namespace engine::ui {

std::string EntityPath(const Entity& entity) {
  return entity.path();
}

}  // namespace engine::ui

// EntityPath: an entity's place in its tree, "Canvas/Screen/Button", for the
// messages of content checks (Entity::path, under the name the UI and
// framework checks use).
#pragma once

#include <string>

#include "platform/scene/entity.h"

namespace engine::ui {

std::string EntityPath(const Entity& entity);

}  // namespace engine::ui

#include "platform/ui/entity_path.h"

namespace engine::ui {

std::string EntityPath(const Entity& entity) {
  std::string path = entity.name();
  for (Transform* t = entity.transform().parent(); t; t = t->parent())
    path = t->entity().name() + "/" + path;
  return path;
}

}  // namespace engine::ui

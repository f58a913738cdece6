// EntityTemplate: an authored entity tree that is copied into the scene.
// Its root lives in the asset database's template scene, which never
// notifies; Scene::Instantiate copies it. A field of type Ref<Entity> (or of
// a component type) may name a template: it then points at the template's
// root (or the root's component), as prefab references do.
#pragma once

#include "platform/assets/asset_object.h"
#include "platform/core/object.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/entity.h"

namespace engine {

class EntityTemplate : public AssetObject {
 public:
  Entity* root() const { return root_.get(); }
  void SetRoot(Entity* root) { root_ = root; }

 private:
  Ref<Entity> root_;
};

}  // namespace engine

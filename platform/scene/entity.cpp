/*
 * Keeps an entity's path, active state and component list, and leaves lifecycle notifications to
 * the scene. Path and activity are worked out by walking the parent links on each call, so no
 * cached value has to follow a change of parent.
 */
#include "platform/scene/entity.h"

#include "platform/core/reflection.h"

#include <stdexcept>

#include "platform/scene/scene.h"

namespace engine {

Entity::Entity(Scene& scene, std::string name) : scene_(&scene) {
  SetName(std::move(name));
}

Entity::~Entity() = default;

std::string Entity::path() const {
  std::string out = name();
  for (const Transform* t = transform_->parent(); t; t = t->parent())
    out = t->entity().name() + "/" + out;
  return out;
}

bool Entity::activeInHierarchy() const {
  for (const Entity* e = this; e;
       e = e->transform_->parent() ? &e->transform_->parent()->entity() : nullptr)
    if (!e->activeSelf_) return false;
  return true;
}

void Entity::SetActive(bool active) {
  if (activeSelf_ == active) return;
  bool was = activeInHierarchy();
  activeSelf_ = active;
  bool now = activeInHierarchy();
  // Under an inactive ancestor was and now are both false, so the flag is stored but no component
  // is told. The same holds while the scene is not notifying.
  if (was == now || !scene_->notifying() || destroying_) return;
  if (now)
    scene_->Activate(*this);
  else
    scene_->Deactivate(*this);
}

Component* Entity::AddComponent(const TypeInfo& type) {
  std::unique_ptr<Object> created = type.Create();
  auto* component = dynamic_cast<Component*>(created.get());
  // Checked while `created` still owns the object, so a wrong type is freed by the throw.
  if (!component) throw std::logic_error(type.name() + " is not a component type");
  created.release();
  Attach(std::unique_ptr<Component>(component));
  return component;
}

void Entity::Attach(std::unique_ptr<Component> component) {
  // Its destruction would have to overtake notifications already sent to the
  // entity's other components; the deferred way is to add it to another entity.
  ENGINE_ASSERT(!destroying_,
                "cannot add a component to \"" + name() + "\": the entity is being destroyed");
  Component& c = *component;
  // The back pointer and both lists are filled before OnComponentAttached, which may run OnCreated
  // and OnEnabled at once, and those handlers may use the entity.
  c.entity_ = this;
  components_.push_back(std::move(component));
  scene_->RegisterComponent(c);
  scene_->OnComponentAttached(c);
}

}  // namespace engine

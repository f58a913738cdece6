// Entity: a scene object with a name, a tag, a layer, an active flag, a
// transform and components.
//
// The entity owns its components; its scene owns the entity. It is active in
// the hierarchy when its own flag and every ancestor's flag are on. Changing
// the flag enables or disables the components below it (see Component) and
// ends the routines bound to the entities that went inactive.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/component.h"
#include "platform/scene/transform.h"

namespace engine {

class Entity : public Object {
 public:
  ~Entity() override;

  Scene& scene() const { return *scene_; }
  Transform& transform() const { return *transform_; }

  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int32_t layer() const { return layer_; }
  void SetLayer(int32_t layer) { layer_ = layer; }

  // Its place in its tree, "Canvas/Screen/Button", for messages.
  std::string path() const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);
  // Bumped each time the entity goes from active to inactive in the hierarchy;
  // routines bound to it remember the value and end when it changes.
  uint32_t deactivationCount() const { return deactivationCount_; }
  bool IsDestroying() const { return destroying_; }

  // Adds a component; it is created (and enabled) at once when the entity is
  // active in a live scene.
  template <class T>
  T* AddComponent() {
    auto owned = std::make_unique<T>();
    T* raw = owned.get();
    Attach(std::move(owned));
    return raw;
  }
  Component* AddComponent(const TypeInfo& type);

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Look-ups. On this entity: the first component of type T (destroyed and
  // destroying ones skipped). In children: this entity and its descendants,
  // depth first; in parent: this entity and its ancestors. Without
  // includeInactive, only components of entities active in the hierarchy.
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroying_) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children())
      if (T* t = child->entity().template GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    for (const Entity* e = this; e;
         e = e->transform_->parent() ? &e->transform_->parent()->entity() : nullptr) {
      if (!includeInactive && !e->activeInHierarchy()) continue;
      if (T* t = e->GetComponent<T>()) return t;
    }
    return nullptr;
  }

 private:
  friend class Scene;
  friend class Component;
  friend class Transform;
  Entity(Scene& scene, std::string name);

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (Transform* child : transform_->children())
      child->entity().CollectInChildren(out, includeInactive);
  }
  void Attach(std::unique_ptr<Component> component);

  Scene* scene_;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::string tag_ = "Untagged";
  int32_t layer_ = 0;
  bool activeSelf_ = true;
  bool destroying_ = false;
  bool dontDestroyOnLoad_ = false;
  uint32_t deactivationCount_ = 0;
  size_t sceneIndex_ = 0;
};

template <class T>
T* Component::GetComponent() const {
  return entity_->GetComponent<T>();
}

}  // namespace engine

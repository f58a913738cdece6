// Scene: owns entities and delivers their components' lifecycle.
//
// A live scene notifies components (see Component); a template scene holds
// entity templates and never notifies. Destroy defers to the end-of-frame
// destruction pass; DestroyImmediate destroys at once. Either way the objects
// are observed as absent from the moment they are destroyed, and their
// memory is freed only at the end of the destruction pass, so a callback
// still running on them stays safe. Destroying twice is a no-op.
//
// Copying a template (Instantiate) builds the whole tree, copies every
// described field (references to objects inside the template are remapped to
// the copies), then tells each component it was created and, if active,
// enabled, in hierarchy order, before returning.
//
// Changing the tree during a notification is defined: walks run over a
// snapshot and re-check each entity and component before notifying it.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/assert.h"

#include "platform/scene/entity.h"

namespace engine {

class Engine;  // platform/engine: the composition root that owns a live scene

class Scene {
 public:
  explicit Scene(bool live = true);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  bool live() const { return live_; }
  // Every live scene that exists now, in creation order (for look-ups that
  // have no scene at hand, such as a framework singleton's first read).
  static const std::vector<Scene*>& LiveScenes();

  // The engine that owns this scene. Components of the layers above the
  // engine reach the clock, scheduler, tweens, physics and audio through it.
  Engine& engine() const {
    ENGINE_ASSERT(engine_, "this scene has no engine (a template scene or a bare test scene)");
    return *engine_;
  }
  Engine* engineIfAny() const { return engine_; }
  void SetEngine(Engine* engine) { engine_ = engine; }

  // Per-scene subsystems that components of the engine layer itself reach
  // without a global (the physics world, the mixer, the display): the owner
  // provides them, a component looks them up. Null when none was provided.
  template <class T>
  T* Service() const {
    for (auto& [type, service] : services_)
      if (type == typeid(T)) return static_cast<T*>(service);
    return nullptr;
  }
  // Provides (or, with null, withdraws) the service of type T.
  template <class T>
  void SetService(T* service) {
    std::erase_if(services_, [](auto& s) { return s.first == typeid(T); });
    if (service) services_.emplace_back(typeid(T), service);
  }

  // A new active entity under `parent` (a root when null). `transformType`
  // picks a Transform-derived type (the UI's layout rectangle); null for Transform.
  Entity* CreateEntity(std::string name, Transform* parent = nullptr,
                       const TypeInfo* transformType = nullptr);

  // Copies `original` (of any scene) under `parent`, keeping its local placement.
  Entity* Instantiate(const Entity& original, Transform* parent = nullptr);
  // Copies `original` and places the copy at a world position and rotation.
  Entity* Instantiate(const Entity& original, const Vec3& position, const Quat& rotation,
                      Transform* parent = nullptr);

  // Copies several trees at once: references between them are remapped too.
  // Created and enabled notifications run tree after tree, once all are built.
  std::vector<Entity*> InstantiateTrees(std::span<const Entity* const> originals,
                                        Transform* parent = nullptr);

  void Destroy(Entity* entity);
  void Destroy(Component* component);
  void DestroyImmediate(Entity* entity);
  void DestroyImmediate(Component* component);

  // Marks a root entity to survive UnloadForSceneLoad (a child: its root).
  void DontDestroyOnLoad(Entity* entity);
  // Destroys, at once, every root entity not marked to survive.
  void UnloadForSceneLoad();

  // The enabled components of type T (T itself and the types derived from
  // it), in creation order, without a search: the scene keeps one list per
  // type asked for, made on the first request and kept up to date as
  // components are enabled and disabled. Components whose destruction is
  // pending are skipped. The range reads the list itself: enabling or
  // disabling a component while going through it is not allowed (take
  // FindAll's copy for that).
  template <class T>
  class ActiveRange {
   public:
    class iterator {
     public:
      iterator(const Component* const* at, const Component* const* end) : at_(at), end_(end) {
        Skip();
      }
      T* operator*() const { return static_cast<T*>(const_cast<Component*>(*at_)); }
      iterator& operator++() {
        ++at_;
        Skip();
        return *this;
      }
      bool operator==(const iterator& other) const { return at_ == other.at_; }

     private:
      void Skip() {
        while (at_ != end_ && (*at_)->IsDestroying()) ++at_;
      }
      const Component* const* at_;
      const Component* const* end_;
    };
    explicit ActiveRange(const std::vector<Component*>& list) : list_(list) {}
    iterator begin() const { return {list_.data(), list_.data() + list_.size()}; }
    iterator end() const { return {list_.data() + list_.size(), list_.data() + list_.size()}; }
    bool empty() const { return begin() == end(); }

   private:
    const std::vector<Component*>& list_;
  };
  template <class T>
  ActiveRange<T> Active() const {
    return ActiveRange<T>(ActiveList(typeid(T), &IsA<T>));
  }

  // The first component of type T whose entity is active in the hierarchy
  // and whose own flag is on, in creation order; null when none.
  template <class T>
  T* FindFirstActive() const {
    if (!ListsExact()) {
      for (Component* c : components_) {
        if (!c || c->destroying_ || !c->enabled_ || !c->entity_->activeInHierarchy()) continue;
        if (auto* t = dynamic_cast<T*>(c)) return t;
      }
      return nullptr;
    }
    for (T* t : Active<T>()) return t;
    return nullptr;
  }
  // The components of type T, enabled ones only unless includeInactive, in
  // creation order: a copy, so the caller may change the scene meanwhile.
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = false) const {
    std::vector<T*> out;
    if (!includeInactive && ListsExact()) {
      for (T* t : Active<T>()) out.push_back(t);
      return out;
    }
    for (Component* c : components_) {
      if (!c || c->destroying_) continue;
      if (!includeInactive && (!c->enabled_ || !c->entity_->activeInHierarchy())) continue;
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
  }
  // The first entity with this name, active ones only unless includeInactive.
  Entity* FindEntity(std::string_view name, bool includeInactive = false) const;
  std::vector<Entity*> roots() const;
  size_t entityCount() const;

  // Frame phases, called by the frame loop in this order.
  void DeliverFirstFrames();
  void DeliverUpdates();
  void RunDestructionPass();

  // Engine notifications to every enabled component.
  void BroadcastApplicationPause(bool paused);
  void BroadcastApplicationQuit();
  void ForEachEnabled(const std::function<void(Component&)>& visit);

 private:
  friend class Entity;
  friend class Component;
  friend class Transform;

  void Register(Entity& entity, std::unique_ptr<Entity> owned);
  void RegisterComponent(Component& component);
  void OnComponentAttached(Component& component);
  // Notifications for `root`'s subtree after it became active / inactive.
  void Activate(Entity& root);
  void Deactivate(Entity& root);
  // The lifecycle transition (see Component): SyncLife moves a component to
  // the state its flag, its entity and the scene ask for; RetireLife takes it
  // to Destroyed; DisableForDestruction is the first half of that, for
  // destroying a tree all disabled first. StepLife makes one legal step.
  Component::Life WantedLife(const Component& c) const;
  void StepLife(Component& c, Component::Life toward);
  // Moves a component in or out of the enabled lists as its state becomes
  // or stops being Enabled.
  void SetLife(Component& c, Component::Life life);
  void SyncLife(Component& c);
  void RetireLife(Component& c);
  void DisableForDestruction(Component& c);
  void DestroyNow(Entity& entity);
  void DestroyNow(Component& component);
  void CollectPreOrder(Entity& root, std::vector<Entity*>& out) const;
  bool notifying() const { return live_ && suspend_ == 0; }
  // Whether the enabled lists are exactly the components whose flag is on
  // and whose entity is active: not in a template scene, nor while a copy is
  // being built or an (de)activation walks a tree (those components are told
  // one by one, and a search made meanwhile sees the flags).
  bool ListsExact() const { return live_ && suspend_ == 0 && walking_ == 0; }

  bool live_;
  Engine* engine_ = nullptr;
  std::vector<std::pair<std::type_index, void*>> services_;
  int suspend_ = 0;                                // > 0 while a template copy is being built
  int walking_ = 0;                                // > 0 while Activate or Deactivate runs
  std::vector<std::unique_ptr<Entity>> entities_;  // creation order; null once destroyed
  std::vector<Component*> components_;             // creation order; null once destroyed
  std::vector<Component*> startQueue_;
  std::vector<Object*> pendingDestroy_;
  std::vector<std::unique_ptr<Entity>> deadEntities_;
  std::vector<std::unique_ptr<Component>> deadComponents_;
  bool compactionDue_ = false;

  // The lists of enabled components by type (see Active): which lists a
  // component's own type belongs to is worked out once per type.
  template <class T>
  static bool IsA(const Component& c) {
    return dynamic_cast<const T*>(&c) != nullptr;
  }
  struct TypedList {
    std::type_index type;
    bool (*matches)(const Component&);
    std::vector<Component*> items;  // by creation order (sceneIndex_)
  };
  const std::vector<Component*>& ActiveList(std::type_index type,
                                            bool (*matches)(const Component&)) const;
  const std::vector<uint32_t>& ListsOf(const Component& c) const;
  static void Insert(std::vector<Component*>& list, Component& c);
  static void Remove(std::vector<Component*>& list, Component& c);
  std::vector<Component*> enabled_;  // every enabled component, by creation order
  mutable std::vector<std::unique_ptr<TypedList>> lists_;
  mutable std::unordered_map<std::type_index, std::vector<uint32_t>> listsByType_;
  std::vector<Component*> updateScratch_;  // the enabled components of one update pass
};

}  // namespace engine

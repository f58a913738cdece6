// ObjectPool<T>: an asset that keeps ready-made copies of one template and
// hands them out, so short-lived scene objects (hit and death effects) are
// reused instead of made and destroyed each time. Free objects wait inactive
// in a first-in first-out queue under the pool holder (an entity named like
// the pool, made at the scene root on first use); GetObject activates the one
// freed longest ago, growing the pool by `extendAmount` copies when none is
// free; InsertObject deactivates an object and queues it once. The pool never
// destroys what it made. ComponentPool<T> reaches an object's entity through
// its component; TransformPool is the one concrete pool.
#pragma once

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/log.h"
#include "platform/assets/asset_object.h"
#include "platform/assets/entity_template.h"
#include "platform/core/reflection.h"
#include "platform/engine/engine.h"
#include "platform/scene/entity.h"

namespace MIRN::Systems::Pools {

template <class T>
class ObjectPool : public engine::AssetObject {
 public:
  static void Describe(engine::TypeBuilder<ObjectPool>& t) {
    t.Field("prefab", &ObjectPool::prefab, "Template copied to fill the pool",
            engine::ReferenceRole::Copies);
    t.Field("extendAmount", &ObjectPool::extendAmount, "Copies made whenever the pool runs dry")
        .AtMost(kMaxExtendAmount);
  }

  // The most copies one growth makes: each copies a whole template.
  static constexpr int kMaxExtendAmount = 10000;

  bool Initialized() const { return _pool.has_value(); }
  int ExtendAmount() const { return extendAmount; }

  // Starts afresh: forgets what was made before (it stays in the scene as it
  // is), makes `parent` the holder and creates `amount` objects.
  void Initialize(int amount, engine::Transform* parent) {
    _pool.emplace();
    _instantiatedObjs.clear();
    _parent = parent;
    Extend(amount);
  }

  // A free object, activated; it stays under the holder. Null when the pool
  // cannot grow (no template, or an extend amount below 1: warned once).
  virtual T* GetObject() {
    InitializeOnDemand();
    if (_pool->empty()) Extend(extendAmount);
    while (!_pool->empty()) {
      T* obj = _pool->front().get();
      _pool->pop_front();
      if (!obj) continue;  // destroyed by someone else while free
      ActivateObject(obj);
      return obj;
    }
    if (!warnedEmpty_) {
      warnedEmpty_ = true;
      Utility::Log::Warning("The pool " + name() + " has nothing to hand out (extendAmount " +
                            std::to_string(extendAmount) + ")");
    }
    return nullptr;
  }

  // An object on its way out of the scene (destroyed with its level, say)
  // is not taken back: it could never be handed out again.
  void InsertObject(T* obj) {
    InitializeOnDemand();
    if (!obj) return;
    engine::Entity* e = CastEntity(obj);
    if (e && e->IsDestroying()) return;
    ResetObject(obj);
    Enqueue(obj);
    if (e) ResetParent(&e->transform());
  }

  // Takes back every object this pool made, in creation order.
  void InsertAll() {
    InitializeOnDemand();
    std::vector<engine::Ref<T>> made = _instantiatedObjs;
    for (auto& obj : made) InsertObject(obj.get());
  }

  // Re-parents `p` under the holder, keeping its world placement.
  void ResetParent(engine::Transform* p) {
    if (p) p->SetParent(_parent.get(), true);
  }

  void Validate(engine::ContentReport& report) const override {
    if (!prefab) report.Error(name(), "a pool needs its \"prefab\" template");
    if (extendAmount < 1)
      report.Error(name(), "a pool's \"extendAmount\" must be at least 1, got " +
                               std::to_string(extendAmount));
  }

  engine::Ref<T> prefab;
  int extendAmount = 0;

 protected:
  virtual void ActivateObject(T* obj) {
    if (engine::Entity* e = CastEntity(obj)) e->SetActive(true);
  }
  virtual engine::Entity* CastEntity(T*) {
    Utility::Log::Error("The cast of a pooled object to its entity has to be defined in " + name());
    return nullptr;
  }
  virtual void ResetObject(T* obj) {
    if (engine::Entity* e = CastEntity(obj)) e->SetActive(false);
  }

  int _count() const { return _pool ? static_cast<int>(_pool->size()) : 0; }

 private:
  void InitializeOnDemand() {
    if (Initialized()) return;
    engine::Entity* holder = engine().scene().CreateEntity(name());
    Initialize(extendAmount, &holder->transform());
  }

  void Extend(int amount) {
    for (int i = 0; i < amount; ++i) InstantiateObject();
  }

  void InstantiateObject() {
    T* original = prefab.get();
    if (!original) return;
    engine::Entity* copy = engine().scene().Instantiate(original->entity(), _parent.get());
    T* obj = copy->template GetComponent<T>();
    _instantiatedObjs.emplace_back(obj);
    ResetObject(obj);  // a PoolInsert on the copy may queue it from here already
    Enqueue(obj);
  }

  // Queues `obj` unless it is queued already (by identity), so that no object
  // is ever handed out twice.
  void Enqueue(T* obj) {
    auto queued = std::find_if(_pool->begin(), _pool->end(),
                               [obj](const engine::Ref<T>& r) { return r.get() == obj; });
    if (queued == _pool->end()) _pool->emplace_back(obj);
  }

  std::optional<std::deque<engine::Ref<T>>> _pool;
  engine::Ref<engine::Transform> _parent;
  std::vector<engine::Ref<T>> _instantiatedObjs;
  bool warnedEmpty_ = false;
};

template <class T>
class ComponentPool : public ObjectPool<T> {
 public:
  static void Describe(engine::TypeBuilder<ComponentPool>&) {}

 protected:
  engine::Entity* CastEntity(T* obj) override { return obj ? &obj->entity() : nullptr; }
};

class TransformPool : public ComponentPool<engine::Transform> {};

}  // namespace MIRN::Systems::Pools

// PoolInsert<T>: returns its entity to its pool when the component is
// disabled (the entity was deactivated, or is being destroyed): the pool
// takes back the first T on the entity. PoolInsertTransform is the form for
// a TransformPool.
#pragma once

#include "framework/pools/object_pool.h"
#include "platform/core/reflection.h"
#include "platform/scene/component.h"
#include "platform/scene/entity.h"

namespace MIRN::Systems::Pools {

template <class T>
class PoolInsert : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<PoolInsert>& t) {
    t.Field("_pool", &PoolInsert::_pool, "Pool the entity returns to when disabled");
  }

  void OnDisabled() override {
    if (ObjectPool<T>* pool = _pool.get()) pool->InsertObject(entity().template GetComponent<T>());
  }
  void Validate(engine::ContentReport& report) const override {
    if (!_pool) report.Error(entity().path(), "a pool insert needs its \"_pool\"");
  }

  engine::Ref<ObjectPool<T>> _pool;
};

class PoolInsertTransform : public PoolInsert<engine::Transform> {};

}  // namespace MIRN::Systems::Pools

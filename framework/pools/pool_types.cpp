/*
 * Registers the pool and pool-return templates in their Transform form, then the concrete classes
 * built on them. Every base is entered before the type that names it as its base, so the order of
 * the calls follows the inheritance.
 */
#include "framework/pools/pool_types.h"

#include "framework/core/core_types.h"
#include "framework/pools/object_pool.h"
#include "framework/pools/particle_pool_insert.h"
#include "framework/pools/pool_insert.h"
#include "platform/core/reflection.h"

namespace MIRN::Systems::Pools {

void RegisterPoolTypes(engine::TypeRegistry& r) {
  Core::RegisterCoreTypes(r);
  using engine::Transform;
  // The prefab and extendAmount fields are described at this level; ComponentPool's own Describe
  // adds none, and TransformPool is the creatable end of the chain.
  r.Register<ObjectPool<Transform>, engine::AssetObject>("ObjectPool<transform>").NotCreatable();
  r.Register<ComponentPool<Transform>, ObjectPool<Transform>>("ComponentPool<transform>")
      .NotCreatable();
  r.Register<TransformPool, ComponentPool<Transform>>("TransformPool")
      .MenuPath("MIRN/Pools/Transform")
      .Doc("Keeps ready copies of a template to hand out and take back");
  r.Register<PoolInsert<Transform>, engine::Component>("PoolInsert<transform>").NotCreatable();
  r.Register<PoolInsertTransform, PoolInsert<Transform>>("PoolInsertTransform")
      .Doc("Returns its entity to its pool when disabled");
  r.Register<ParticlePoolInsert, engine::Component>("ParticlePoolInsert")
      .Doc("Returns a pooled particle effect to its pool when it stops");
}

}  // namespace MIRN::Systems::Pools

/*
 * Gives a stopped particle effect's transform back to its pool, and reports while content is
 * validated whatever would break that return.
 */
#include "framework/pools/particle_pool_insert.h"

#include "platform/scene/entity.h"

namespace MIRN::Systems::Pools {

void ParticlePoolInsert::Describe(engine::TypeBuilder<ParticlePoolInsert>& t) {
  t.Field("_pool", &ParticlePoolInsert::_pool, "Pool the effect returns to when it stops");
}

void ParticlePoolInsert::OnParticleSystemStopped(engine::ParticleSystem&) {
  // With no pool to be had the stop is ignored and the entity stays as it is.
  if (TransformPool* pool = _pool.get()) pool->InsertObject(&transform());
}

void ParticlePoolInsert::Validate(engine::ContentReport& report) const {
  const std::string where = entity().path();
  if (!_pool) report.Error(where, "a particle pool insert needs its \"_pool\"");
  const auto* particles = GetComponent<engine::ParticleSystem>();
  // Looping is read only once a ParticleSystem is found, and is a warning where missing parts are
  // errors.
  if (!particles)
    report.Error(where, "a particle pool insert needs a ParticleSystem on its entity");
  else if (particles->looping)
    report.Warning(where,
                   "a particle pool insert's ParticleSystem loops: it never stops, so its entity "
                   "never returns to the pool");
}

}  // namespace MIRN::Systems::Pools

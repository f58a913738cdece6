// ParticlePoolInsert: on a pooled particle effect, returns its entity to
// `_pool` when the entity's ParticleSystem reports that it stopped (emission
// over and the last particle dead): the pool takes back its own transform,
// deactivated, under the pool holder. The template's ParticleSystem should
// play when its entity is activated (playOnAwake) and not loop, or it never
// stops and never comes back.
#pragma once

#include "framework/pools/object_pool.h"
#include "platform/core/reflection.h"
#include "platform/render/particle_system.h"
#include "platform/scene/component.h"

namespace MIRN::Systems::Pools {

class ParticlePoolInsert : public engine::Component, public engine::ParticleStoppedHandler {
 public:
  static void Describe(engine::TypeBuilder<ParticlePoolInsert>& t);
  void OnParticleSystemStopped(engine::ParticleSystem& system) override;
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<TransformPool> _pool;
};

}  // namespace MIRN::Systems::Pools

/*
 * Keeps a list of raw pointers to particle systems and drives them in two passes, stepping all of
 * them before any stopped handler runs. Handlers may therefore change the list, since the second
 * pass walks its own list of references.
 */
#include "platform/render/particle_simulation.h"

#include <algorithm>

#include "platform/core/assert.h"
#include "platform/render/particle_system.h"
#include "platform/scene/scene.h"

namespace engine {

ParticleSimulation::ParticleSimulation(Scene& scene, uint64_t seed) : scene_(scene), random_(seed) {
  scene_.SetService<ParticleSimulation>(this);
  for (ParticleSystem* s : scene_.FindAll<ParticleSystem>()) Add(*s);
}

ParticleSimulation::ParticleSimulation(Scene& scene)
    : ParticleSimulation(scene, Random::Shared().NextU64()) {}

ParticleSimulation::~ParticleSimulation() {
  // Withdraws only itself: a simulation made later for the same scene may have taken the service
  // over.
  if (scene_.Service<ParticleSimulation>() == this) scene_.SetService<ParticleSimulation>(nullptr);
}

void ParticleSimulation::Add(ParticleSystem& system) {
  // A system found by the constructor may also add itself when enabled; a second entry would step
  // it twice per update.
  if (std::find(systems_.begin(), systems_.end(), &system) == systems_.end())
    systems_.push_back(&system);
}

void ParticleSimulation::Remove(ParticleSystem& system) {
  std::erase(systems_, &system);
}

void ParticleSimulation::Update(float deltaSeconds) {
  ENGINE_ASSERT(!updating_, "ParticleSimulation::Update was called from a stopped notification");
  updating_ = true;
  stopped_.clear();
  for (ParticleSystem* s : systems_)
    if (s->Step(deltaSeconds)) stopped_.emplace_back(s);
  // Handlers may enable, disable or destroy systems: the list of who
  // stopped is fixed, and each is checked again before it is told.
  for (const Ref<ParticleSystem>& ref : stopped_)
    if (ParticleSystem* s = ref.get()) s->DeliverStopped();
  stopped_.clear();
  updating_ = false;
}

}  // namespace engine

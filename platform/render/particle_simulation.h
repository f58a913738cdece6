// ParticleSimulation: the per-scene service that steps particle effects.
// Made for a scene, it provides itself as the scene's service
// (Scene::Service<ParticleSimulation>) until it is destroyed, and takes in
// the particle systems already enabled there; later ones join when enabled
// and leave when disabled. Its random source seeds every play-through that
// has no seed of its own: the same simulation seed and the same calls repeat
// the same particles.
//
// The engine calls Update once per frame, after tweens and before render.
// Update steps every playing system in the order they joined, then delivers
// the stopped reports of the systems that stopped in this update, in the
// same order (collect, then deliver: no game code runs while stepping).
// Update must not be called from a stopped notification. The scene must
// outlive the simulation. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/random.h"

namespace engine {

class ParticleSystem;
class Scene;

class ParticleSimulation {
 public:
  ParticleSimulation(Scene& scene, uint64_t seed);
  // Seeded with the next number of the shared Random (which the app seeds).
  explicit ParticleSimulation(Scene& scene);
  ~ParticleSimulation();
  ParticleSimulation(const ParticleSimulation&) = delete;
  ParticleSimulation& operator=(const ParticleSimulation&) = delete;

  void Update(float deltaSeconds);

  Random& random() { return random_; }

  // Membership; the systems call these when enabled and disabled.
  void Add(ParticleSystem& system);
  void Remove(ParticleSystem& system);
  const std::vector<ParticleSystem*>& systems() const { return systems_; }

 private:
  Scene& scene_;
  Random random_;
  std::vector<ParticleSystem*> systems_;
  std::vector<Ref<ParticleSystem>> stopped_;  // kept between updates: no allocation
  bool updating_ = false;
};

}  // namespace engine

// 10,000 live particles stepped once per frame: through the ParticleSystem
// component (ParticleSimulation::Update, as the engine calls it) against a
// plain struct-of-arrays loop doing the same work per particle: gravity on
// the velocity, the position moved by it, the age advanced and checked
// against the lifetime. Lifetimes are long enough that none dies while
// measured, so both keep all 10,000 and neither emits.
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.h"
#include "platform/core/random.h"
#include "platform/render/particle_simulation.h"
#include "platform/render/particle_system.h"
#include "platform/scene/scene.h"

namespace {

constexpr int kCount = 10'000;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kGravity = 9.81f;
constexpr float kLifetime = 1e6f;

void BM_Particles10k_Ours(benchmark::State& state) {
  engine::Scene scene;
  engine::ParticleSimulation simulation(scene, 1);
  engine::Entity* entity = scene.CreateEntity("Effect");
  entity->SetActive(false);
  auto* particles = entity->AddComponent<engine::ParticleSystem>();
  particles->maxParticles = kCount;
  particles->emissionRate = 0;
  particles->bursts = {{0, kCount}};
  particles->startLifetime = {kLifetime, kLifetime};
  particles->startSpeed = {1, 5};
  particles->coneAngle = 45;
  particles->gravityModifier = 1;
  particles->duration = kLifetime;
  entity->SetActive(true);
  simulation.Update(kDt);  // the burst
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    simulation.Update(kDt);
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  if (particles->particleCount() != kCount) state.SkipWithError("particles died or were lost");
}

// The hand-written step: arrays that do not alias, as one would write it;
// kept out of line like the component's step, so that both loops are
// compiled (and vectorised) alike.
[[gnu::noinline]] bool HandStep(int n, float dt, float* __restrict px, float* __restrict py,
                                float* __restrict pz, const float* __restrict vx,
                                float* __restrict vy, const float* __restrict vz,
                                float* __restrict age, const float* __restrict lifetime) {
  const float fall = -kGravity * dt;
  int dying = 0;
  for (int i = 0; i < n; ++i) {
    vy[i] += fall;
    px[i] += vx[i] * dt;
    py[i] += vy[i] * dt;
    pz[i] += vz[i] * dt;
    age[i] += dt;
    dying |= age[i] >= lifetime[i];
  }
  return dying != 0;
}

void BM_Particles10k_HandLoop(benchmark::State& state) {
  std::vector<float> px(kCount), py(kCount), pz(kCount), vx(kCount), vy(kCount), vz(kCount),
      age(kCount), lifetime(kCount, kLifetime);
  engine::Random random(1);
  for (int i = 0; i < kCount; ++i) {
    vx[i] = random.Range(-2.0f, 2.0f);
    vy[i] = random.Range(-2.0f, 2.0f);
    vz[i] = random.Range(1.0f, 5.0f);
  }
  benchmark::DoNotOptimize(px.data());
  int alive = kCount;
  for (auto _ : state) {
    if (HandStep(alive, kDt, px.data(), py.data(), pz.data(), vx.data(), vy.data(), vz.data(),
                 age.data(), lifetime.data()))
      alive = 0;  // never while measured; keeps the check honest
    benchmark::ClobberMemory();
  }
  if (alive != kCount) state.SkipWithError("particles died");
}

BENCHMARK(BM_Particles10k_Ours);
BENCHMARK(BM_Particles10k_HandLoop);

}  // namespace

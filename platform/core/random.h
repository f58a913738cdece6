// Random: the app's source of random numbers, seedable so a run repeats
// exactly. One shared instance per app (Random::Shared(), seeded by the
// runner's --seed); code that wants its own stream makes its own Random.
// The generator is xoshiro256**, seeded through splitmix64; results are the
// same on every platform for the same seed.
#pragma once

#include <cstdint>

namespace engine {

class Random {
 public:
  // The seed of a Random made without one (and of the shared one until seeded).
  static constexpr uint64_t kDefaultSeed = 0x5eed;

  explicit Random(uint64_t seed = kDefaultSeed);
  void Seed(uint64_t seed);

  uint64_t NextU64();
  // Uniform float in the closed range [min, max]; min when max <= min.
  float Range(float min, float max);
  // Uniform int in the half-open range [min, max); min when max <= min.
  int32_t Range(int32_t min, int32_t max);
  // Uniform float in [0, 1].
  float Value() { return Range(0.0f, 1.0f); }

  static Random& Shared();

 private:
  uint64_t s_[4];
};

}  // namespace engine

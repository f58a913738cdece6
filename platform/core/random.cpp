/*
 * Produces a repeatable stream of 64-bit numbers and maps it to float and integer ranges. Draws
 * advance the shared four-word state through NextU64, so adding or reordering calls changes later
 * results.
 */
#include "platform/core/random.h"

namespace engine {
namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}
}  // namespace

Random::Random(uint64_t seed) {
  Seed(seed);
}

void Random::Seed(uint64_t seed) {
  for (auto& s : s_) s = SplitMix(seed);
}

uint64_t Random::NextU64() {
  uint64_t result = Rotl(s_[1] * 5, 7) * 9;
  uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 45);
  return result;
}

float Random::Range(float min, float max) {
  // The negated test also catches NaN bounds; no number is drawn here.
  if (!(max > min)) return min;
  // 24 random bits over [0, 2^24] inclusive, so both ends can be drawn.
  uint64_t bits = NextU64() % ((1ull << 24) + 1);
  float t = static_cast<float>(bits) / static_cast<float>(1u << 24);
  float v = min + (max - min) * t;
  return v > max ? max : v;
}

int32_t Random::Range(int32_t min, int32_t max) {
  if (max <= min) return min;
  // Widened first, since the span can exceed int32_t: the full range spans 4294967295.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  // Rejection sampling removes the modulo bias.
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t r;
  // limit is a multiple of span, so below it the remainders are equally likely.
  do r = NextU64();
  while (r >= limit);
  return static_cast<int32_t>(min + static_cast<int64_t>(r % span));
}

Random& Random::Shared() {
  static Random shared;
  return shared;
}

}  // namespace engine

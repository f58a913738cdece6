// ParticleSystem: a CPU particle effect emitted from its entity, in world
// space. A play-through (Play, or enabling with playOnAwake) emits for
// `duration` seconds (looping: until Stop); once it stopped emitting and its
// last particle died it reports "stopped" exactly once: onStopped, then each
// enabled ParticleStoppedHandler of the entity, each under the notification
// guard. Only the scene's ParticleSimulation moves time (Step) and delivers
// the reports, after every system stepped. Same seeds, same particles. One
// array per attribute, sized at Play: stepping allocates nothing. Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/callback_list.h"
#include "platform/core/content_report.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/core/reflection.h"
#include "platform/scene/component.h"

namespace engine {

class ParticleSystem;

// A component on the same entity that implements this is told when the
// system stopped (see ParticleSystem).
class ParticleStoppedHandler {
 public:
  virtual ~ParticleStoppedHandler() = default;
  virtual void OnParticleSystemStopped(ParticleSystem& system) = 0;
};

// A value drawn uniformly between min and max for each particle.
struct MinMaxFloat {
  float min = 1;
  float max = 1;
  static void Describe(TypeBuilder<MinMaxFloat>& t);
  float Sample(Random& random) const { return random.Range(min, max); }
};

// A colour drawn between min and max for each particle (one blend factor
// for all four channels).
struct MinMaxColor {
  ColorRGBA min;
  ColorRGBA max;
  static void Describe(TypeBuilder<MinMaxColor>& t);
  ColorRGBA Sample(Random& random) const { return ColorRGBA::Lerp(min, max, random.Value()); }
};

// `count` particles at once, `time` seconds into each cycle.
struct ParticleBurst {
  float time = 0;
  int count = 10;
  static void Describe(TypeBuilder<ParticleBurst>& t);
};

// A tint that goes from `start` at birth to `end` at death.
struct ColorOverLifetime {
  ColorRGBA start;
  ColorRGBA end;
  static void Describe(TypeBuilder<ColorOverLifetime>& t);
};

// Each particle starts at the entity's position, along a random direction
// within coneAngle of the entity's forward at a speed from startSpeed, with
// a lifetime, size and colour from their ranges; it falls with
// gravityModifier times 9.81 m/s^2 and is tinted from colorOverLifetime.start
// to .end over its life. At most maxParticles live at once; what would
// exceed that is not emitted. A disabled system is not stepped: it keeps its
// particles and goes on where it was when enabled again. Playing again
// before the stop was reported starts a new play-through; the old one is
// never reported. Each play-through seeds the system's own generator with
// randomSeed, or when that is 0 with the next number of the scene's
// ParticleSimulation (the shared Random when the scene has none).
class ParticleSystem : public Component {
 public:
  static void Describe(TypeBuilder<ParticleSystem>& t);

  // The most particles one system may hold, and one burst emit: 100,000
  // particles are about 6 MB of arrays.
  static constexpr int kMaxParticlesLimit = 100000;

  float duration = 5.0f;  // seconds of one cycle
  bool looping = true;
  bool playOnAwake = true;
  int maxParticles = 1000;
  MinMaxFloat startLifetime{5, 5};  // seconds
  MinMaxFloat startSpeed{5, 5};     // world units per second
  MinMaxFloat startSize{1, 1};      // world units across
  MinMaxColor startColor;
  ColorOverLifetime colorOverLifetime;
  float gravityModifier = 0;
  float emissionRate = 10;  // particles per second while emitting
  std::vector<ParticleBurst> bursts;
  float coneAngle = 25;     // degrees around the entity's forward; 180 emits all round
  uint32_t randomSeed = 0;  // 0: a seed from the scene's ParticleSimulation

  void Play();
  // Stops emitting; the particles alive go on until they die.
  void Stop();
  // Removes every particle at once; emission goes on.
  void Clear();

  // From Play until the stop is reported.
  bool isPlaying() const { return playing_; }
  // From Play until the duration of a non-looping system is over, or Stop.
  bool isEmitting() const { return emitting_; }
  int particleCount() const { return count_; }
  // Seconds into the current cycle.
  double time() const { return cycleTime_; }

  // Fired once per play-through when it stopped. The list fires under one
  // notification guard: a callback that throws is logged and ends that fire
  // (CallbackList propagates it); the handlers are told all the same.
  CallbackList<> onStopped;

  // Particle i, 0 <= i < particleCount(), in no particular order.
  Vec3 particlePosition(int i) const { return {px_[i], py_[i], pz_[i]}; }
  Vec3 particleVelocity(int i) const { return {vx_[i], vy_[i], vz_[i]}; }
  float particleSize(int i) const { return size_[i]; }
  float particleAge(int i) const { return age_[i]; }
  ColorRGBA particleColor(int i) const;

  // Advances a playing system by deltaSeconds: moves and ages the particles,
  // removes the dead, then emits. True when this step ended the play-through
  // (its stop is then due to be reported through DeliverStopped).
  bool Step(float deltaSeconds);
  // onStopped, then the handlers; the simulation calls it.
  void DeliverStopped();

  void OnEnabled() override;
  void OnDisabled() override;
  void Validate(ContentReport& report) const override;

 private:
  void Resize(int capacity);
  bool Integrate(float dt);  // true when a particle reached its lifetime
  void RemoveDead();
  void EmitOver(double from, double to);
  void Emit(int count);

  bool playing_ = false;
  bool emitting_ = false;
  double cycleTime_ = 0;
  double emissionDebt_ = 0;  // fractional particles owed by emissionRate
  Random random_;

  int count_ = 0;
  int capacity_ = 0;
  // One array per attribute, capacity_ long; the first count_ are alive.
  std::vector<float> px_, py_, pz_, vx_, vy_, vz_, age_, lifetime_, size_;
  std::vector<ColorRGBA> color_;
};

}  // namespace engine

/*
 * Simulates one particle emitter on the CPU: it spawns particles at a steady rate and in bursts,
 * moves and ages them, and tells when the effect has ended. Particle data sits in parallel arrays
 * of capacity_ entries, of which slots 0 to count_ - 1 are live. Play sizes the arrays and seeds
 * the random source, and until then Step does nothing; after it, each Step moves, removes and
 * emits, in that order. Two flags carry the state: emitting_ while new particles are due, playing_
 * until the last live one is gone as well. Step returns true at that moment, and DeliverStopped
 * informs the listeners separately.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/console.h"
#include "platform/render/particle_simulation.h"
#include "platform/scene/entity.h"
#include "platform/scene/notification_guard.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"

namespace engine {
namespace {

// Times this close to a burst, the end of a cycle or the end of a life count
// as reached, so that a sum of frame steps that falls just short of a round
// time (thirty steps of 1/30 s) does not reach it a frame late.
constexpr double kTimeEpsilon = 1e-6;
// Acceleration along -y at a gravityModifier of 1. Integrate negates the product, so a negative
// modifier makes particles rise.
constexpr float kGravity = 9.81f;
constexpr float kPi = 3.14159265358979f;
// A cycle is never shorter than this, so that stepping always moves on.
constexpr double kShortestCycle = 1e-3;

// Semi-implicit Euler (velocity first, then position with the new velocity)
// over the live particles, in one pass that also tells whether any reached
// its lifetime, so that the removal pass runs only when one did. A free
// function of unaliased arrays, so that the compiler vectorises the loop.
bool IntegrateArrays(int n, float dt, float fall, float* __restrict px, float* __restrict py,
                     float* __restrict pz, const float* __restrict vx, float* __restrict vy,
                     const float* __restrict vz, float* __restrict age,
                     const float* __restrict lifetime) {
  const float epsilon = static_cast<float>(kTimeEpsilon);
  int dying = 0;
  for (int i = 0; i < n; ++i) {
    // fall is already the change of speed for this step, so it is not multiplied by dt again. From
    // rest, with dt 0.1 and a modifier of 1, vy becomes -0.981 and y drops by 0.0981 in the same
    // step.
    vy[i] += fall;
    px[i] += vx[i] * dt;
    py[i] += vy[i] * dt;
    pz[i] += vz[i] * dt;
    age[i] += dt;
    // Collected without a branch or early exit, as the rest of the particles must still move. The
    // test has to stay the exact opposite of the survival test in RemoveDead, or a particle
    // flagged here would not be removed there.
    dying |= age[i] + epsilon >= lifetime[i];
  }
  return dying != 0;
}

}  // namespace

void MinMaxFloat::Describe(TypeBuilder<MinMaxFloat>& t) {
  t.Field("min", &MinMaxFloat::min, "Smallest value drawn");
  t.Field("max", &MinMaxFloat::max, "Largest value drawn");
}

void MinMaxColor::Describe(TypeBuilder<MinMaxColor>& t) {
  t.Field("min", &MinMaxColor::min, "One end of the colour range");
  t.Field("max", &MinMaxColor::max, "The other end of the colour range");
}

void ParticleBurst::Describe(TypeBuilder<ParticleBurst>& t) {
  t.Field("time", &ParticleBurst::time, "Seconds after the start when the burst fires");
  t.Field("count", &ParticleBurst::count, "Particles the burst emits")
      .Range(0, ParticleSystem::kMaxParticlesLimit);
}

void ColorOverLifetime::Describe(TypeBuilder<ColorOverLifetime>& t) {
  t.Field("start", &ColorOverLifetime::start, "Colour factor at birth");
  t.Field("end", &ColorOverLifetime::end, "Colour factor at death");
}

// Only the authored settings are registered; run state such as the live particles, the cycle time
// and the two flags is not.
void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
  t.Field("duration", &ParticleSystem::duration, "Seconds one cycle of emission lasts");
  t.Field("looping", &ParticleSystem::looping, "Whether emission starts over after each cycle");
  t.Field("playOnAwake", &ParticleSystem::playOnAwake, "Whether it plays as soon as it is enabled");
  t.Field("maxParticles", &ParticleSystem::maxParticles, "Most particles alive at once")
      .Range(0, kMaxParticlesLimit);
  t.Field("startLifetime", &ParticleSystem::startLifetime, "Seconds each particle lives");
  t.Field("startSpeed", &ParticleSystem::startSpeed, "Speed of each particle at birth");
  t.Field("startSize", &ParticleSystem::startSize, "Size of each particle at birth");
  t.Field("startColor", &ParticleSystem::startColor, "Colour of each particle at birth");
  t.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime,
          "How the colour changes from birth to death");
  t.Field("gravityModifier", &ParticleSystem::gravityModifier,
          "Share of gravity applied to the particles");
  t.Field("emissionRate", &ParticleSystem::emissionRate, "Particles emitted per second");
  t.Field("bursts", &ParticleSystem::bursts, "Extra particles emitted at set times");
  t.Field("coneAngle", &ParticleSystem::coneAngle,
          "Half-angle in degrees of the cone particles leave along");
  t.Field("randomSeed", &ParticleSystem::randomSeed, "Seed of the particles' random numbers");
  t.Method("Play", &ParticleSystem::Play, "Starts emitting");
  t.Method("Stop", &ParticleSystem::Stop, "Stops emitting; live particles finish their lives");
  t.Method("Clear", &ParticleSystem::Clear, "Removes every live particle");
}

// The index must be that of a live particle. The birth colour is stored unchanged and the tint is
// worked out on each call: at age 0.5 of a lifetime of 2, t is 0.25. A lifetime of zero counts as
// the end of life, which also avoids the division.
ColorRGBA ParticleSystem::particleColor(int i) const {
  const float t = lifetime_[i] > 0 ? Clamp01(age_[i] / lifetime_[i]) : 1.0f;
  const ColorRGBA tint = ColorRGBA::Lerp(colorOverLifetime.start, colorOverLifetime.end, t);
  const ColorRGBA& c = color_[i];
  return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
}

void ParticleSystem::Play() {
  // Ignored only while emission is running. After Stop, with particles still in flight, Play
  // starts a new cycle and keeps those particles.
  if (playing_ && emitting_) return;
  playing_ = true;
  emitting_ = true;
  cycleTime_ = 0;
  emissionDebt_ = 0;
  uint64_t seed = randomSeed;
  // Zero means no seed of its own. Any other value restarts the same random sequence at each
  // play-through.
  if (seed == 0) {
    ParticleSimulation* simulation = scene().Service<ParticleSimulation>();
    seed = (simulation ? simulation->random() : Random::Shared()).NextU64();
  }
  random_.Seed(seed);
  // maxParticles is read here, so a change made during play takes effect at the next Play that is
  // not ignored.
  Resize(std::clamp(maxParticles, 0, kMaxParticlesLimit));
}

// playing_ stays set, so the end is found by a later Step once no particle is left, even if there
// are none now.
void ParticleSystem::Stop() {
  emitting_ = false;
}

// Neither flag changes: an emitting system goes on emitting into the freed slots.
void ParticleSystem::Clear() {
  count_ = 0;
}

// Keeps all ten arrays at the same length, which the shared index relies on. Shrinking drops the
// particles in the highest slots, and those need not be the oldest.
void ParticleSystem::Resize(int capacity) {
  if (capacity == capacity_) return;
  const auto n = static_cast<size_t>(capacity);
  for (auto* v : {&px_, &py_, &pz_, &vx_, &vy_, &vz_, &age_, &lifetime_, &size_}) v->resize(n);
  color_.resize(n);
  capacity_ = capacity;
  count_ = std::min(count_, capacity_);
}

bool ParticleSystem::Step(float deltaSeconds) {
  if (!playing_) return false;
  const float dt = std::max(0.0f, deltaSeconds);
  // Runs before emission, so the dead free their slots for new particles, and a newborn is first
  // moved in the next step.
  if (count_ > 0 && Integrate(dt)) RemoveDead();
  if (emitting_) {
    // One cycle at a time, so that bursts fire again in each loop.
    const double cycle = std::max<double>(duration, kShortestCycle);
    // With a looping duration of 1, cycleTime_ at 0.9 and dt 0.25, the first pass emits over 0.9
    // to 1.0 and the second over 0 to 0.15.
    double remaining = dt;
    while (emitting_) {
      const double from = cycleTime_;
      const double to = std::min(cycle, from + remaining);
      EmitOver(from, to);
      remaining -= to - from;
      cycleTime_ = to;
      if (to < cycle - kTimeEpsilon) break;
      // Time left over after the end of a single cycle emits nothing.
      if (!looping) {
        emitting_ = false;
        break;
      }
      cycleTime_ = 0;
      if (remaining <= kTimeEpsilon) break;
    }
  }
  if (emitting_ || count_ > 0) return false;
  // Cleared before the report goes out, so true is returned once per play-through and a listener
  // may call Play again.
  playing_ = false;
  return true;
}

bool ParticleSystem::Integrate(float dt) {
  return IntegrateArrays(count_, dt, -kGravity * gravityModifier * dt, px_.data(), py_.data(),
                         pz_.data(), vx_.data(), vy_.data(), vz_.data(), age_.data(),
                         lifetime_.data());
}

void ParticleSystem::RemoveDead() {
  // The dead one's slot takes the last particle: order is not kept.
  const float epsilon = static_cast<float>(kTimeEpsilon);
  // i stays put after a removal, because the particle moved into the slot has not been checked
  // yet. With five live and slot 1 dead, slot 4 is copied to slot 1, count_ becomes 4 and slot 1
  // is tested again.
  for (int i = 0; i < count_;) {
    if (age_[i] + epsilon < lifetime_[i]) {
      ++i;
      continue;
    }
    const int last = --count_;
    for (auto* v : {&px_, &py_, &pz_, &vx_, &vy_, &vz_, &age_, &lifetime_, &size_})
      (*v)[i] = (*v)[last];
    color_[i] = color_[last];
  }
}

void ParticleSystem::EmitOver(double from, double to) {
  // The fraction is carried to the next span, also across cycles. At a rate of 10 and spans of
  // 0.25 s, the debt of 2.5 emits 2 and keeps 0.5, and the next span emits 3.
  emissionDebt_ += std::max(0.0f, emissionRate) * (to - from);
  const double whole = std::floor(emissionDebt_);
  emissionDebt_ -= whole;
  // Limited while still a double, so that a huge rate or span cannot overflow the int. Whatever
  // exceeds the capacity is dropped, not owed.
  int count = static_cast<int>(std::min<double>(whole, capacity_));
  // A burst fires in the step whose time span holds it (a hair early rather
  // than a frame late); one at 0 fires in a cycle's first step.
  for (const ParticleBurst& b : bursts) {
    const double at = std::max(0.0, static_cast<double>(b.time) - kTimeEpsilon);
    // The span includes its start but not its end, so a burst on the border of two spans fires
    // once.
    if (at >= from && at < to)
      count = std::min(capacity_, count + std::clamp(b.count, 0, capacity_));
  }
  Emit(count);
}

void ParticleSystem::Emit(int count) {
  // Particles beyond the free slots are dropped; live ones are never replaced.
  count = std::min(count, capacity_ - count_);
  if (count <= 0) return;
  // Position and rotation are used only at birth, so moving the entity later does not drag along
  // particles already emitted.
  const Vec3 origin = transform().position();
  const Quat rotation = transform().rotation();
  const float cosCone = std::cos(Clamp(coneAngle, 0, 180) * Quat::kDegToRad);
  for (int k = 0; k < count; ++k) {
    const int i = count_++;
    // A direction uniform over the cone's cap around +z.
    const float cosTheta = random_.Range(cosCone, 1.0f);
    const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    const float phi = random_.Range(0.0f, 2 * kPi);
    const Vec3 direction =
        rotation * Vec3{sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
    const Vec3 velocity = direction * startSpeed.Sample(random_);
    px_[i] = origin.x;
    py_[i] = origin.y;
    pz_[i] = origin.z;
    vx_[i] = velocity.x;
    vy_[i] = velocity.y;
    vz_[i] = velocity.z;
    age_[i] = 0;
    lifetime_[i] = startLifetime.Sample(random_);
    size_[i] = startSize.Sample(random_);
    color_[i] = startColor.Sample(random_);
  }
}

void ParticleSystem::DeliverStopped() {
  Guarded(this, "ParticleSystem.onStopped", [this] { onStopped.Fire(); });
  // The handlers present now; each is checked again before its call, since
  // an earlier one may disable or destroy it.
  std::vector<Ref<Component>> handlers;
  for (auto& c : entity().components())
    if (dynamic_cast<ParticleStoppedHandler*>(c.get())) handlers.emplace_back(c.get());
  for (const Ref<Component>& ref : handlers) {
    Component* c = ref.get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    // Cannot be null: only components that passed this same cast were collected.
    auto* handler = dynamic_cast<ParticleStoppedHandler*>(c);
    Guarded(c, "OnParticleSystemStopped",
            [handler, this] { handler->OnParticleSystemStopped(*this); });
  }
}

// A system disabled in mid-play carries on where it was, since Play is called only when it is not
// playing.
void ParticleSystem::OnEnabled() {
  if (ParticleSimulation* simulation = scene().Service<ParticleSimulation>()) {
    simulation->Add(*this);
  } else {
    // One flag shared by all particle systems, not one for each.
    static bool warned = false;
    if (!warned)
      Console::Warning("ParticleSystem on " + entity().name() +
                       ": the scene has no ParticleSimulation, so no particles move "
                       "(reported once)");
    warned = true;
  }
  if (playOnAwake && !playing_) Play();
}

void ParticleSystem::OnDisabled() {
  if (ParticleSimulation* simulation = scene().Service<ParticleSimulation>())
    simulation->Remove(*this);
}

void ParticleSystem::Validate(ContentReport& report) const {
  const std::string where = entity().name();
  auto error = [&](const std::string& what) { report.Error(where, "ParticleSystem: " + what); };
  // Written as a negated comparison so that NaN is reported too; the range, lifetime, rate and
  // burst time checks do the same.
  if (!(duration > 0)) error("duration must be positive, got " + std::to_string(duration));
  if (maxParticles < 0 || maxParticles > kMaxParticlesLimit)
    error("maxParticles must be 0 to " + std::to_string(kMaxParticlesLimit) + ", got " +
          std::to_string(maxParticles));
  for (const auto& [name, range] :
       {std::pair{"startLifetime", startLifetime}, std::pair{"startSpeed", startSpeed},
        std::pair{"startSize", startSize}})
    if (!(range.min <= range.max)) error(std::string(name) + ": min must not exceed max");
  if (!(startLifetime.min > 0)) error("startLifetime must be positive");
  if (!(emissionRate >= 0)) error("emissionRate must not be negative");
  for (const ParticleBurst& b : bursts)
    if (b.count < 0 || b.count > kMaxParticlesLimit || !(b.time >= 0))
      error("a burst needs a time of at least 0 and a count of 0 to " +
            std::to_string(kMaxParticlesLimit));
  // A burst exactly at the duration is not reported, as EmitOver looks for it slightly early: with
  // a duration of 1 it is due at 0.999999, inside the last span.
  if (!looping)
    for (const ParticleBurst& b : bursts)
      if (b.time > duration)
        report.Warning(where, "ParticleSystem: a burst at " + std::to_string(b.time) +
                                  " s comes after the duration and never fires");
}

}  // namespace engine

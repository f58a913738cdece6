// Clock: the game's frame time, kept in integer nanoseconds so that timed
// behaviour is exact (six frames of 1/60 s reach 0.1 s; a running float sum
// would fall just short).
//
// Two drivers: hand-driven (Advance / Tick with a fixed step; tests and
// headless runs) and real (steady_clock, each frame delta clamped to
// maxFrameDelta so that a stall does not explode physics). Game time is
// scaled by timeScale; unscaled time is not. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// Game time in nanoseconds.
using Ticks = int64_t;
inline constexpr Ticks kTicksPerSecond = 1'000'000'000;

// Seconds to ticks, rounded to the nearest nanosecond.
constexpr Ticks SecondsToTicks(double seconds) {
  double ns = seconds * static_cast<double>(kTicksPerSecond);
  return ns >= 0 ? static_cast<Ticks>(ns + 0.5) : -static_cast<Ticks>(-ns + 0.5);
}
// Authored durations are floats: 1.1f is 1.10000002384 s, which would end a
// wait a frame late. A float carries about seven significant digits, so it is
// snapped to whole microseconds first (1.1f becomes exactly 1.1 s).
constexpr Ticks FloatSecondsToTicks(float seconds) {
  double micros = static_cast<double>(seconds) * 1e6;
  Ticks whole = micros >= 0 ? static_cast<Ticks>(micros + 0.5) : -static_cast<Ticks>(-micros + 0.5);
  return whole * 1000;
}
constexpr double TicksToSeconds(Ticks ticks) {
  return static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond);
}

// The step of the hand-driven clock: 1/60 s, 16666667 ns.
inline constexpr Ticks kDefaultFrameStep = SecondsToTicks(1.0 / 60.0);

class Clock {
 public:
  // A monotonic time source in nanoseconds, any origin (the real driver's).
  using TimeSource = std::function<Ticks()>;
  static Ticks SteadyNow();

  // Hand-driven: each Tick advances by `step`.
  explicit Clock(Ticks step = kDefaultFrameStep);
  // Real: each Tick advances by the time measured since the previous Tick.
  static Clock Real(TimeSource source = &Clock::SteadyNow);

  // One frame: the fixed step, or the measured delta clamped to maxFrameDelta.
  void Tick();
  // One frame of the given unscaled length (the hand driver). Negative is 0.
  void Advance(Ticks unscaledDelta);

  bool isReal() const { return static_cast<bool>(source_); }
  Ticks step() const { return step_; }
  void SetStep(Ticks step) { step_ = step; }

  // Scaled game time.
  Ticks now() const { return now_; }
  Ticks deltaTicks() const { return delta_; }
  float deltaTime() const { return static_cast<float>(TicksToSeconds(delta_)); }
  double time() const { return TicksToSeconds(now_); }
  // Unscaled time.
  Ticks unscaledNow() const { return unscaledNow_; }
  Ticks unscaledDeltaTicks() const { return unscaledDelta_; }
  float unscaledDeltaTime() const { return static_cast<float>(TicksToSeconds(unscaledDelta_)); }
  double unscaledTime() const { return TicksToSeconds(unscaledNow_); }
  // Frames advanced so far (0 before the first).
  uint64_t frameCount() const { return frameCount_; }

  float timeScale = 1.0f;                     // 0 freezes game time
  Ticks maxFrameDelta = SecondsToTicks(0.1);  // real driver only

 private:
  Ticks step_;
  TimeSource source_;
  Ticks lastSample_ = 0;
  Ticks now_ = 0;
  Ticks delta_ = 0;
  Ticks unscaledNow_ = 0;
  Ticks unscaledDelta_ = 0;
  uint64_t frameCount_ = 0;
};

}  // namespace engine

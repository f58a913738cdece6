/*
 * Advances game time frame by frame: Tick chooses a fixed or measured delta, and Advance adds it
 * to the unscaled and scaled totals.
 */
#include "platform/time/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace engine {

Ticks Clock::SteadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

Clock::Clock(Ticks step) : step_(step) {}

Clock Clock::Real(TimeSource source) {
  Clock clock;
  clock.source_ = std::move(source);
  // Sampling here makes the first Tick measure from creation, not from the source's arbitrary
  // origin.
  clock.lastSample_ = clock.source_();
  return clock;
}

void Clock::Tick() {
  if (!source_) {
    Advance(step_);
    return;
  }
  Ticks sample = source_();
  Ticks measured = std::clamp<Ticks>(sample - lastSample_, 0, std::max<Ticks>(maxFrameDelta, 0));
  // Stores the raw sample, so time cut off by the clamp is dropped instead of spilling into the
  // next frame.
  lastSample_ = sample;
  Advance(measured);
}

void Clock::Advance(Ticks unscaledDelta) {
  unscaledDelta = std::max<Ticks>(unscaledDelta, 0);
  // timeScale 1 keeps the delta exact (an int64 below 2^53 survives double).
  Ticks scaled =
      timeScale == 1.0f
          ? unscaledDelta
          : static_cast<Ticks>(std::llround(static_cast<double>(unscaledDelta) *
                                            std::max(0.0, static_cast<double>(timeScale))));
  unscaledDelta_ = unscaledDelta;
  unscaledNow_ += unscaledDelta;
  delta_ = scaled;
  now_ += scaled;
  ++frameCount_;
}

}  // namespace engine

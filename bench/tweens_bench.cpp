// The tween engine against a hand-written lerp + ease loop over an array of
// small structs and against tweeny: 10,000 float tweens and 10,000 Vec3
// tweens, OutQuad, updated once per frame. All write into the same kind of
// targets, one engine Object each (as in the game); the engine also tests
// each target's liveness, the others do not. Every contender starts all its
// tweens again every kRestartEvery frames, outside the timing, so no tween
// ends while measured however many iterations a fast core runs.
#include <array>
#include <cstdint>  // before tweeny, whose headers use uint16_t without it
#include <memory>
#include <type_traits>
#include <vector>

#include <tweeny.h>

#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/time/tween_engine.h"

namespace {

using engine::Ease;
using engine::Vec3;

constexpr int kCount = 10'000;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kDuration = 1000.0f;    // far longer than the frames between restarts
constexpr int64_t kRestartEvery = 600;  // frames: 10 s of a 1,000 s tween

// Runs `restart` (untimed) before every kRestartEvery-th frame.
template <class Restart>
void RestartWhenDue(benchmark::State& state, int64_t& frame, Restart&& restart) {
  if (++frame % kRestartEvery != 0) return;
  state.PauseTiming();
  restart();
  state.ResumeTiming();
}

template <class T>
struct Holder : engine::Object {
  T value{};
};

inline float OutQuad(float t) {
  return 1.0f - (1.0f - t) * (1.0f - t);
}

template <class T>
std::vector<std::unique_ptr<Holder<T>>> MakeTargets() {
  std::vector<std::unique_ptr<Holder<T>>> targets;
  for (int i = 0; i < kCount; ++i) targets.push_back(std::make_unique<Holder<T>>());
  return targets;
}

template <class T>
void OursTweens(benchmark::State& state, T end) {
  engine::TweenEngine tweens;
  auto targets = MakeTargets<T>();
  std::vector<engine::Tween> handles;
  for (auto& target : targets)
    handles.push_back(
        tweens.To(target.get(), &target->value, end, kDuration).SetEase(Ease::OutQuad));
  tweens.Update(kDt);
  int64_t frame = 0;
  bool restarted = true;
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    RestartWhenDue(state, frame, [&] {
      for (engine::Tween& t : handles) restarted = t.Restart() && restarted;
      tweens.Update(kDt);  // their new start, so the timed updates are all plain ones
    });
    tweens.Update(kDt);
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  if (tweens.activeCount() != kCount || !restarted) state.SkipWithError("tweens ended early");
}

template <class T>
struct HandTween {
  T from, change;
  float elapsed, duration;
  T* target;
};

template <class T>
void HandLoop(benchmark::State& state, T end) {
  auto targets = MakeTargets<T>();
  std::vector<HandTween<T>> tweens;
  for (auto& target : targets) tweens.push_back({T{}, end, 0.0f, kDuration, &target->value});
  int64_t frame = 0;
  for (auto _ : state) {
    RestartWhenDue(state, frame, [&] {
      for (auto& t : tweens) t.elapsed = 0;
    });
    for (auto& t : tweens) {
      t.elapsed += kDt;
      float p = t.elapsed < t.duration ? t.elapsed / t.duration : 1.0f;
      *t.target = t.from + t.change * OutQuad(p);
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(targets.data());
}

// tweeny counts time in whole units of its own (durations up to 65535): here
// a unit is one frame, so the duration is the same as above, and each frame
// steps every tween by one unit, given in tweeny's cheapest form: as the
// progress it makes, without looking for step callbacks (there are none).
// A three-value tweeny tween is its form of a Vec3 tween.
constexpr int kTweenyDuration = static_cast<int>(kDuration / kDt + 0.5f);
static_assert(kTweenyDuration <= 65535);
constexpr float kTweenyStep = 1.0f / kTweenyDuration;

template <class T, class Tween>
void TweenyTweens(benchmark::State& state, Tween prototype) {
  auto targets = MakeTargets<T>();
  std::vector<Tween> tweens(kCount, prototype);
  benchmark::DoNotOptimize(tweens.data());
  int64_t frame = 0;
  for (auto _ : state) {
    RestartWhenDue(state, frame, [&] {
      for (auto& t : tweens) t.seek(0.0f, true);
    });
    for (int i = 0; i < kCount; ++i) {
      const auto& v = tweens[i].step(kTweenyStep, true);
      if constexpr (std::is_same_v<T, float>) {
        targets[i]->value = v;
      } else {
        targets[i]->value = Vec3{v[0], v[1], v[2]};
      }
    }
    benchmark::ClobberMemory();
  }
  if (tweens[0].progress() <= 0.0f || tweens[0].progress() >= 1.0f)
    state.SkipWithError("tweens did not run or ended early");
}

void BM_FloatTweens10k_Tweeny(benchmark::State& state) {
  TweenyTweens<float>(
      state, tweeny::from(0.0f).to(1.0f).during(kTweenyDuration).via(tweeny::easing::quadraticOut));
}
void BM_Vec3Tweens10k_Tweeny(benchmark::State& state) {
  TweenyTweens<Vec3>(state, tweeny::from(0.0f, 0.0f, 0.0f)
                                .to(1.0f, 2.0f, 3.0f)
                                .during(kTweenyDuration)
                                .via(tweeny::easing::quadraticOut));
}

void BM_FloatTweens10k_Ours(benchmark::State& state) {
  OursTweens<float>(state, 1.0f);
}
void BM_FloatTweens10k_HandLoop(benchmark::State& state) {
  HandLoop<float>(state, 1.0f);
}
void BM_Vec3Tweens10k_Ours(benchmark::State& state) {
  OursTweens<Vec3>(state, Vec3{1, 2, 3});
}
void BM_Vec3Tweens10k_HandLoop(benchmark::State& state) {
  HandLoop<Vec3>(state, Vec3{1, 2, 3});
}
BENCHMARK(BM_FloatTweens10k_Ours);
BENCHMARK(BM_FloatTweens10k_HandLoop);
BENCHMARK(BM_Vec3Tweens10k_Ours);
BENCHMARK(BM_Vec3Tweens10k_HandLoop);
BENCHMARK(BM_FloatTweens10k_Tweeny);
BENCHMARK(BM_Vec3Tweens10k_Tweeny);

}  // namespace

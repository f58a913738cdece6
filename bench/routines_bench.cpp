// Routines of the scheduler against plain std::function calls: resuming
// 10,000 next-frame routines once per frame (against 10,000 calls), 10,000
// routines in timed waits (about 1/60 of them due each frame, against as
// many calls), and starting a routine against making a heap-allocated
// std::function.
//
// Every unit of work is the same non-inlined counter bump, whoever calls it,
// and each benchmark checks afterwards that the work ran as often as it should.
#include <cstdint>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.h"
#include "platform/time/scheduler.h"

namespace {

using engine::kDefaultFrameStep;
using engine::NextFrame;
using engine::Routine;
using engine::Scheduler;
using engine::Ticks;
using engine::WaitForSeconds;

constexpr int kCount = 10'000;

[[gnu::noinline]] void Work(int64_t* counter) {
  ++*counter;
}

void ExpectWork(benchmark::State& state, int64_t counted, int64_t expected) {
  if (counted != expected) state.SkipWithError("the work ran a wrong number of times");
}

Routine EveryFrame(int64_t* counter) {
  for (;;) {
    co_await NextFrame{};
    Work(counter);
  }
}

void BM_NextFrame10k_Routines(benchmark::State& state) {
  Scheduler scheduler;
  int64_t counter = 0;
  for (int i = 0; i < kCount; ++i) scheduler.Run(EveryFrame(&counter));
  Ticks now = 0;
  scheduler.RunUpdate(now += kDefaultFrameStep);  // queues at their working size
  counter = 0;
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    scheduler.RunUpdate(now += kDefaultFrameStep);
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  ExpectWork(state, counter, static_cast<int64_t>(state.iterations()) * kCount);
}
BENCHMARK(BM_NextFrame10k_Routines);

void BM_Calls10k_StdFunction(benchmark::State& state) {
  int64_t counter = 0;
  std::vector<std::function<void()>> functions;
  for (int i = 0; i < kCount; ++i) functions.emplace_back([&counter] { Work(&counter); });
  benchmark::DoNotOptimize(functions);
  for (auto _ : state) {
    for (auto& f : functions) f();
    benchmark::ClobberMemory();
  }
  ExpectWork(state, counter, static_cast<int64_t>(state.iterations()) * kCount);
}
BENCHMARK(BM_Calls10k_StdFunction);

// Each routine works once a second; the first waits are spread over a second
// so every frame resumes about 167 of the 10,000.
Routine EverySecond(Ticks offset, int64_t* counter) {
  co_await WaitForSeconds::FromTicks(offset);
  for (;;) {
    Work(counter);
    co_await WaitForSeconds{1.0f};
  }
}

void BM_TimedWaits10k_Routines(benchmark::State& state) {
  Scheduler scheduler;
  int64_t counter = 0;
  for (int i = 0; i < kCount; ++i)
    scheduler.Run(EverySecond(engine::kTicksPerSecond * i / kCount, &counter));
  Ticks now = 0;
  for (int i = 0; i < 120; ++i) scheduler.RunUpdate(now += kDefaultFrameStep);
  counter = 0;
  Ticks start = now;
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    scheduler.RunUpdate(now += kDefaultFrameStep);
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  // A wait is measured from the frame it was issued in, so each routine works
  // once per 1 s + up to one frame: between T / (1 s + a frame) - 1 and T + 1
  // times in T seconds.
  state.counters["resumes_per_frame"] =
      static_cast<double>(counter) / static_cast<double>(state.iterations());
  double seconds = engine::TicksToSeconds(now - start);
  double most = kCount * (seconds + 1);
  double least = kCount * (seconds / (1.0 + 1.0 / 60.0) - 1);
  if (counter > most || counter < least)
    state.SkipWithError("the work ran a wrong number of times");
}
BENCHMARK(BM_TimedWaits10k_Routines);

// As many calls per frame as the timed waits resume: each routine works
// once per second and a frame is 1/60 s, so 10,000 / 60 of them.
constexpr int kTimedPerFrame = kCount / 60;

void BM_Calls166_StdFunction(benchmark::State& state) {
  int64_t counter = 0;
  std::vector<std::function<void()>> functions;
  for (int i = 0; i < kTimedPerFrame; ++i) functions.emplace_back([&counter] { Work(&counter); });
  benchmark::DoNotOptimize(functions);
  for (auto _ : state) {
    for (auto& f : functions) f();
    benchmark::ClobberMemory();
  }
  ExpectWork(state, counter, static_cast<int64_t>(state.iterations()) * kTimedPerFrame);
}
BENCHMARK(BM_Calls166_StdFunction);

Routine Once(int64_t* counter) {
  Work(counter);
  co_return;
}

void BM_StartRoutine(benchmark::State& state) {
  Scheduler scheduler;
  int64_t counter = 0;
  scheduler.Run(Once(&counter));  // warms the frame pool
  counter = 0;
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    scheduler.Run(Once(&counter));
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  ExpectWork(state, counter, static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_StartRoutine);

// A capture too big for std::function's inline buffer, as a routine's
// frame is: made, called once and destroyed.
void BM_StartHeapFunction(benchmark::State& state) {
  int64_t counter = 0;
  int64_t* pad[4] = {&counter, &counter, &counter, &counter};
  for (auto _ : state) {
    std::function<void()> f = [&counter, pad] { Work(pad[0]); };
    benchmark::DoNotOptimize(f);
    f();
    benchmark::ClobberMemory();
  }
  ExpectWork(state, counter, static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_StartHeapFunction);

}  // namespace

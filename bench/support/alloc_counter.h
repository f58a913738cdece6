// Counts heap allocations, so a benchmark can show that a path allocates nothing.
//
// alloc_counter.cpp replaces the global operator new and delete (every form)
// with versions that count and pass on to malloc and free; the replacement
// holds for the whole benchmark executable. The counter is not synchronised:
// read it from the benchmark's own thread.
#pragma once

#include <cstdint>

#include <benchmark/benchmark.h>

namespace bench {

// Allocations made through operator new since the program started.
uint64_t AllocationCount();

// Reports allocations per iteration as the counter `allocs_per_iter`. Construct
// it just before the timed loop; call Report after it.
class AllocationProbe {
 public:
  AllocationProbe() : start_(AllocationCount()) {}
  void Report(benchmark::State& state) const {
    state.counters["allocs_per_iter"] = benchmark::Counter(
        static_cast<double>(AllocationCount() - start_), benchmark::Counter::kAvgIterations);
  }

 private:
  uint64_t start_;
};

}  // namespace bench

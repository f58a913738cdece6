// Counts heap allocations, so a benchmark can show that a path allocates nothing.
//
// The count comes from the allocation counter the test programs use
// (tests/support/allocations), which replaces the global operator new and
// delete for the whole benchmark executable. Read it from the benchmark's own
// thread.
#pragma once

#include <cstdint>

#include <benchmark/benchmark.h>

#include "tests/support/allocations/allocation_count.h"

namespace bench {

// Allocations made through operator new since the program started.
inline uint64_t AllocationCount() {
  return testing_support::AllocationsSoFar();
}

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

// Counts the heap allocations of a test program, for tests that hold code to
// "no allocation in steady state". allocation_count.cpp replaces the global
// operator new and delete (every form) of the program that links the
// test_allocation_count library, so only the test programs that measure
// allocations link it, and the benchmarks. Allocators outside operator new (Bullet's) report
// through CountAllocation. Main thread only for AllocationCount.
#pragma once

#include <cstdint>

namespace testing_support {

// Allocations since the program started.
uint64_t AllocationsSoFar();
// Counts one allocation made by an allocator of its own.
void CountAllocation();

// The allocations made while it lives (or until Stop).
class AllocationCount {
 public:
  AllocationCount() : start_(AllocationsSoFar()) {}
  uint64_t Stop() {
    if (!stopped_) {
      stopped_ = true;
      count_ = AllocationsSoFar() - start_;
    }
    return count_;
  }

 private:
  uint64_t start_;
  uint64_t count_ = 0;
  bool stopped_ = false;
};

}  // namespace testing_support

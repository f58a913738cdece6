// Counts heap allocations (operator new and Bullet's allocator) while an
// AllocationCount is counting: alloc_counter.cpp replaces the global operator
// new for this test executable and routes Bullet's allocations through a
// counter. Main thread only.
#pragma once

#include <cstdint>

namespace engine::physics_test {

class AllocationCount {
 public:
  AllocationCount();
  ~AllocationCount() { Stop(); }
  // Stops counting; the allocations made since construction.
  uint64_t Stop();
};

}  // namespace engine::physics_test

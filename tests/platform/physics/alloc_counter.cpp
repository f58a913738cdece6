// Routes Bullet's allocations through the test program's allocation count
// (see tests/support/allocations), so a steady-state frame can be held to no
// allocation in Bullet as well as in operator new.
#include <LinearMath/btAlignedAllocator.h>

#include <cstdlib>

#include "tests/support/allocations/allocation_count.h"

namespace {
void* BulletAlloc(size_t size) {
  testing_support::CountAllocation();
  return std::malloc(size ? size : 1);
}
void BulletFree(void* p) {
  std::free(p);
}
// Before any Bullet allocation: Bullet allocates only once a world is made.
[[maybe_unused]] const bool g_bulletCounted = [] {
  btAlignedAllocSetCustom(&BulletAlloc, &BulletFree);
  return true;
}();
}  // namespace

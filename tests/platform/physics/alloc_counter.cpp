#include "tests/platform/physics/alloc_counter.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdlib>
#include <new>

namespace {
bool g_counting = false;
uint64_t g_allocations = 0;

void* CountedMalloc(std::size_t size) {
  if (g_counting) ++g_allocations;
  return std::malloc(size ? size : 1);
}
void* BulletAlloc(size_t size) {
  return CountedMalloc(size);
}
void BulletFree(void* p) {
  std::free(p);
}
// Before any Bullet allocation: Bullet allocates only once a world is made.
const bool g_bulletCounted = [] {
  btAlignedAllocSetCustom(&BulletAlloc, &BulletFree);
  return true;
}();
}  // namespace

namespace engine::physics_test {
AllocationCount::AllocationCount() {
  (void)g_bulletCounted;
  g_allocations = 0;
  g_counting = true;
}
uint64_t AllocationCount::Stop() {
  g_counting = false;
  return g_allocations;
}
}  // namespace engine::physics_test

void* operator new(std::size_t size) {
  if (void* p = CountedMalloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = CountedMalloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return CountedMalloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return CountedMalloc(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

// Replaces the global operator new and delete (every form) of the program
// that links it (a test program or the benchmarks), to count allocations;
// see allocation_count.h.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/support/allocations/allocation_count.h"

namespace {
// Relaxed load and store, not an atomic increment: counting must not add a
// locked instruction to the allocations a benchmark measures. A count made on
// another thread at the same moment may be lost; the tests and benchmarks
// count on their own thread.
std::atomic<uint64_t> g_allocations{0};

void Count() {
  g_allocations.store(g_allocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void* Allocate(std::size_t size) {
  Count();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  Count();
  auto align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
  std::size_t rounded = (size + align - 1) / align * align;
  if (void* p = std::aligned_alloc(align, rounded ? rounded : align)) return p;
  throw std::bad_alloc();
}
}  // namespace

namespace testing_support {
uint64_t AllocationsSoFar() {
  return g_allocations.load(std::memory_order_relaxed);
}
void CountAllocation() {
  Count();
}
}  // namespace testing_support

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t a) {
  return AllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return AllocateAligned(size, a);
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
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}

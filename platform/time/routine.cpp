#include "platform/time/routine.h"

#include <new>
#include <utility>

namespace engine::detail {
namespace {

// Size classes of 16 bytes up to 1 KiB, carved from slabs; larger frames use
// the general allocator. Freed blocks go on their class's free list. The slabs
// are returned when the thread ends if no frame is alive then; otherwise (a
// scheduler outliving the thread's destructors) the pool goes on working and
// its slabs are left to the process's exit.
constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 64;
constexpr std::size_t kSlabBytes = 16 * 1024;

struct FreeBlock {
  FreeBlock* next;
};
// Cache-line aligned, so that a frame of 64 bytes or less sits on one line.
constexpr std::size_t kLine = 64;
struct alignas(kLine) Slab {
  Slab* next;
};

// Trivially constructed, so the fast path needs no initialisation guard.
struct PoolState {
  FreeBlock* heads[kClasses];
  char* bump[kClasses];
  char* bumpEnd[kClasses];
  Slab* slabs;
  std::size_t liveBlocks;
  bool drained;
};
thread_local PoolState t_pool;

struct PoolDrain {
  ~PoolDrain() {
    if (t_pool.liveBlocks != 0) return;
    t_pool.drained = true;  // from now on frames use the general allocator
    while (Slab* slab = t_pool.slabs) {
      t_pool.slabs = slab->next;
      ::operator delete (slab, std::align_val_t{kLine});
    }
  }
};
thread_local PoolDrain t_drain;

std::size_t ClassOf(std::size_t size) {
  return (size + kGranule - 1) / kGranule - 1;
}

[[gnu::noinline]] void* Carve(std::size_t c) {
  std::size_t blockBytes = (c + 1) * kGranule;
  if (!t_pool.bump[c] || t_pool.bump[c] + blockBytes > t_pool.bumpEnd[c]) {
    (void)&t_drain;  // registers the drain for this thread
    std::size_t blocks = kSlabBytes / blockBytes < 16 ? 16 : kSlabBytes / blockBytes;
    std::size_t bytes = sizeof(Slab) + blocks * blockBytes;
    auto* slab = static_cast<Slab*>(::operator new (bytes, std::align_val_t{kLine}));
    slab->next = t_pool.slabs;
    t_pool.slabs = slab;
    t_pool.bump[c] = reinterpret_cast<char*>(slab) + sizeof(Slab);
    t_pool.bumpEnd[c] = reinterpret_cast<char*>(slab) + bytes;
  }
  void* block = t_pool.bump[c];
  t_pool.bump[c] += blockBytes;
  return block;
}

}  // namespace

// Under AddressSanitizer every frame is its own allocation, so that a use of a
// destroyed routine's frame is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

void* AllocateFrame(std::size_t size) {
  if (!kPooled) return ::operator new(size);
  std::size_t c = ClassOf(size);
  if (c >= kClasses || t_pool.drained) return ::operator new(size);
  ++t_pool.liveBlocks;
  if (FreeBlock* block = t_pool.heads[c]) {
    t_pool.heads[c] = block->next;
    return block;
  }
  return Carve(c);
}

void FreeFrame(void* frame, std::size_t size) noexcept {
  if (!kPooled) {
    ::operator delete(frame);
    return;
  }
  std::size_t c = ClassOf(size);
  if (c >= kClasses || t_pool.drained) {
    ::operator delete(frame);
    return;
  }
  --t_pool.liveBlocks;
  auto* block = static_cast<FreeBlock*>(frame);
  block->next = t_pool.heads[c];
  t_pool.heads[c] = block;
}

namespace {
thread_local std::exception_ptr t_routineError;
}

void StoreRoutineError(std::exception_ptr error) noexcept {
  t_routineError = std::move(error);
}
std::exception_ptr TakeRoutineError() noexcept {
  return std::exchange(t_routineError, nullptr);
}

}  // namespace engine::detail

// JsonArena: memory for a JSON tree that is built once, only read, and then
// dropped whole (a parsed content file). Its nodes are carved one after the
// other from large blocks, so building a tree of a million small values costs
// no allocation per value, reading it walks memory in order, and dropping it
// frees a few blocks instead of every node.
//
// Json (platform/core/reflection.h) takes its nodes through JsonAllocator:
// from the thread's current arena while a JsonArena::Use is alive, else from
// the heap, as std::allocator does. A tree built under a Use must stay in
// place until the arena goes: it is never destroyed, changed or moved from
// (hand it out as const). Text that does not fit in a std::string's own
// storage is on the heap even then; the builder hands such strings of the
// tree to Adopt, and the arena destroys them with its blocks.
//
// An arena is used by one thread at a time; Uses nest (the inner one wins).
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace engine {

class JsonArena {
 public:
  JsonArena() = default;
  JsonArena(JsonArena&& other) noexcept;
  JsonArena& operator=(JsonArena&& other) noexcept;
  JsonArena(const JsonArena&) = delete;
  JsonArena& operator=(const JsonArena&) = delete;
  ~JsonArena();

  // Makes `arena` this thread's current arena for its lifetime (null: the
  // heap, for a value that must outlive an arena in use).
  class Use {
   public:
    explicit Use(JsonArena* arena);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    JsonArena* previous_;
  };

  // `bytes` aligned to `alignment` (at most alignof(std::max_align_t)).
  void* Allocate(std::size_t bytes, std::size_t alignment);
  // Makes room for `bytes` more in one block (up to the largest block size):
  // a builder that can guess the size of a small tree takes one block of
  // that size rather than the first block's.
  void Reserve(std::size_t bytes);
  // Whether `p` lies in one of the arena's blocks.
  bool Holds(const void* p) const;
  // A string that lives in the arena (a value or key of its tree) and may
  // hold its characters on the heap: destroyed when the arena is.
  void Adopt(const std::string& text);

  // Bytes taken from the heap for blocks, and bytes handed out of them.
  std::size_t reserved() const { return reserved_; }
  std::size_t used() const { return used_; }

  static JsonArena* Current() { return current_; }

  // Blocks grow from the first size to the largest, doubling; a larger
  // request gets a block of its own.
  static constexpr std::size_t kFirstBlockBytes = 64u << 10;
  static constexpr std::size_t kLargestBlockBytes = 8u << 20;

 private:
  struct Block {
    std::unique_ptr<std::byte[]> bytes;
    std::size_t size;
  };
  void AddBlock(std::size_t size);
  void Release() noexcept;

  std::vector<Block> blocks_;
  std::byte* next_ = nullptr;  // free space of the last block
  std::byte* end_ = nullptr;
  std::vector<std::string*> adopted_;
  std::size_t reserved_ = 0, used_ = 0;

  static inline constinit thread_local JsonArena* current_ = nullptr;
};

// The allocator of Json's nodes (see above). Stateless: any instance frees
// what any other allocated.
template <class T>
struct JsonAllocator {
  using value_type = T;

  JsonAllocator() = default;
  template <class U>
  JsonAllocator(const JsonAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (JsonArena* arena = JsonArena::Current())
      return static_cast<T*>(arena->Allocate(n * sizeof(T), alignof(T)));
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    // Arena memory goes with its arena; this is a container of the tree
    // being built growing (its old buffer) or a value it replaced.
    if (JsonArena* arena = JsonArena::Current(); arena && arena->Holds(p)) return;
    std::allocator<T>().deallocate(p, n);
  }

  template <class U>
  bool operator==(const JsonAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace engine

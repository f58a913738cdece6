/*
 * Hands out memory by moving next_ towards end_ in the newest block and adds a block when the rest
 * is too small. Nothing is freed singly: Release destroys the adopted strings and drops all blocks
 * together. JsonAllocator reaches an arena through the thread's current_, which Use sets and
 * restores.
 */
#include "platform/core/json_arena.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/core/assert.h"

namespace engine {

JsonArena::JsonArena(JsonArena&& other) noexcept
    : blocks_(std::move(other.blocks_)),
      next_(std::exchange(other.next_, nullptr)),
      end_(std::exchange(other.end_, nullptr)),
      adopted_(std::move(other.adopted_)),
      reserved_(std::exchange(other.reserved_, 0)),
      used_(std::exchange(other.used_, 0)) {
  other.blocks_.clear();
  other.adopted_.clear();
}

JsonArena& JsonArena::operator=(JsonArena&& other) noexcept {
  if (this == &other) return *this;
  // The strings adopted so far lie in this arena's own blocks, so they must be destroyed before
  // those are replaced.
  Release();
  blocks_ = std::move(other.blocks_);
  next_ = std::exchange(other.next_, nullptr);
  end_ = std::exchange(other.end_, nullptr);
  adopted_ = std::move(other.adopted_);
  reserved_ = std::exchange(other.reserved_, 0);
  used_ = std::exchange(other.used_, 0);
  // Move assignment leaves a vector valid but with unspecified content; a leftover adopted_ entry
  // would be destroyed twice.
  other.blocks_.clear();
  other.adopted_.clear();
  return *this;
}

JsonArena::~JsonArena() {
  Release();
}

void JsonArena::Release() noexcept {
  // Must come before blocks_.clear(), because the string objects lie inside the blocks. Only their
  // heap characters are freed here.
  for (std::string* text : adopted_) std::destroy_at(text);
  adopted_.clear();
  blocks_.clear();
  next_ = end_ = nullptr;
  reserved_ = used_ = 0;
}

// The saved pointers form a stack, so Uses must end in reverse order of their start.
JsonArena::Use::Use(JsonArena* arena) : previous_(current_) {
  current_ = arena;
}

JsonArena::Use::~Use() {
  current_ = previous_;
}

void JsonArena::AddBlock(std::size_t size) {
  // Left uninitialised: every byte is written before it is read.
  blocks_.push_back({std::unique_ptr<std::byte[]>(new std::byte[size]), size});
  reserved_ += size;
  next_ = blocks_.back().bytes.get();
  end_ = next_ + size;
}

void* JsonArena::Allocate(std::size_t bytes, std::size_t alignment) {
  ENGINE_ASSERT(alignment <= alignof(std::max_align_t) && (alignment & (alignment - 1)) == 0,
                "JsonArena: unsupported alignment");
  // An empty request still takes a byte, so it gets an address of its own.
  bytes = std::max<std::size_t>(bytes, 1);
  auto aligned = [&](std::byte* p) {
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    // Address 13 with alignment 8 moves by 8 - 5 = 3 to 16; the outer remainder keeps an aligned
    // address where it is.
    return p + ((alignment - address % alignment) % alignment);
  };
  std::byte* at = next_ ? aligned(next_) : nullptr;
  if (!at || static_cast<std::size_t>(end_ - at) < bytes) {
    // Sizes run 64 KiB, 128 KiB and so on up to 8 MiB. A 10 MiB request gets exactly 10 MiB, and
    // the next block is back at 8 MiB.
    const std::size_t last = blocks_.empty() ? 0 : blocks_.back().size;
    // A new block's storage is aligned for any type.
    AddBlock(std::max(std::clamp(last * 2, kFirstBlockBytes, kLargestBlockBytes), bytes));
    at = next_;
  }
  next_ = at + bytes;
  used_ += bytes;
  return at;
}

void JsonArena::Reserve(std::size_t bytes) {
  constexpr std::size_t kSmallestBlockBytes = 1024;
  if (next_ && static_cast<std::size_t>(end_ - next_) >= bytes) return;
  // A larger guess is cut to 8 MiB; Allocate adds further blocks as needed.
  AddBlock(std::clamp(bytes, kSmallestBlockBytes, kLargestBlockBytes));
}

bool JsonArena::Holds(const void* p) const {
  const auto* byte = static_cast<const std::byte*>(p);
  for (auto block = blocks_.rbegin(); block != blocks_.rend(); ++block) {
    const std::byte* first = block->bytes.get();
    // std::less orders pointers into unrelated blocks, which the built-in operators do not
    // promise.
    if (std::less_equal<>()(first, byte) && std::less<>()(byte, first + block->size)) return true;
  }
  return false;
}

// Call once per string, since each entry is destroyed in Release.
void JsonArena::Adopt(const std::string& text) {
  // Text kept in the string's own storage needs no destructor. (Destroying
  // a const object is allowed: keys of the tree's objects are const.)
  if (text.capacity() > std::string().capacity())
    adopted_.push_back(const_cast<std::string*>(&text));
}

}  // namespace engine

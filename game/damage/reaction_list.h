// ReactionList: the reactions of one object to one happening, in the order
// they joined, each kept as a pointer of its own type (a closed set of at most
// seven reaction types, told apart by a tag in the pointer's spare low bits).
// A fire calls every reaction's handler through a switch on the tag, where
// handlers defined inline are inlined: no virtual call, no callback record
// per reaction, and the first kInline entries live inside the list,
// beside what the owner reads anyway. `Call::On(reaction, args...)` is the
// handler, so that the list's owner (which may be the reactions' friend)
// decides what a reaction is told.
//
// Reactions join and leave through Subscriptions::Join, so a reaction is on
// the list exactly while it is enabled. One that joins during a fire is
// first called by the next fire; one that leaves during a fire is not called
// after it left (its entry is blanked, and the list closes up when the
// outermost fire is over). A reaction that destroys the list's owner leaves
// the rest of the fire safe: the scene frees destroyed objects only at the end
// of its destruction pass, and the other reactions leave the list as they are
// disabled. A reaction that throws ends the fire; the exception goes to the
// caller. Main thread only.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

namespace mirn_project_base::mirn_game::Scripts::Damage {

template <class Call, class... Reactions>
class ReactionList {
  static constexpr uintptr_t kTagMask = 7;
  static constexpr uintptr_t kBlank = kTagMask;  // the tag no reaction has, and no address
  static_assert(sizeof...(Reactions) >= 1 && sizeof...(Reactions) < kBlank,
                "a tag of three bits, one of them for blanks");

 public:
  static constexpr uint32_t kInline = 6;

  ReactionList() = default;
  ReactionList(const ReactionList&) = delete;
  ReactionList& operator=(const ReactionList&) = delete;

  // Appends; the same reaction may join twice and is then called twice.
  template <class R>
  void Add(R* reaction) {
    if (size_ == capacity_) Grow();
    entries_[size_++] = EntryOf(reaction);
  }

  // Takes out the most recent entry of the reaction; nothing when there is none.
  template <class R>
  void Remove(R* reaction) {
    const uintptr_t entry = EntryOf(reaction);
    for (uint32_t i = size_; i-- > 0;) {
      if (entries_[i] != entry) continue;
      if (firing_ > 0) {
        entries_[i] = kBlank;  // a running fire's indexes stay put
        blanks_ = true;
      } else {
        std::memmove(entries_ + i, entries_ + i + 1, (size_ - i - 1) * sizeof(uintptr_t));
        --size_;
      }
      return;
    }
  }

  // Entries, blanked ones included.
  size_t size() const { return size_; }

  // Calls Call::On(reaction, args...) for each reaction, with its own
  // pointer type, in order.
  template <class... Args>
  void Fire(Args... args) {
    const uint32_t count = size_;
    if (count == 0) return;
    FireScope scope{*this};
    for (uint32_t i = 0; i < count; ++i) {
      const uintptr_t entry = entries_[i];  // read again: a join may have moved them
      Dispatch(entry, std::index_sequence_for<Reactions...>{}, args...);
    }
  }

 private:
  template <class R>
  static constexpr uintptr_t TagOf() {
    constexpr bool matches[] = {std::is_same_v<R, Reactions>...};
    uintptr_t tag = 0;
    while (!matches[tag]) ++tag;
    return tag;
  }
  template <class R>
  static uintptr_t EntryOf(R* reaction) {
    static_assert((std::is_same_v<R, Reactions> || ...), "not a reaction of this list");
    static_assert(alignof(R) > kTagMask,
                  "the tag needs three spare bits: declare the reaction alignas(8)");
    return reinterpret_cast<uintptr_t>(reaction) | TagOf<R>();
  }

  // Calls the handler of the entry's type, chosen by its tag: a switch the
  // compiler sees whole, so a handler defined inline is inlined into the
  // fire. Tags no reaction has (the blank among them) match nothing.
  template <size_t... I, class... Args>
  [[gnu::always_inline]] static void Dispatch(uintptr_t entry, std::index_sequence<I...>,
                                              Args... args) {
    const uintptr_t tag = entry & kTagMask;
    void* reaction = reinterpret_cast<void*>(entry & ~kTagMask);
    (void)((tag == I && (Call::On(static_cast<Reactions*>(reaction), args...), true)) || ...);
  }

  // Ends a fire: the outermost one closes up the blanked entries.
  struct FireScope {
    explicit FireScope(ReactionList& l) : list(l) { ++list.firing_; }
    ~FireScope() {
      if (--list.firing_ == 0 && list.blanks_) list.CloseUp();
    }
    ReactionList& list;
  };

  void Grow() {
    const uint32_t capacity = capacity_ * 2;
    auto grown = std::make_unique<uintptr_t[]>(capacity);
    std::copy_n(entries_, size_, grown.get());
    heap_ = std::move(grown);
    entries_ = heap_.get();
    capacity_ = capacity;
  }

  void CloseUp() {
    uintptr_t* end = std::remove(entries_, entries_ + size_, kBlank);
    size_ = static_cast<uint32_t>(end - entries_);
    blanks_ = false;
  }

  uintptr_t* entries_ = inline_;  // inline_ or heap_
  uint32_t size_ = 0;
  uint32_t capacity_ = kInline;
  uint16_t firing_ = 0;  // fires running, nested ones included
  bool blanks_ = false;  // blanked entries wait for the end of the fire
  uintptr_t inline_[kInline] = {};
  std::unique_ptr<uintptr_t[]> heap_;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Damage

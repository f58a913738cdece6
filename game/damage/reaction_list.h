// ReactionList: the reactions of one object to one happening, in the order
// they joined, each kept as a pointer of its own type (a closed set of
// reaction types, told apart by a tag in the pointer's spare low bits). A
// fire calls every reaction's handler directly, through a test of the tag:
// no indirect call and no callback record per reaction, and the first
// kInline entries live inside the list, beside what the owner's hit reads.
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
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace mirn_project_base::mirn_game::Scripts::Damage {

template <class... Reactions>
class ReactionList {
  static_assert(sizeof...(Reactions) >= 1 && sizeof...(Reactions) <= 8, "the tag has three bits");

 public:
  static constexpr uint32_t kInline = 6;

  ReactionList() = default;
  ReactionList(const ReactionList&) = delete;
  ReactionList& operator=(const ReactionList&) = delete;

  // Appends; the same reaction may join twice and is then called twice.
  template <class R>
  void Add(R* reaction) {
    if (size_ == capacity_) Grow();
    data()[size_++] = EntryOf(reaction);
  }

  // Takes out the most recent entry of the reaction; nothing when there is none.
  template <class R>
  void Remove(R* reaction) {
    const uintptr_t entry = EntryOf(reaction);
    uintptr_t* entries = data();
    for (uint32_t i = size_; i-- > 0;) {
      if (entries[i] != entry) continue;
      if (firing_ > 0) {
        entries[i] = 0;  // a running fire's indexes stay put
        holes_ = true;
      } else {
        std::memmove(entries + i, entries + i + 1, (size_ - i - 1) * sizeof(uintptr_t));
        --size_;
      }
      return;
    }
  }

  // Entries, blanked ones included.
  size_t size() const { return size_; }

  // Calls `call(reaction)` with each reaction's own pointer type, in order.
  template <class Call>
  void Fire(Call&& call) {
    const uint32_t count = size_;
    if (count == 0) return;
    FireScope scope{*this};
    for (uint32_t i = 0; i < count; ++i) {
      const uintptr_t entry = data()[i];  // read again: a join may have moved them
      if (entry != 0) [[likely]]
        Dispatch(entry, call);
    }
  }

 private:
  static constexpr uintptr_t kTagMask = 7;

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
    static_assert(alignof(R) > kTagMask, "the tag needs three spare bits");
    return reinterpret_cast<uintptr_t>(reaction) | TagOf<R>();
  }
  template <class Call>
  static void Dispatch(uintptr_t entry, Call& call) {
    const uintptr_t tag = entry & kTagMask;
    const uintptr_t address = entry & ~kTagMask;
    (void)((tag == TagOf<Reactions>() ? (call(reinterpret_cast<Reactions*>(address)), true)
                                      : false) ||
           ...);
  }

  // Ends a fire: the outermost one closes up the blanked entries.
  struct FireScope {
    explicit FireScope(ReactionList& l) : list(l) { ++list.firing_; }
    ~FireScope() {
      if (--list.firing_ == 0 && list.holes_) list.CloseUp();
    }
    ReactionList& list;
  };

  uintptr_t* data() { return heap_ ? heap_.get() : inline_; }

  void Grow() {
    const uint32_t capacity = capacity_ * 2;
    auto grown = std::make_unique<uintptr_t[]>(capacity);
    std::copy_n(data(), size_, grown.get());
    heap_ = std::move(grown);
    capacity_ = capacity;
  }

  void CloseUp() {
    uintptr_t* entries = data();
    uintptr_t* end = std::remove(entries, entries + size_, uintptr_t{0});
    size_ = static_cast<uint32_t>(end - entries);
    holes_ = false;
  }

  uint32_t size_ = 0;
  uint32_t capacity_ = kInline;
  uint16_t firing_ = 0;  // fires running, nested ones included
  bool holes_ = false;   // blanked entries wait for the end of the fire
  uintptr_t inline_[kInline] = {};
  std::unique_ptr<uintptr_t[]> heap_;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Damage

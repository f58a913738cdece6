// Subscriptions: what one subscriber added to callback lists, event
// sources and typed lists, taken out again together by Clear (latest first). A component
// fills its own list (Component::subscriptions) in OnEnabled and the scene
// clears it as the component is disabled, so what it hears follows its enabled life
// and it remembers nothing by hand; an asset object keeps a Subscriptions
// member and clears it in its OnDisabled. Each entry remembers the object that
// owns the list and skips the removal when that object is gone. Destroying a
// Subscriptions removes nothing: at teardown the lists may be freed first, and
// a callback of a destroyed owner is skipped when fired anyway. Adding and
// clearing allocate only when the entry array grows. Main thread only.
#pragma once

#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "platform/core/callback_list.h"
#include "platform/core/object.h"

namespace engine {

class Subscriptions {
 public:
  Subscriptions() = default;
  Subscriptions(const Subscriptions&) = delete;
  Subscriptions& operator=(const Subscriptions&) = delete;

  // Adds `callback` to `list`, owned by `listOwner` (the asset or component
  // the list belongs to). Clear removes the most recent equal entry.
  template <class... Args>
  void Add(const Object& listOwner, CallbackList<Args...>& list,
           const Callback<Args...>& callback) {
    list.Add(callback);
    Remember(listOwner, &list, callback, [](void* source, const void* stored) {
      static_cast<CallbackList<Args...>*>(source)->Remove(
          *std::launder(static_cast<const Callback<Args...>*>(stored)));
    });
  }

  // Subscribes through a source's own Subscribe / Unsubscribe pair (an event
  // asset); Clear calls its Unsubscribe. A null source is skipped.
  template <class Source, class... Args>
  void Subscribe(Source* source, const Callback<Args...>& callback) {
    if (!source) return;
    source->Subscribe(callback);
    Remember(*source, source, callback, [](void* s, const void* stored) {
      static_cast<Source*>(s)->Unsubscribe(
          *std::launder(static_cast<const Callback<Args...>*>(stored)));
    });
  }

  // Adds `item` to a list of another kind, owned by `listOwner`: any list
  // with Add(item) and Remove(item) whose items are small and copy as plain
  // words (a pointer, a typed list's entry). Clear calls its Remove.
  template <class List, class Item>
  void Join(const Object& listOwner, List& list, const Item& item) {
    static_assert(std::is_trivially_copyable_v<Item> && sizeof(Item) <= sizeof(Callback<>) &&
                      alignof(Item) <= alignof(Callback<>),
                  "a joined item must be small and trivially copyable");
    list.Add(item);
    Entry& entry = entries_.emplace_back();
    entry.listOwner = listOwner.handle();
    entry.source = &list;
    entry.remove = [](void* source, const void* stored) {
      Item copy;
      std::memcpy(&copy, stored, sizeof copy);
      static_cast<List*>(source)->Remove(copy);
    };
    std::memcpy(entry.callback, &item, sizeof item);
  }

  // Takes every entry out of its list, the latest first.
  void Clear() {
    while (!entries_.empty()) {
      Entry entry = entries_.back();
      entries_.pop_back();
      if (Object::IsAlive(entry.listOwner)) entry.remove(entry.source, entry.callback);
    }
  }

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  using Remover = void (*)(void* source, const void* callback);
  // Every Callback has the same size and copies as plain words, whatever its
  // arguments, so one entry type holds any of them.
  struct Entry {
    ObjectHandle listOwner;
    void* source;
    Remover remove;
    alignas(Callback<>) unsigned char callback[sizeof(Callback<>)];
  };

  template <class... Args>
  void Remember(const Object& listOwner, void* source, const Callback<Args...>& callback,
                Remover remove) {
    static_assert(sizeof(Callback<Args...>) == sizeof(Callback<>) &&
                  alignof(Callback<Args...>) == alignof(Callback<>) &&
                  std::is_trivially_copyable_v<Callback<Args...>>);
    Entry& entry = entries_.emplace_back();
    entry.listOwner = listOwner.handle();
    entry.source = source;
    entry.remove = remove;
    std::memcpy(entry.callback, &callback, sizeof(callback));
  }

  std::vector<Entry> entries_;
};

}  // namespace engine

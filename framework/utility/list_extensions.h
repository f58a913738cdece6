// List helpers (a list is a std::vector): random picks, membership and
// uniqueness, swapping, taking the first element. Equality is the element
// type's operator==. Random numbers come from engine::Random::Shared(), so a
// seeded run repeats its picks. Warnings go through Log (empty prefix, level
// 0); failures named below throw. Only GetAndRemoveFirst locks (LockOf).
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "framework/utility/collection_support.h"

namespace MIRN::Systems::Utility::ListExtensions {

// A uniformly chosen element of any sequence; T's default value (and the
// warning "Array length is 0. Returning default(T)") when it is empty.
template <std::ranges::forward_range R>
std::ranges::range_value_t<R> Random(const R& collection) {
  return detail::RandomElement(collection);
}

// A uniformly chosen element among those for which `pred` is true (`pred`
// is called once per element, in order); T's default value when none is.
template <class Pred, class R>
concept ElementPredicate = std::predicate < Pred&,
        const std::ranges::range_value_t<R>
& > ;

template <std::ranges::forward_range R, ElementPredicate<R> Pred>
std::ranges::range_value_t<R> Random(const R& collection, Pred pred) {
  std::vector<std::ranges::iterator_t<const R>> matches;
  for (auto it = std::ranges::begin(collection); it != std::ranges::end(collection); ++it)
    if (pred(*it)) matches.push_back(it);
  if (matches.empty()) {
    detail::WarnFormatted(detail::kEmptySourceText,
                          detail::TypeName<std::ranges::range_value_t<R>>());
    return std::ranges::range_value_t<R>{};
  }
  return *matches[detail::RandomIndex(matches.size())];
}

// `objects` distinct elements in drawing order; nothing when the list holds
// fewer than `objects` elements (or fewer distinct ones), an empty list for
// 0. See detail::DistinctPicks.
template <class T>
std::optional<std::vector<T>> Random(const std::vector<T>& list, int objects) {
  return detail::DistinctPicks(list, objects, detail::kListTooSmallText);
}

// Appends every one of `items` in order; returns the list itself.
template <class T, std::ranges::input_range R>
std::vector<T>& WithItems(std::vector<T>& list, const R& items) {
  if constexpr (std::is_same_v<R, std::vector<T>>) {
    if (&items == &list) {  // appending a list to itself: copy the original part once
      const std::vector<T> copy = list;
      list.insert(list.end(), copy.begin(), copy.end());
      return list;
    }
  }
  for (const auto& item : items) list.push_back(item);
  return list;
}
template <class T>
std::vector<T>& WithItems(std::vector<T>& list,
                          std::type_identity_t<std::initializer_list<T>> items) {
  list.insert(list.end(), items.begin(), items.end());
  return list;
}

// Appends `item` unless an equal element is present.
template <class T>
void AddUnique(std::vector<T>& list, const std::type_identity_t<T>& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

// Removes the first element equal to `item`, if any.
template <class T>
void RemoveExisting(std::vector<T>& list, const std::type_identity_t<T>& item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

// For each of `items` in order, removes the first equal element, if any.
template <class T, std::ranges::input_range R>
void RemoveExistings(std::vector<T>& list, const R& items) {
  if constexpr (std::is_same_v<R, std::vector<T>>) {
    if (&items == &list) {
      list.clear();  // every element removes itself
      return;
    }
  }
  for (const auto& item : items) RemoveExisting(list, static_cast<const T&>(item));
}
template <class T>
void RemoveExistings(std::vector<T>& list, std::type_identity_t<std::initializer_list<T>> items) {
  for (const T& item : items) RemoveExisting(list, item);
}

// True when at least one of `items` is in the list; false for no items.
template <class T, std::ranges::input_range R>
bool HasAny(const std::vector<T>& list, const R& items) {
  for (const auto& item : items)
    if (std::find(list.begin(), list.end(), item) != list.end()) return true;
  return false;
}
template <class T>
bool HasAny(const std::vector<T>& list, std::type_identity_t<std::initializer_list<T>> items) {
  return HasAny<T, std::initializer_list<T>>(list, items);
}

// True when every one of `items` is in the list; true for no items.
template <class T, std::ranges::input_range R>
bool HasAll(const std::vector<T>& list, const R& items) {
  for (const auto& item : items)
    if (std::find(list.begin(), list.end(), item) == list.end()) return false;
  return true;
}
template <class T>
bool HasAll(const std::vector<T>& list, std::type_identity_t<std::initializer_list<T>> items) {
  return HasAll<T, std::initializer_list<T>>(list, items);
}

// False for a missing list; otherwise whether it holds an element.
template <class T>
bool HasItems(const std::vector<T>* list) {
  return list && !list->empty();
}
template <class T>
bool HasItems(const std::vector<T>& list) {
  return !list.empty();
}

// Under LockOf(&list): takes element 0 out of the list and returns it.
// Throws std::out_of_range for an empty list.
template <class T>
T GetAndRemoveFirst(std::vector<T>& list) {
  std::lock_guard lock(LockOf(&list));
  if (list.empty()) throw std::out_of_range("GetAndRemoveFirst: the list is empty");
  T first = std::move(list.front());
  list.erase(list.begin());
  return first;
}

// Exchanges the elements at x and y when both lie within the list;
// otherwise logs "Could not swap indexes: [x, y]. List count too low:
// [count]." and changes nothing. Returns the list itself.
template <class T>
std::vector<T>& SwapObjectsAtIndexes(std::vector<T>& list, int64_t x, int64_t y) {
  detail::SwapAt(list, x, y);
  return list;
}

}  // namespace MIRN::Systems::Utility::ListExtensions

// Shuffle: a sequence's elements in a random order, lazily: each enumeration
// (each begin()) draws a key in [0, 1] from engine::Random::Shared() for
// every element in input order and visits them by a stable sort of the keys.
// Every enumeration gives a new order and a seeded run repeats them; copy the
// result into a vector once for one fixed order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <ranges>
#include <utility>
#include <vector>

#include "platform/core/random.h"

namespace MIRN::Systems::Utility::EnumerableExtensions {

template <std::ranges::view V>
requires std::ranges::forward_range<V>
class ShuffleView : public std::ranges::view_interface<ShuffleView<V>> {
  using Order = std::vector<std::ranges::iterator_t<V>>;

 public:
  class iterator {
   public:
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::ranges::range_value_t<V>;
    using difference_type = std::ptrdiff_t;
    using reference = std::ranges::range_reference_t<V>;

    iterator() = default;
    reference operator*() const { return *(*order_)[index_]; }
    iterator& operator++() {
      ++index_;
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++index_;
      return before;
    }
    friend bool operator==(const iterator& a, const iterator& b) {
      if (a.AtEnd() || b.AtEnd()) return a.AtEnd() && b.AtEnd();
      return a.order_ == b.order_ && a.index_ == b.index_;
    }

   private:
    friend class ShuffleView;
    iterator(std::shared_ptr<const Order> order, size_t index)
        : order_(std::move(order)), index_(index) {}
    bool AtEnd() const { return !order_ || index_ >= order_->size(); }

    std::shared_ptr<const Order> order_;  // shared by the copies of one enumeration
    size_t index_ = 0;
  };

  ShuffleView() = default;
  explicit ShuffleView(V base) : base_(std::move(base)) {}

  // Starts an enumeration: draws the keys and orders the elements.
  iterator begin() {
    auto& random = engine::Random::Shared();
    std::vector<std::pair<float, std::ranges::iterator_t<V>>> keyed;
    for (auto it = std::ranges::begin(base_); it != std::ranges::end(base_); ++it)
      keyed.emplace_back(random.Value(), it);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto order = std::make_shared<Order>();
    order->reserve(keyed.size());
    for (auto& [key, it] : keyed) order->push_back(it);
    return iterator(std::move(order), 0);
  }
  iterator end() { return iterator(); }

 private:
  V base_;
};

// The result refers to an lvalue source (which must outlive it) and owns a
// moved rvalue one; its elements are the source's own.
template <std::ranges::viewable_range R>
requires std::ranges::forward_range<R>
auto Shuffle(R&& enumerable) {
  return ShuffleView<std::views::all_t<R>>(std::views::all(std::forward<R>(enumerable)));
}

}  // namespace MIRN::Systems::Utility::EnumerableExtensions

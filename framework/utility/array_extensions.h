// Array helpers: any random-access sequence (std::vector, std::array, a C
// array, std::span) and the rectangular Array2D. Results that are new arrays
// are std::vectors. Random numbers come from engine::Random::Shared();
// warnings go through Log (empty prefix, level 0).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/utility/array2d.h"
#include "framework/utility/collection_support.h"

namespace MIRN::Systems::Utility::ArrayExtensions {

// Calls `action` on every element in index order.
template <std::ranges::input_range A, class Action>
void ForEach(A&& array, Action action) {
  for (auto&& element : array) action(element);
}

// Exchanges the elements at x and y when both lie within the array;
// otherwise logs the swap warning (as ListExtensions) and changes nothing.
template <std::ranges::random_access_range A>
A& SwapObjectsAtIndexes(A& array, int64_t x, int64_t y) {
  detail::SwapAt(array, x, y);
  return array;
}

// A uniformly chosen element; T's default value, with the warning "Array
// length is 0. Returning default(T)", for an empty array.
template <std::ranges::random_access_range A>
std::ranges::range_value_t<A> Random(const A& array) {
  return detail::RandomElement(array);
}

// `objects` distinct elements in drawing order, as ListExtensions::Random.
template <std::ranges::random_access_range A>
std::optional<std::vector<std::ranges::range_value_t<A>>> Random(const A& array, int objects) {
  return detail::DistinctPicks(array, objects, detail::kArrayTooSmallText);
}

// The element at a uniformly chosen row and an independently chosen column
// (drawn in that order). A grid without rows or columns gives T's default
// value, with the empty-array warning.
template <class T>
T Random(const Array2D<T>& array2d) {
  if (array2d.empty()) {
    detail::WarnFormatted(detail::kEmptySourceText, detail::TypeName<T>());
    return T{};
  }
  const size_t row = detail::RandomIndex(array2d.rows());
  const size_t column = detail::RandomIndex(array2d.columns());
  return array2d.at(row, column);
}

// The first element equal to `toFind`, or T's default value.
template <std::ranges::input_range A>
std::ranges::range_value_t<A> Find(const A& array, const std::ranges::range_value_t<A>& toFind) {
  for (const auto& element : array)
    if (element == toFind) return element;
  return std::ranges::range_value_t<A>{};
}

template <std::ranges::input_range A>
bool Contains(const A& array, const std::ranges::range_value_t<A>& toFind) {
  for (const auto& element : array)
    if (element == toFind) return true;
  return false;
}

// A new array without the element at `index`, the rest in order. Throws
// std::invalid_argument for an empty source and std::out_of_range for an
// index outside it.
template <std::ranges::random_access_range A>
std::vector<std::ranges::range_value_t<A>> RemoveAt(const A& source, int64_t index) {
  const auto count = static_cast<size_t>(std::ranges::size(source));
  if (count == 0) throw std::invalid_argument("RemoveAt: the source array is empty");
  if (index < 0 || static_cast<size_t>(index) >= count)
    throw std::out_of_range("RemoveAt: index " + std::to_string(index) +
                            " is outside the array of " + std::to_string(count) + " elements");
  std::vector<std::ranges::range_value_t<A>> out;
  out.reserve(count - 1);
  size_t i = 0;
  for (const auto& element : source)
    if (i++ != static_cast<size_t>(index)) out.push_back(element);
  return out;
}

}  // namespace MIRN::Systems::Utility::ArrayExtensions

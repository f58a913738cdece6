// Helpers on any value: a range test, membership in an array, and wrapping
// one item in a new list or array (both std::vectors).
#pragma once

#include <concepts>
#include <ranges>
#include <type_traits>
#include <vector>

#include "framework/utility/collection_support.h"

namespace MIRN::Systems::Utility::GenericExtensions {

// actual >= lower, and actual <= upper (actual < upper with excludeMax).
template <std::totally_ordered T>
bool IsBetween(const T& actual, const std::type_identity_t<T>& lower,
               const std::type_identity_t<T>& upper, bool excludeMax = false) {
  return actual >= lower && (excludeMax ? actual < upper : actual <= upper);
}

// True when `source` equals some element of `list`. Throws
// MissingArgumentError naming "source" for a missing source (a null pointer,
// an empty optional).
template <class T, std::ranges::input_range R>
bool Has(const T& source, const R& list) {
  if (detail::IsMissing(source)) throw MissingArgumentError("source");
  for (const auto& element : list)
    if (source == element) return true;
  return false;
}

template <class T>
std::vector<T> InList(const T& item) {
  return std::vector<T>(1, item);
}

template <class T>
std::vector<T> InArray(const T& item) {
  return std::vector<T>(1, item);
}

}  // namespace MIRN::Systems::Utility::GenericExtensions

// What the collection helpers share: the missing-argument error, the random
// index they draw (from engine::Random::Shared(), the app's seedable source),
// the warnings they log through Log (empty prefix, level 0), the element type
// name those warnings show, and the lock a list is taken under. Stateless
// apart from the lock table.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <ranges>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/object.h"

namespace MIRN::Systems::Utility {

// A required argument was missing (a null pointer, an empty optional);
// parameter() names it and the message reads "Missing argument: <name>".
class MissingArgumentError : public std::invalid_argument {
 public:
  explicit MissingArgumentError(std::string parameter);
  const std::string& parameter() const { return parameter_; }

 private:
  std::string parameter_;
};

// The lock of an object, shared by every thread that names the same address
// (a fixed table of recursive mutexes picked by address). Code that shares a
// list between threads takes LockOf(&list) around its own uses of it, as
// ListExtensions::GetAndRemoveFirst does. Holding two such locks at once may
// deadlock against another thread doing the same in the other order.
std::recursive_mutex& LockOf(const void* object);

namespace detail {

// Uniform in [0, count), count > 0.
size_t RandomIndex(size_t count);

// "Array length is 0. Returning default(<type>)" and the like; {0} is the
// element type's name.
inline constexpr std::string_view kEmptySourceText = "Array length is 0. Returning default({0})";
inline constexpr std::string_view kListTooSmallText =
    "(List count is 0 || objects < list.Count). Returning default({0})";
inline constexpr std::string_view kArrayTooSmallText =
    "(Array length is 0 || objects < array.Length). Returning default({0})";
inline constexpr std::string_view kTooFewDistinctText =
    "Only {0} distinct elements for {1} distinct picks. Returning default({2})";
void WarnFormatted(std::string_view format, std::string_view typeName);
void WarnTooFewDistinct(size_t distinct, int64_t objects, std::string_view typeName);
// "Could not swap indexes: [x, y]. List count too low: [count]."
void WarnSwap(int64_t x, int64_t y, size_t count);

std::string Demangle(const char* name);

// A readable name of T for the warnings: "int", "float", "text", ... and the
// compiler's name otherwise.
template <class T>
std::string TypeName() {
  if constexpr (std::is_same_v<T, bool>)
    return "bool";
  else if constexpr (std::is_same_v<T, int>)
    return "int";
  else if constexpr (std::is_same_v<T, float>)
    return "float";
  else if constexpr (std::is_same_v<T, double>)
    return "double";
  else if constexpr (std::is_same_v<T, std::string>)
    return "text";
  else
    return Demangle(typeid(T).name());
}

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
template <class T>
struct IsSmartPointer : std::false_type {};
template <class T>
struct IsSmartPointer<std::shared_ptr<T>> : std::true_type {};
template <class T, class D>
struct IsSmartPointer<std::unique_ptr<T, D>> : std::true_type {};
template <class T>
struct IsSmartPointer<engine::Ref<T>> : std::true_type {};

// True for a null pointer (raw, smart or Ref) and an empty optional; a
// value type is never missing.
template <class T>
bool IsMissing(const T& value) {
  if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T> || IsSmartPointer<T>::value)
    return !value;
  else if constexpr (IsOptional<T>::value)
    return !value.has_value();
  else
    return false;
}

// The algorithms lists and arrays share.

// A uniformly chosen element; T's default value, with the empty-source
// warning, when there is none.
template <std::ranges::forward_range R>
std::ranges::range_value_t<R> RandomElement(const R& source) {
  using T = std::ranges::range_value_t<R>;
  const auto count = static_cast<size_t>(std::ranges::distance(source));
  if (count == 0) {
    WarnFormatted(kEmptySourceText, TypeName<T>());
    return T{};
  }
  auto it = std::ranges::begin(source);
  std::advance(it, static_cast<std::ranges::range_difference_t<R>>(RandomIndex(count)));
  return *it;
}

// Distinct picks: elements drawn uniformly, a draw equal to one already taken
// drawn again, until `objects` are taken, in drawing order. Nothing (with the
// warning `tooSmallText`) when the source holds fewer than `objects`
// elements; nothing, with its own warning, when it holds enough elements but
// fewer distinct ones (the draws would never end). Throws std::out_of_range
// for a negative `objects`.
template <std::ranges::random_access_range R>
std::optional<std::vector<std::ranges::range_value_t<R>>> DistinctPicks(
    const R& source, int64_t objects, std::string_view tooSmallText) {
  using T = std::ranges::range_value_t<R>;
  if (objects < 0)
    throw std::out_of_range("The number of distinct picks must not be negative, got " +
                            std::to_string(objects));
  const auto count = static_cast<size_t>(std::ranges::size(source));
  const auto wanted = static_cast<size_t>(objects);
  if (count == 0 || count < wanted) {
    WarnFormatted(tooSmallText, TypeName<T>());
    return std::nullopt;
  }
  auto begin = std::ranges::begin(source);
  // Count distinct elements, stopping once there are enough.
  std::vector<size_t> firstOfEach;
  for (size_t i = 0; i < count && firstOfEach.size() < wanted; ++i) {
    const auto& candidate = begin[static_cast<std::ranges::range_difference_t<R>>(i)];
    bool seen = std::ranges::any_of(firstOfEach, [&](size_t j) {
      return begin[static_cast<std::ranges::range_difference_t<R>>(j)] == candidate;
    });
    if (!seen) firstOfEach.push_back(i);
  }
  if (firstOfEach.size() < wanted) {
    WarnTooFewDistinct(firstOfEach.size(), objects, TypeName<T>());
    return std::nullopt;
  }
  std::vector<T> picks;
  picks.reserve(wanted);
  while (picks.size() < wanted) {
    const auto& drawn = begin[static_cast<std::ranges::range_difference_t<R>>(RandomIndex(count))];
    if (std::ranges::find(picks, drawn) == picks.end()) picks.push_back(drawn);
  }
  return picks;
}

// Swaps the elements at x and y when both lie within the range; otherwise
// logs the swap warning and changes nothing.
template <std::ranges::random_access_range R>
void SwapAt(R& range, int64_t x, int64_t y) {
  const auto count = static_cast<size_t>(std::ranges::size(range));
  if (x < 0 || y < 0 || static_cast<size_t>(std::max(x, y)) >= count) {
    WarnSwap(x, y, count);
    return;
  }
  auto begin = std::ranges::begin(range);
  std::ranges::iter_swap(begin + static_cast<std::ranges::range_difference_t<R>>(x),
                         begin + static_cast<std::ranges::range_difference_t<R>>(y));
}

}  // namespace detail
}  // namespace MIRN::Systems::Utility

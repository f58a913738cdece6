// Dictionary helpers: adding a sequence to a collection, and two texts of a
// dictionary from text to a value (std::map, std::unordered_map or a
// sequence of pairs, in its own enumeration order) through engine::Format in
// the current culture. A value's text is Format's default text of it; a
// missing value (a null pointer, an empty optional) is an empty text.
#pragma once

#include <concepts>
#include <iterator>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/utility/collection_support.h"
#include "platform/core/composite_format.h"

namespace MIRN::Systems::Utility::DictionaryExtensions {

namespace impl {

template <class V>
engine::FormatArg ValueArg(const V& value) {
  using Utility::detail::IsOptional;
  using Utility::detail::IsSmartPointer;
  if constexpr (std::is_constructible_v<engine::FormatArg, const V&>)
    return engine::FormatArg(value);
  else if constexpr (IsOptional<V>::value || IsSmartPointer<V>::value || std::is_pointer_v<V>)
    return value ? ValueArg(*value) : engine::FormatArg(std::string_view{});
  else
    static_assert(std::is_constructible_v<engine::FormatArg, const V&>,
                  "a dictionary value needs a text form (see composite_format.h)");
}

template <class C, class E>
void AddTo(C& target, E&& element) {
  if constexpr (requires { target.push_back(std::forward<E>(element)); })
    target.push_back(std::forward<E>(element));
  else
    target.insert(std::forward<E>(element));
}

template <class D, class Each>
std::string Join(const D& dictionary, std::string_view format, std::string_view separator,
                 Each&& wrap) {
  std::string out;
  bool first = true;
  for (const auto& [key, value] : dictionary) {
    if (!first) out += separator;
    first = false;
    out += engine::Format(format, std::string_view(key), ValueArg(value));
  }
  return wrap(std::move(out));
}

}  // namespace impl

// Adds every element of `source` to `target` in order (push_back, or insert
// for sets and maps). Throws MissingArgumentError naming "target" when the
// target is missing, else naming "source" when the source is.
template <class C, std::ranges::input_range S>
void AddRange(C* target, const S* source) {
  if (!target) throw MissingArgumentError("target");
  if (!source) throw MissingArgumentError("source");
  if (static_cast<const void*>(target) == static_cast<const void*>(source)) {
    const std::vector<std::ranges::range_value_t<S>> copy(std::ranges::begin(*source),
                                                          std::ranges::end(*source));
    for (const auto& element : copy) impl::AddTo(*target, element);
    return;
  }
  for (const auto& element : *source) impl::AddTo(*target, element);
}
template <class C, std::ranges::input_range S>
void AddRange(C& target, const S& source) {
  AddRange(&target, &source);
}

// "{" + the entries as "\"key\": [value]" joined by "\n" + "}"; "{}" when
// empty. Not strict JSON: no commas, values unquoted.
template <std::ranges::input_range D>
std::string Jsonize(const D& dict) {
  return impl::Join(dict, "\"{0}\": [{1}]", "\n",
                    [](std::string body) { return "{" + std::move(body) + "}"; });
}

// The entries as "key: value" joined by the line separator ("\n"); no
// braces, no trailing separator, an empty text when empty.
template <std::ranges::input_range D>
std::string Print(const D& dictionary) {
  return impl::Join(dictionary, "{0}: {1}", "\n", [](std::string body) { return body; });
}

}  // namespace MIRN::Systems::Utility::DictionaryExtensions

// Enumeration helpers over the reflection registry: an enumeration is known
// by its members once it is registered with
// engine::TypeRegistry::Global().RegisterEnum<E>("Name", {{"A", E::A}, ...}).
// Using these on an enumeration that is not registered is a programming
// error and throws std::logic_error. Main thread, like the registry.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/core/reflection.h"

namespace MIRN::Systems::Utility {

namespace detail {
template <class T>
const engine::EnumInfo& RegisteredEnum() {
  const engine::EnumInfo* info = engine::TypeRegistry::Global().FindEnum(typeid(T));
  if (!info) throw std::logic_error(std::string("enumeration not registered: ") + typeid(T).name());
  return *info;
}
}  // namespace detail

namespace EnumExtensions {
// The member's number when `value` is a registered member of T, nothing
// otherwise (a value that names no member, such as a combination of flags).
// Throws std::overflow_error for a member whose number does not fit an int.
template <class T>
requires std::is_enum_v<T> std::optional<int> EnumToInt(T value) {
  const auto number = static_cast<int64_t>(value);
  if (!detail::RegisteredEnum<T>().NameOf(number)) return std::nullopt;
  if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
    throw std::overflow_error("The value of an enumeration member does not fit in an int");
  return static_cast<int>(number);
}
}  // namespace EnumExtensions

namespace StringExtensions {
// True only when the text is exactly (case-sensitive, no blanks, no
// numbers) the name of a member of T; returnValue is then that member,
// otherwise T's default value.
template <class T>
requires std::is_enum_v<T>
bool TryParse(std::string_view valueToParse, T& returnValue) {
  if (auto number = detail::RegisteredEnum<T>().ValueOf(valueToParse)) {
    returnValue = static_cast<T>(*number);
    return true;
  }
  returnValue = T{};
  return false;
}

// The member named by the text (as TryParse); throws std::invalid_argument
// when no member has that name.
template <class T>
requires std::is_enum_v<T> T EnumParse(std::string_view valueToParse) {
  T value;
  if (!TryParse(valueToParse, value))
    throw std::invalid_argument("\"" + std::string(valueToParse) + "\" is not a member of " +
                                detail::RegisteredEnum<T>().name);
  return value;
}
}  // namespace StringExtensions

}  // namespace MIRN::Systems::Utility

/*
 * Does the work behind the collection templates that needs no element type, so the element's name
 * arrives as ready text. The warning functions only format and log; the calling template then
 * returns its default or leaves its range unchanged.
 */
#include "framework/utility/collection_support.h"

#include <cxxabi.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <limits>

#include "framework/core/log.h"
#include "platform/core/composite_format.h"
#include "platform/core/random.h"

namespace MIRN::Systems::Utility {

// The base class is initialised first, so the message copies the name before the move empties it.
MissingArgumentError::MissingArgumentError(std::string parameter)
    : std::invalid_argument("Missing argument: " + parameter), parameter_(std::move(parameter)) {}

std::recursive_mutex& LockOf(const void* object) {
  static std::array<std::recursive_mutex, 64> locks;
  // Unrelated objects can share a mutex; being recursive, it still lets one thread hold both.
  return locks[std::hash<const void*>{}(object) % locks.size()];
}

namespace detail {

size_t RandomIndex(size_t count) {
  auto& random = engine::Random::Shared();
  // A larger count would not fit the int32_t bound, so it takes a 64-bit draw instead.
  if (count <= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    return static_cast<size_t>(random.Range(0, static_cast<int32_t>(count)));
  return static_cast<size_t>(random.NextU64() % count);
}

void WarnFormatted(std::string_view format, std::string_view typeName) {
  Log::Warning(engine::Format(format, typeName));
}

void WarnTooFewDistinct(size_t distinct, int64_t objects, std::string_view typeName) {
  Log::Warning(engine::Format(kTooFewDistinctText, distinct, objects, typeName));
}

void WarnSwap(int64_t x, int64_t y, size_t count) {
  Log::Warning(engine::Format("Could not swap indexes: [{0}, {1}]. List count too low: [{2}].", x,
                              y, count));
}

std::string Demangle(const char* name) {
  int status = 0;
  char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string out = status == 0 && readable ? readable : name;
  // The demangled buffer is malloc'ed, so it is freed after the copy; null is harmless here.
  std::free(readable);
  return out;
}

}  // namespace detail
}  // namespace MIRN::Systems::Utility

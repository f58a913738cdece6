// The names a header needs to declare an authorable type's description,
// `static void Describe(TypeBuilder<T>& t);`, without the reflection header
// and the JSON library it brings. The source file that defines Describe
// includes platform/core/reflection.h.
#pragma once

#include <cstdint>

namespace engine {

template <class T>
class TypeBuilder;
class TypeInfo;
class TypeRegistry;

// What an object does with an object it names. The code that uses the field
// decides it; the content lint (platform/assets/content_lint.h) reads it.
enum class ReferenceRole : uint8_t {
  None,
  Raises,    // invokes the named event
  Hears,     // subscribes to the named event
  Writes,    // changes the named variable
  Displays,  // shows the named variable's value
  Saves,     // stores the named variable in a save file
  Opens,     // makes the named UI state current
  ShownIn,   // the owner is a screen shown while the named UI state is current
  Copies,    // copies the named template (or template root) into the scene
};

}  // namespace engine

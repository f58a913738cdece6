// The names a header needs to declare an authorable type's description,
// `static void Describe(TypeBuilder<T>& t);`, without the reflection header
// and the JSON library it brings. The source file that defines Describe
// includes platform/core/reflection.h.
#pragma once

namespace engine {

template <class T>
class TypeBuilder;
class TypeInfo;
class TypeRegistry;

}  // namespace engine

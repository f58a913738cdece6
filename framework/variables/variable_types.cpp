/*
 * Registers the variable types with reflection from the base down: the core types, then Variable,
 * then for each value type its ReactiveVariable<T> and the concrete class, and last UpgradeSystem.
 * Each type is thus registered after the parent it names.
 */
#include "framework/variables/variable_types.h"
#include "platform/core/reflection.h"

#include "framework/core/core_types.h"
#include "framework/variables/typed_variables.h"
#include "framework/variables/upgrade_system.h"

namespace MIRN::Systems::Core::ReactiveVariables {
namespace {

template <class Concrete, class T>
void RegisterReactive(engine::TypeRegistry& r, const std::string& typeName,
                      const std::string& className, std::string doc) {
  // The template base has a protected constructor and serves only as a parent, so it is marked as
  // not creatable; the concrete class below gets the menu path.
  r.Register<ReactiveVariable<T>, Variable>("ReactiveVariable<" + typeName + ">").NotCreatable();
  r.Register<Concrete, ReactiveVariable<T>>(className)
      .MenuPath("MIRN/Systems/Core/ReactiveVariables/" + className)
      .Doc(std::move(doc));
}

}  // namespace

void RegisterVariableTypes(engine::TypeRegistry& r) {
  RegisterCoreTypes(r);
  r.Register<Variable, engine::AssetObject>("Variable").NotCreatable();
  // The type name only forms the base's registered name, here "ReactiveVariable<bool>"; for
  // std::string it is "ReactiveVariable<text>".
  RegisterReactive<BoolVariable, bool>(r, "bool", "BoolVariable",
                                       "A saved or shared bool whose listeners hear each write");
  RegisterReactive<IntVariable, int>(r, "int", "IntVariable",
                                     "A saved or shared integer whose listeners hear each write");
  RegisterReactive<FloatVariable, float>(
      r, "float", "FloatVariable", "A saved or shared number whose listeners hear each write");
  RegisterReactive<StringVariable, std::string>(
      r, "text", "StringVariable", "A saved or shared text whose listeners hear each write");
  RegisterReactive<Vector2Variable, engine::Vec2>(
      r, "Vec2", "Vector2Variable", "A saved or shared Vec2 whose listeners hear each write");
  RegisterReactive<Vector3Variable, engine::Vec3>(
      r, "Vec3", "Vector3Variable", "A saved or shared Vec3 whose listeners hear each write");
  // Sits directly under Variable, as a track has a level index and no ReactiveVariable value.
  r.Register<UpgradeSystem, Variable>("UpgradeSystem").NotCreatable();
}

}  // namespace MIRN::Systems::Core::ReactiveVariables

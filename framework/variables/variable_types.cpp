#include "framework/variables/variable_types.h"
#include "platform/core/reflection.h"

#include "framework/core/core_types.h"
#include "framework/variables/typed_variables.h"
#include "framework/variables/upgrade_system.h"

namespace MIRN::Systems::Core::ReactiveVariables {
namespace {

template <class Concrete, class T>
void RegisterReactive(engine::TypeRegistry& r, const std::string& typeName,
                      const std::string& className) {
  r.Register<ReactiveVariable<T>, Variable>("ReactiveVariable<" + typeName + ">").NotCreatable();
  r.Register<Concrete, ReactiveVariable<T>>(className).MenuPath(
      "MIRN/Systems/Core/ReactiveVariables/" + className);
}

}  // namespace

void RegisterVariableTypes(engine::TypeRegistry& r) {
  RegisterCoreTypes(r);
  r.Register<Variable, engine::AssetObject>("Variable").NotCreatable();
  RegisterReactive<BoolVariable, bool>(r, "bool", "BoolVariable");
  RegisterReactive<IntVariable, int>(r, "int", "IntVariable");
  RegisterReactive<FloatVariable, float>(r, "float", "FloatVariable");
  RegisterReactive<StringVariable, std::string>(r, "text", "StringVariable");
  RegisterReactive<Vector2Variable, engine::Vec2>(r, "Vec2", "Vector2Variable");
  RegisterReactive<Vector3Variable, engine::Vec3>(r, "Vec3", "Vector3Variable");
  r.Register<UpgradeSystem, Variable>("UpgradeSystem").NotCreatable();
}

}  // namespace MIRN::Systems::Core::ReactiveVariables

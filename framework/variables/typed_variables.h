// The authorable reactive variables: each fixes the value type of
// ReactiveVariable<T> (bool, int, float, text, Vec2, Vec3). IntVariable and
// FloatVariable add Add(amount) for authored wiring (a coin pick-up adding
// to the currency); an int sum beyond the int range stops at its end.
// BoolVariable adds Toggle (a switch on a settings screen).
#pragma once

#include <string>

#include "framework/variables/reactive_variable.h"
#include "platform/core/math.h"

namespace MIRN::Systems::Core::ReactiveVariables {

class BoolVariable : public ReactiveVariable<bool> {
 public:
  static void Describe(engine::TypeBuilder<BoolVariable>& t);
  void Toggle() { SetValue(!Value()); }
};

class IntVariable : public ReactiveVariable<int> {
 public:
  static void Describe(engine::TypeBuilder<IntVariable>& t);
  void Add(int amount);
};

class FloatVariable : public ReactiveVariable<float> {
 public:
  static void Describe(engine::TypeBuilder<FloatVariable>& t);
  void Add(float amount) { SetValue(Value() + amount); }
};

class StringVariable : public ReactiveVariable<std::string> {};
class Vector2Variable : public ReactiveVariable<engine::Vec2> {};
class Vector3Variable : public ReactiveVariable<engine::Vec3> {};

}  // namespace MIRN::Systems::Core::ReactiveVariables

/*
 * Makes Toggle and Add known to reflection as methods that write, and holds the integer addition,
 * which goes through SetValue so that listeners run.
 */
#include "framework/variables/typed_variables.h"

#include "platform/core/reflection.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace MIRN::Systems::Core::ReactiveVariables {

void BoolVariable::Describe(engine::TypeBuilder<BoolVariable>& t) {
  t.Method("Toggle", &BoolVariable::Toggle, "Turns the value to its opposite",
           engine::ReferenceRole::Writes);
}

void IntVariable::Describe(engine::TypeBuilder<IntVariable>& t) {
  t.Method("Add", &IntVariable::Add, "Adds the argument to the value",
           engine::ReferenceRole::Writes);
}

void IntVariable::Add(int amount) {
  // Added in 64 bits because signed int overflow is undefined: 2147483647 + 1 gives 2147483648,
  // which the clamp brings back to 2147483647. Listeners are notified even then.
  const int64_t sum = static_cast<int64_t>(Value()) + amount;
  SetValue(static_cast<int>(
      std::clamp<int64_t>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
}

void FloatVariable::Describe(engine::TypeBuilder<FloatVariable>& t) {
  t.Method("Add", &FloatVariable::Add, "Adds the argument to the value",
           engine::ReferenceRole::Writes);
}

}  // namespace MIRN::Systems::Core::ReactiveVariables

// ReactiveVariable<T>: a variable holding one value of type T and an
// authored default. Every write through SetValue stores the value and fires
// onValueChanged, also when the value is the one already held (there is no
// comparison). SetValEventless stores without notifying. ResetValue writes
// defaultValue through SetValue, so listeners run. Both fields are authored
// (and stored in the save file): "defaultValue" and "val"; the loaded asset
// holds the authored val until code or the saved game data writes it.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "framework/core/events.h"
#include "framework/variables/value_text.h"
#include "framework/variables/variable.h"

namespace MIRN::Systems::Core::ReactiveVariables {

template <class T>
class ReactiveVariable : public Variable {
 public:
  static void Describe(engine::TypeBuilder<ReactiveVariable>& t) {
    t.Field("defaultValue", &ReactiveVariable::defaultValue, "Value it takes on a reset");
    t.Field("val", &ReactiveVariable::val, "Current value");
    t.Method("SetValue", &ReactiveVariable::SetValue, "Writes the value and notifies listeners",
             engine::ReferenceRole::Writes);
  }

  void ResetValue() override {
    SetValue(defaultValue);
    Variable::ResetValue();
  }

  virtual const T& Value() const { return val; }
  virtual void SetValue(T newValue) {
    val = std::move(newValue);
    TraceWrite();
    Utility::CallbackExtensions::Fire(onValueChanged);
  }
  virtual void SetValEventless(T newValue) { val = std::move(newValue); }

  bool WriteFromText(std::string_view text) override {
    T parsed = val;
    if (!ParseValueText(text, parsed)) return false;
    SetValue(std::move(parsed));
    return true;
  }
  bool AcceptsText(std::string_view text) const override {
    T parsed = val;
    return ParseValueText(text, parsed);
  }
  std::string ValueText() const override { return ToValueText(val); }

  T defaultValue{};

 protected:
  ReactiveVariable() = default;
  T val{};
};

}  // namespace MIRN::Systems::Core::ReactiveVariables

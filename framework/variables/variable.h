// Variable: the base of every shared value asset (reactive variables and
// upgrade tracks). It owns the callback list fired after every write of its
// value; the saved game data stores, loads and resets variables through this
// base. ResetValue does nothing here. WriteFromText and ValueText give the
// value as a short text (value_text.h) for the command line and the trace;
// WriteFromText writes like code does, so listeners run.
#pragma once

#include <string>
#include <string_view>

#include "platform/assets/asset_object.h"
#include "platform/core/callback_list.h"
#include "platform/core/reflection_fwd.h"

namespace MIRN::Systems::Core::ReactiveVariables {

class Variable : public engine::AssetObject {
 public:
  static void Describe(engine::TypeBuilder<Variable>& t);

  virtual void ResetValue() {}

  // Parses `text` and writes the value, notifying listeners; false (and
  // nothing written) when the text does not parse.
  virtual bool WriteFromText(std::string_view /*text*/) { return false; }
  // Whether WriteFromText would take `text`; writes nothing.
  virtual bool AcceptsText(std::string_view /*text*/) const { return false; }
  virtual std::string ValueText() const { return {}; }

  // Fired after every write of the value; run-time only, never stored.
  engine::CallbackList<> onValueChanged;

 protected:
  Variable() = default;
  // Writes "variable NAME = VALUE" to the trace when tracing is on.
  void TraceWrite() const;
};

}  // namespace MIRN::Systems::Core::ReactiveVariables

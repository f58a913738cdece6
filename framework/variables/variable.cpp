/*
 * Makes ResetValue known to reflection for all variables and writes their trace lines, taking the
 * value's text from the derived type's ValueText.
 */
#include "framework/variables/variable.h"

#include "platform/core/reflection.h"

#include "platform/core/trace.h"

namespace MIRN::Systems::Core::ReactiveVariables {

void Variable::Describe(engine::TypeBuilder<Variable>& t) {
  t.Method("ResetValue", &Variable::ResetValue, "Sets the value back to its default",
           engine::ReferenceRole::Writes);
}

void Variable::TraceWrite() const {
  // The test comes first so that no text is built while tracing is off.
  if (engine::Trace::enabled()) engine::Trace::Write("variable " + name() + " = " + ValueText());
}

}  // namespace MIRN::Systems::Core::ReactiveVariables

/*
 * Keeps the once-only guard in a flag that the caller owns, so separate flags silence separate
 * messages.
 */
#include "framework/ui/ui_diagnostics.h"

#include "framework/core/log.h"

namespace MIRN::Systems::UI {

void WarnOnce(bool& warned, std::string_view message) {
  if (warned) return;
  warned = true;
  Utility::Log::Warning(message);
}

}  // namespace MIRN::Systems::UI

// A warning that a UI component writes only once however often the faulty
// call repeats, and the entity path its messages name (platform/ui).
#pragma once

#include <string_view>

#include "platform/ui/entity_path.h"

namespace MIRN::Systems::UI {

using engine::ui::EntityPath;

// Writes `message` as a warning the first time `warned` is false, then sets it.
void WarnOnce(bool& warned, std::string_view message);

}  // namespace MIRN::Systems::UI

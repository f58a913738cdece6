// A warning that a UI component writes only once however often the faulty
// call repeats. Its messages name the entity by Entity::path.
#pragma once

#include <string_view>

#include "platform/scene/entity.h"

namespace MIRN::Systems::UI {

// Writes `message` as a warning the first time `warned` is false, then sets it.
void WarnOnce(bool& warned, std::string_view message);

}  // namespace MIRN::Systems::UI

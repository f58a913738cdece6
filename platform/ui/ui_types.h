// Registers the UI toolkit's types (layout rectangle, canvas and scaler,
// group fader, graphics, button, slider, event system) with reflection, after
// the scene's. Idempotent.
#pragma once

#include "platform/core/reflection_fwd.h"

namespace engine::ui {
void RegisterUiTypes(TypeRegistry& registry);
}

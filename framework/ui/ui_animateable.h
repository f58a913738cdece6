// UIAnimateable: marks an entity inside a screen that pops in (scales from 0
// to 1) when the screen opens, after the animateables before it. When its
// pop-in ends, a TweenAnimation on the same entity is restarted.
#pragma once

#include "platform/scene/component.h"

namespace MIRN::Systems::UI {

class UIAnimateable : public engine::Component {};

}  // namespace MIRN::Systems::UI

// TargetPriority: beside a Damageable, tells a TargetShooter to aim at it
// before the others. The shooter takes, among the live targets in view, one
// of the highest `_priority` (a target without this component counts 0),
// the nearest of them; so a boss in view draws every shot until it is dead.
#pragma once

#include "platform/core/reflection_fwd.h"
#include "platform/scene/component.h"

namespace mirn_project_base::mirn_game::Scripts::Combat {

class TargetPriority : public engine::Component {
 public:
  static constexpr int kMaxPriority = 100;
  static void Describe(engine::TypeBuilder<TargetPriority>& t);

  int _priority = 1;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Combat

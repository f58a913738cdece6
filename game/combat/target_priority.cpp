/*
 * Exposes the priority for authoring, with a declared range that starts at 0: a target can be
 * raised above unranked ones, not put below them.
 */
#include "game/combat/target_priority.h"

#include "platform/core/reflection.h"

namespace mirn_project_base::mirn_game::Scripts::Combat {

void TargetPriority::Describe(engine::TypeBuilder<TargetPriority>& t) {
  t.Field("_priority", &TargetPriority::_priority,
          "Targets of a higher priority are shot first; one without this component counts 0")
      .Range(0, kMaxPriority);
}

}  // namespace mirn_project_base::mirn_game::Scripts::Combat

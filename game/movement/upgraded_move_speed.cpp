/*
 * Writes the speed of a neighbouring ForwardMove once, at creation; the move routine reads that
 * field on every pass, so the value holds until something else changes it.
 */
#include "game/movement/upgraded_move_speed.h"

#include "platform/core/reflection.h"
#include "platform/scene/entity.h"

namespace mirn_project_base::mirn_game::Scripts::Movement {

void UpgradedMoveSpeed::Describe(engine::TypeBuilder<UpgradedMoveSpeed>& t) {
  t.Field("_baseSpeed", &UpgradedMoveSpeed::_baseSpeed, "Speed before the upgrade factor");
  t.Field("_speedUpgrade", &UpgradedMoveSpeed::_speedUpgrade,
          "Track whose current value multiplies the speed");
}

void UpgradedMoveSpeed::OnCreated() {
  auto* move = GetComponent<ForwardMove>();
  if (!move) return;
  auto* track = _speedUpgrade.get();
  // Replaces the speed set on the ForwardMove itself. A base of 0.2 and a track value of 1.5 give
  // 0.3.
  move->_moveSpeed = _baseSpeed * (track ? track->CurrentLevelValue() : 1.0f);
}

void UpgradedMoveSpeed::Validate(engine::ContentReport& report) const {
  if (!GetComponent<ForwardMove>())
    report.Error(entity().path(), "UpgradedMoveSpeed needs a ForwardMove on its entity");
}

}  // namespace mirn_project_base::mirn_game::Scripts::Movement

// UpgradedMoveSpeed: sets the ForwardMove on its entity to `_baseSpeed` times
// the current value of a speed upgrade track when the level is created, so a
// bought upgrade makes the next level run faster. Without a track the base
// speed is used; without a ForwardMove it is a content error.
#pragma once

#include "game/movement/forward_move.h"
#include "game/upgrades/upgrade_track.h"

namespace mirn_project_base::mirn_game::Scripts::Movement {

class UpgradedMoveSpeed : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<UpgradedMoveSpeed>& t);
  void OnCreated() override;
  void Validate(engine::ContentReport& report) const override;

  float _baseSpeed = 0;
  engine::Ref<Upgrades::FloatUpgradeSystem> _speedUpgrade;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Movement

// LevelReward: the coins a completed level pays, less for each limb lost on
// the way. It counts `_limbLost` from `_levelStarted` on and pays once, at
// the level's first `_levelComplete` (the event may be raised once per body
// part that reaches the finish): `_reward` minus `_lossPerLimb` per limb,
// never below 0, added to `_coins`. The amount and the limbs lost are
// written to `_lastReward` and `_lastLimbsLost` for the complete screen.
#pragma once

#include "framework/core/events.h"
#include "framework/variables/typed_variables.h"
#include "platform/scene/component.h"

namespace mirn_project_base::mirn_game::Scripts::Levels {

class LevelReward : public engine::Component {
 public:
  using SimpleEvent = MIRN::Systems::Core::Events::SimpleEvent;
  using IntVariable = MIRN::Systems::Core::ReactiveVariables::IntVariable;

  static void Describe(engine::TypeBuilder<LevelReward>& t);
  void Validate(engine::ContentReport& report) const override;
  void OnEnabled() override;

  // What a level with `limbsLost` limbs lost pays.
  int RewardFor(int limbsLost) const;

  engine::Ref<SimpleEvent> _levelStarted;
  engine::Ref<SimpleEvent> _levelComplete;
  engine::Ref<SimpleEvent> _limbLost;
  engine::Ref<IntVariable> _coins;
  engine::Ref<IntVariable> _lastReward;     // optional
  engine::Ref<IntVariable> _lastLimbsLost;  // optional
  int _reward = 20;
  int _lossPerLimb = 5;

 private:
  void OnLevelStarted();
  void OnLimbLost();
  void OnLevelComplete();
  int limbsLost_ = 0;
  bool paid_ = false;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Levels

#include "game/levels/level_reward.h"

#include <gtest/gtest.h>

#include "game/levels/levels_types.h"
#include "platform/scene/entity.h"
#include "tests/fixtures/core_fixture.h"

namespace mirn_project_base::mirn_game::Scripts::Levels {
namespace {

using MIRN::Systems::Core::Events::SimpleEvent;
using MIRN::Systems::Core::ReactiveVariables::IntVariable;

// A completed level pays once, less per limb lost since it started, never
// below zero; the complete screen's figures are written with it.
using LevelRewardTest = testing_support::CoreFixture;

TEST_F(LevelRewardTest, ALevelPaysOnceLessForEachLimbLost) {
  RegisterLevelTypes(engine::TypeRegistry::Global());
  auto* started = assets.Create<SimpleEvent>("Started");
  auto* complete = assets.Create<SimpleEvent>("Complete");
  auto* limb = assets.Create<SimpleEvent>("Limb");
  auto* coins = assets.Create<IntVariable>("Coins");
  auto* last = assets.Create<IntVariable>("Last");
  auto* lastLimbs = assets.Create<IntVariable>("LastLimbs");
  auto* reward = engine.scene().CreateEntity("Rewards")->AddComponent<LevelReward>();
  reward->_levelStarted = started;
  reward->_levelComplete = complete;
  reward->_limbLost = limb;
  reward->_coins = coins;
  reward->_lastReward = last;
  reward->_lastLimbsLost = lastLimbs;
  reward->_reward = 20;
  reward->_lossPerLimb = 6;
  reward->OnEnabled();
  struct Level {
    int limbs, paid;
  } levels[] = {{0, 20}, {2, 8}, {4, 0}, {1, 14}};
  int total = 0;
  for (const Level& level : levels) {
    SCOPED_TRACE(level.limbs);
    started->Invoke();
    for (int i = 0; i < level.limbs; ++i) limb->Invoke();
    complete->Invoke();
    complete->Invoke();  // raised again by another body part: paid once
    limb->Invoke();      // after the finish: not counted
    total += level.paid;
    EXPECT_EQ(coins->Value(), total);
    EXPECT_EQ(last->Value(), level.paid);
    EXPECT_EQ(lastLimbs->Value(), level.limbs);
  }
}

}  // namespace
}  // namespace mirn_project_base::mirn_game::Scripts::Levels

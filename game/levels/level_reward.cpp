/*
 * Keeps a running count for one level and turns it into coins. Level started clears limbsLost_ and
 * paid_, each lost limb adds one, and the first completion computes the amount, writes it out and
 * sets paid_, which stops both the count and further payments. A failed level pays nothing, as no
 * failure event is heard here, and its count is dropped at the next start.
 */
#include "game/levels/level_reward.h"

#include <algorithm>
#include <string>

#include "platform/core/reflection.h"
#include "platform/core/trace.h"
#include "platform/scene/entity.h"

namespace mirn_project_base::mirn_game::Scripts::Levels {

using engine::Callback;
using engine::ReferenceRole;

void LevelReward::Describe(engine::TypeBuilder<LevelReward>& t) {
  t.Field("_levelStarted", &LevelReward::_levelStarted, "Starts counting the limbs lost",
          ReferenceRole::Hears);
  t.Field("_levelComplete", &LevelReward::_levelComplete, "Pays the level's reward (once)",
          ReferenceRole::Hears);
  t.Field("_limbLost", &LevelReward::_limbLost, "One limb lost", ReferenceRole::Hears);
  t.Field("_coins", &LevelReward::_coins, "The coins the reward is added to",
          ReferenceRole::Writes);
  t.Field("_lastReward", &LevelReward::_lastReward, "The last reward paid (optional)",
          ReferenceRole::Writes);
  t.Field("_lastLimbsLost", &LevelReward::_lastLimbsLost,
          "The limbs lost in the last completed level (optional)", ReferenceRole::Writes);
  t.Field("_reward", &LevelReward::_reward, "Coins for a level completed whole, 0 to 10000");
  t.Field("_lossPerLimb", &LevelReward::_lossPerLimb, "Coins less per limb lost, 0 to 10000");
}

// The two "last" variables are not checked, since the payment skips them when they are missing.
void LevelReward::Validate(engine::ContentReport& report) const {
  const std::string where = entity().path();
  if (!_levelStarted || !_levelComplete || !_limbLost || !_coins)
    report.Error(where,
                 "LevelReward needs \"_levelStarted\", \"_levelComplete\", \"_limbLost\" and "
                 "\"_coins\"");
  if (_reward < 0 || _reward > 10000 || _lossPerLimb < 0 || _lossPerLimb > 10000)
    report.Error(where, "LevelReward: \"_reward\" and \"_lossPerLimb\" are 0 to 10000");
}

void LevelReward::OnEnabled() {
  subscriptions().Subscribe(_levelStarted.get(),
                            Callback<>::Bind<&LevelReward::OnLevelStarted>(this));
  subscriptions().Subscribe(_limbLost.get(), Callback<>::Bind<&LevelReward::OnLimbLost>(this));
  subscriptions().Subscribe(_levelComplete.get(),
                            Callback<>::Bind<&LevelReward::OnLevelComplete>(this));
}

// A negative count is taken as 0, so the result cannot exceed a valid _reward. With 20 and 5, no
// limb lost pays 20, three pay 5, and six give 20 - 30 = -10, which becomes 0.
int LevelReward::RewardFor(int limbsLost) const {
  return std::max(0, _reward - _lossPerLimb * std::max(limbsLost, 0));
}

void LevelReward::OnLevelStarted() {
  limbsLost_ = 0;
  paid_ = false;
}

void LevelReward::OnLimbLost() {
  // A limb lost after the payment is left out, so limbsLost_ keeps matching the amount paid.
  if (!paid_) ++limbsLost_;
}

void LevelReward::OnLevelComplete() {
  if (paid_) return;
  // Set before any variable is written, so a completion raised by a listener of those writes
  // cannot pay a second time.
  paid_ = true;
  const int amount = RewardFor(limbsLost_);
  // Both records are written before the coins, so a listener of the coins can already read the
  // amount and the limbs behind the change.
  if (auto* last = _lastLimbsLost.get()) last->SetValue(limbsLost_);
  if (auto* last = _lastReward.get()) last->SetValue(amount);
  if (auto* coins = _coins.get()) coins->SetValue(coins->Value() + amount);
  if (engine::Trace::enabled())
    engine::Trace::Write("level reward " + std::to_string(amount) + " coins (" +
                         std::to_string(limbsLost_) + " limbs lost)");
}

}  // namespace mirn_project_base::mirn_game::Scripts::Levels

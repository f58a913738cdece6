#include "game/upgrades/upgrade_track.h"

#include "platform/core/reflection.h"

#include <gtest/gtest.h>

namespace mirn_project_base::mirn_game::Scripts::Upgrades {
namespace {

class UpgradeTrack : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUpgradeTypes(engine::TypeRegistry::Global());
    currency.SetValEventless(100);
    currency.onValueChanged.Add({nullptr, &currency, [this] { order.push_back("currency"); }});
    track.onValueChanged.Add({nullptr, &track, [this] { order.push_back("track"); }});
    save.Subscribe({nullptr, &save, [this] { order.push_back("save"); }});
  }
  void Levels(std::vector<std::pair<int, int>> valuePrice) {
    engine::Json levels = engine::Json::array();
    for (auto [v, p] : valuePrice) levels.push_back({{"value", v}, {"price", p}});
    struct Refs : engine::ReadContext {
      UpgradeTrack* t;
      engine::Object* ResolveReference(const engine::Json& j, const engine::TypeInfo&) override {
        return j == "Coins" ? static_cast<engine::Object*>(&t->currency) : &t->save;
      }
    } refs;
    refs.t = this;
    engine::TypeRegistry::Global().Find<IntUpgradeSystem>()->ReadFields(
        &track, {{"_currencyVariable", "Coins"}, {"_onSave", "Save"}, {"_upgradeValues", levels}},
        refs);
  }

  IntVariable currency;
  SimpleEvent save;
  IntUpgradeSystem track;
  std::vector<std::string> order;
};

TEST_F(UpgradeTrack, PurchaseNotifiesCurrencyThenTrackThenSave) {
  Levels({{1, 0}, {2, 60}, {4, 40}});
  EXPECT_EQ(track.NextLevelPrice(), 60);
  track.Upgrade();
  EXPECT_EQ(track.CurrentLevelIndex(), 1);
  EXPECT_EQ(currency.Value(), 40);
  EXPECT_EQ(order, (std::vector<std::string>{"currency", "track", "save"}));
  order.clear();
  track.Upgrade();  // exactly enough
  EXPECT_EQ(currency.Value(), 0);
  EXPECT_TRUE(track.MaxLevelReached());
  EXPECT_EQ(track.NextLevelPrice(), -1);
  EXPECT_EQ(track.CurrentLevelValue(), 4);
  order.clear();
  track.Upgrade();  // at the top: nothing
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(track.AllValues(), (std::vector<int>{1, 2, 4}));
}

TEST_F(UpgradeTrack, NotEnoughCurrencyChangesNothing) {
  Levels({{1, 0}, {2, 101}});
  track.Upgrade();
  EXPECT_EQ(track.CurrentLevelIndex(), 0);
  EXPECT_EQ(currency.Value(), 100);
  EXPECT_TRUE(order.empty());
  EXPECT_FALSE(track.CanUpgrade());
}

TEST_F(UpgradeTrack, ResetAndIndexWritesAndOutOfRangeIndices) {
  Levels({{5, 0}, {6, 10}});
  track.ResetValue();
  EXPECT_EQ(order, (std::vector<std::string>{"track", "save"}));
  order.clear();
  track.SetCurrentLevelIndex(7);  // beyond the table: the last level, no callbacks
  EXPECT_TRUE(order.empty());
  EXPECT_TRUE(track.MaxLevelReached());
  EXPECT_EQ(track.CurrentLevelValue(), 6);
  track.SetCurrentLevelIndex(-3);
  EXPECT_EQ(track.CurrentLevelValue(), 5);
  track.Upgrade();
  EXPECT_EQ(track.CurrentLevelIndex(), 0) << "a negative index upgrades to level 0";
}

TEST_F(UpgradeTrack, OneLevelTableIsAlreadyAtTheTop) {
  Levels({{1, 0}});
  EXPECT_TRUE(track.MaxLevelReached());
  EXPECT_EQ(track.NextLevelPrice(), -1);
}

}  // namespace
}  // namespace mirn_project_base::mirn_game::Scripts::Upgrades

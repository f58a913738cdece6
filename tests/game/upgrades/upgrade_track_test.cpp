/*
 * Exercises an int upgrade track together with its currency and save event as bare objects,
 * without an engine or a scene. Callbacks on the three append a word to one shared list, so a test
 * can check who was notified and in what order as well as what changed. The level table and the
 * references enter through reflection in Levels, which a test calls before it uses the track.
 * Purchases, resets, index writes and loaded text then act on that table.
 */
#include "game/upgrades/upgrade_track.h"

#include "platform/core/console.h"
#include "platform/core/reflection.h"
#include "platform/core/trace.h"

#include <gtest/gtest.h>

namespace mirn_project_base::mirn_game::Scripts::Upgrades {
namespace {

class UpgradeTrack : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterUpgradeTypes(engine::TypeRegistry::Global());
    // The budget the price tables are built around: 60 + 40 spends it exactly, and 101 is one too
    // many.
    currency.SetValEventless(100);
    currency.onValueChanged.Add({nullptr, &currency, [this] { order.push_back("currency"); }});
    track.onValueChanged.Add({nullptr, &track, [this] { order.push_back("track"); }});
    save.Subscribe({nullptr, &save, [this] { order.push_back("save"); }});
  }
  // Takes (value, price) pairs and writes them through the type's field reader, the route authored
  // content takes. It leaves "_currentLevel" out, so the track stays at index 0.
  void Levels(std::vector<std::pair<int, int>> valuePrice) {
    engine::Json levels = engine::Json::array();
    for (auto [v, p] : valuePrice) levels.push_back({{"value", v}, {"price", p}});
    // Stands in for the asset lookup: "Coins" resolves to the currency and any other name to the
    // save event. The cast gives both branches of the conditional a common pointer type, without
    // which it would not compile.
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

  // currency and save come before track, so they are destroyed after the track that refers to
  // them.
  IntVariable currency;
  SimpleEvent save;
  IntUpgradeSystem track;
  std::vector<std::string> order;
};

TEST_F(UpgradeTrack, PurchaseNotifiesCurrencyThenTrackThenSave) {
  // From 100 coins, level 1 costs 60 and leaves 40, which is just the price of level 2.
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
  // -1 means there is no next level; it cannot be mistaken for a free one, whose price would be 0.
  EXPECT_EQ(track.NextLevelPrice(), -1);
  EXPECT_EQ(track.CurrentLevelValue(), 4);
  order.clear();
  track.Upgrade();  // at the top: nothing
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(track.AllValues(), (std::vector<int>{1, 2, 4}));
}

TEST_F(UpgradeTrack, NotEnoughCurrencyChangesNothing) {
  // One coin more than the fixture holds, so CanUpgrade is false although a level is left.
  Levels({{1, 0}, {2, 101}});
  track.Upgrade();
  EXPECT_EQ(track.CurrentLevelIndex(), 0);
  EXPECT_EQ(currency.Value(), 100);
  EXPECT_TRUE(order.empty());
  EXPECT_FALSE(track.CanUpgrade());
}

TEST_F(UpgradeTrack, ResetAndIndexWrites) {
  Levels({{5, 0}, {6, 10}});
  // The index is already 0, yet a reset still notifies the track and then the save event. The
  // currency is not involved.
  track.ResetValue();
  EXPECT_EQ(order, (std::vector<std::string>{"track", "save"}));
  order.clear();
  track.SetCurrentLevelIndex(1);
  EXPECT_TRUE(order.empty()) << "writing the index notifies nobody";
  EXPECT_TRUE(track.MaxLevelReached());
  EXPECT_EQ(track.CurrentLevelValue(), 6);
}

// A saved index from before the table was shortened, or a negative one,
// names no level: it is clamped to the table as it is assigned, with a
// warning naming the track, and the track then behaves as at that level.
TEST_F(UpgradeTrack, AnIndexOutsideTheTableIsClampedWhenAssigned) {
  struct Case {
    int assigned;
    int kept;
    int value;
    int nextPrice;
    const char* warning;  // empty for none
  } cases[] = {
      {7, 2, 4, -1, ": Upgrade track Speed has no level 7 (levels 0 to 2); it is set to level 2"},
      {3, 2, 4, -1, ": Upgrade track Speed has no level 3 (levels 0 to 2); it is set to level 2"},
      {-3, 0, 1, 60, ": Upgrade track Speed has no level -3 (levels 0 to 2); it is set to level 0"},
      {2, 2, 4, -1, ""},
      {0, 0, 1, 60, ""},
  };
  Levels({{1, 0}, {2, 60}, {4, 40}});
  track.SetName("Speed");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.assigned);
    // A fresh capture for each case, so texts() holds just the warnings of this one assignment.
    engine::ScopedConsoleCapture console;
    track.SetCurrentLevelIndex(c.assigned);
    EXPECT_EQ(track.CurrentLevelIndex(), c.kept);
    EXPECT_EQ(track.CurrentLevelValue(), c.value);
    EXPECT_EQ(track.NextLevelPrice(), c.nextPrice);
    std::vector<std::string> expected;
    // An empty warning leaves the expected list empty, which demands that nothing at all is
    // printed.
    if (*c.warning) expected.push_back(c.warning);
    EXPECT_EQ(console.texts(), expected);
  }
  EXPECT_TRUE(order.empty());

  // Loading a saved index goes the same way, then notifies.
  engine::ScopedConsoleCapture console;
  ASSERT_TRUE(track.WriteFromText("-1"));
  EXPECT_EQ(track.CurrentLevelIndex(), 0);
  EXPECT_EQ(order, (std::vector<std::string>{"track"}));
  // Had -1 been kept, the next level would have been 0. Clamped to 0, the purchase moves to level
  // 1 and pays 60 of the 100 coins.
  track.Upgrade();
  EXPECT_EQ(track.CurrentLevelIndex(), 1) << "from level 0 the next level is 1";
  EXPECT_EQ(currency.Value(), 40);
}

TEST_F(UpgradeTrack, AnAuthoredStartingLevelOutsideTheTableIsAContentError) {
  Levels({{1, 0}, {2, 60}});
  track.SetName("Speed");
  struct Refs : engine::ReadContext {
    engine::Object* ResolveReference(const engine::Json&, const engine::TypeInfo&) override {
      return nullptr;
    }
  } refs;
  // Reads one field and leaves the table from Levels in place. The field reader stores 2 without
  // the clamping of SetCurrentLevelIndex, so Validate can still report it.
  engine::TypeRegistry::Global().Find<IntUpgradeSystem>()->ReadFields(&track,
                                                                      {{"_currentLevel", 2}}, refs);
  engine::ContentReport report;
  track.Validate(report);
  // An assertion rather than an expectation, because the next line indexes the first entry.
  ASSERT_EQ(report.entries().size(), 1u);
  EXPECT_EQ(report.entries()[0].message, "_currentLevel 2 names no level (levels 0 to 1)");
}

TEST_F(UpgradeTrack, APurchaseIsTraced) {
  Levels({{1, 0}, {2, 60}});
  track.SetName("Speed");
  currency.SetName("Coins");
  save.SetName("Save");
  std::vector<std::string> lines;
  // The sink is global and the lambda refers to the local list, so it has to be removed before the
  // test returns.
  engine::Trace::SetSink([&](std::string_view line) { lines.emplace_back(line); });
  track.Upgrade();
  track.Upgrade();  // at the top: nothing
  engine::Trace::SetSink(nullptr);
  // The upgrade is traced before its effects, 100 - 60 = 40 coins and the save. The one callback
  // counted is the fixture's own; the second Upgrade adds no line.
  EXPECT_EQ(lines, (std::vector<std::string>{"[frame 0] upgrade Speed to level 1 (price 60)",
                                             "[frame 0] variable Coins = 40",
                                             "[frame 0] event Save (1 callbacks)"}));
}

TEST_F(UpgradeTrack, OneLevelTableIsAlreadyAtTheTop) {
  // Index 0 is both the start and the last level.
  Levels({{1, 0}});
  EXPECT_TRUE(track.MaxLevelReached());
  EXPECT_EQ(track.NextLevelPrice(), -1);
}

}  // namespace
}  // namespace mirn_project_base::mirn_game::Scripts::Upgrades

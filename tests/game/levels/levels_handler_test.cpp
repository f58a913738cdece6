/*
 * Checks how the list of levels picks the one to play, and which mistakes in authored content are
 * reported. The first tests drive a bare handler in code: they set its counter, debug level and
 * list, then compare the index, the level pointer and the logged warnings. The content tests build
 * JSON instead, load it into a database of its own, validate it and compare the complete list of
 * errors. Both halves rely on the level types being registered before an asset of theirs is made
 * or loaded.
 */
#include "game/levels/levels_handler.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/levels/levels_types.h"
#include "platform/assets/content_loader.h"
#include "platform/core/random.h"
#include "tests/fixtures/core_fixture.h"

namespace MIRN::Systems::Handlers {
namespace {

using Core::ReactiveVariables::IntVariable;
using Log = std::vector<std::string>;

class LevelsHandlerTest : public testing_support::CoreFixture {
 protected:
  // Runs before each test, so every test starts with a new handler and counter and an empty list
  // of levels. The handler reads the counter through _currentLevel, which a loader would otherwise
  // fill in from content.
  void SetUp() override {
    mirn_project_base::mirn_game::Scripts::Levels::RegisterLevelTypes(
        engine::TypeRegistry::Global());
    counter = assets.Create<IntVariable>("LevelCounter");
    handler = assets.Create<LevelsHandler>("LevelsHandler");
    handler->_currentLevel = counter;
  }
  // Replaces the whole list with blank entries, so pointers into the old list must not be kept
  // across a call. Blank levels are enough here because only their places in the list are
  // compared.
  void Levels(int count) { handler->levels.assign(static_cast<size_t>(count), Level{}); }
  int WarningsAboutNegative() const {
    int n = 0;
    // Adds 1 for each line that holds the word, however often the word occurs in it.
    for (const std::string& line : Lines()) n += line.find("negative") != std::string::npos;
    return n;
  }

  IntVariable* counter = nullptr;
  LevelsHandler* handler = nullptr;
};

TEST_F(LevelsHandlerTest, TheIndexIsTheDebugLevelOrTheCounterRoundTheList) {
  // The counter wraps by remainder: 7 with 5 levels gives 2. A debug level of 0 or more wins over
  // the counter, so counter 10 with debug 2 gives 2, not 1. Below zero the counter gives 0 rather
  // than a wrapped place, and an empty list gives -1.
  struct Case {
    int levels, counter, debug;
    int index;
  } cases[] = {
      {3, 0, -1, 0},  {3, 4, -1, 1},  {3, 3, -1, 0},  {5, 7, -1, 2}, {1, 9, -1, 0},
      {3, 10, 2, 2},  {3, 10, 0, 0},  {3, 10, -1, 1}, {3, 0, 5, 5},  // not wrapped
      {3, -1, -1, 0}, {3, -3, -1, 0}, {3, -4, -1, 0},                // the first level
      {0, 4, -1, -1},                                                // nothing to play
  };
  for (const Case& c : cases) {
    Levels(c.levels);
    counter->SetValEventless(c.counter);
    handler->_debugLevel = c.debug;
    const std::string name = std::to_string(c.levels) + " levels, counter " +
                             std::to_string(c.counter) + ", debug " + std::to_string(c.debug);
    EXPECT_EQ(handler->CurrentLevelIndex(), c.index) << name;
    const Level* level = handler->CurrentLevel();
    // The range is tested before the cast, since -1 as a size_t would be a huge index. Debug 5
    // with 3 levels keeps its index of 5 but has no level, hence null.
    if (c.index >= 0 && c.index < c.levels)
      EXPECT_EQ(level, &handler->levels[static_cast<size_t>(c.index)]) << name;
    else
      EXPECT_EQ(level, nullptr) << name;
  }
}

TEST_F(LevelsHandlerTest, ANegativeCounterIsWarnedOnceWhereverItLands) {
  Levels(3);
  // One handler serves all four values, so the count must stay at 1 across eight calls. With 3
  // levels, -3 and -6 leave no remainder while -1 and -2 do, so the warning cannot hang on the
  // remainder.
  for (int value : {-3, -1, -6, -2}) {
    counter->SetValEventless(value);
    handler->CurrentLevelIndex();
    handler->CurrentLevel();
    EXPECT_EQ(WarningsAboutNegative(), 1) << "counter " << value;
  }
}

TEST_F(LevelsHandlerTest, ACounterNeverNegativeIsNotWarned) {
  Levels(3);
  for (int value : {0, 1, 2, 3, 100}) {
    counter->SetValEventless(value);
    handler->CurrentLevelIndex();
  }
  EXPECT_EQ(WarningsAboutNegative(), 0);
}

TEST_F(LevelsHandlerTest, ARandomLevelIsAnyEntryOfTheList) {
  EXPECT_EQ(handler->RandomLevel(), nullptr) << "an empty list";
  Levels(4);
  // A fixed seed makes the draws repeatable. With 400 draws from 4 entries, missing one by chance
  // is practically impossible, so a smaller set means an entry is out of reach.
  engine::Random::Shared().Seed(7);
  std::set<const Level*> seen;
  for (int i = 0; i < 400; ++i) {
    const Level* level = handler->RandomLevel();
    ASSERT_GE(level, &handler->levels.front());
    ASSERT_LE(level, &handler->levels.back());
    seen.insert(level);
  }
  EXPECT_EQ(seen.size(), 4u) << "the last entry too";
}

// Content checks ---------------------------------------------------------------

Log Errors(const char* json) {
  mirn_project_base::mirn_game::Scripts::Levels::RegisterLevelTypes(engine::TypeRegistry::Global());
  engine::AssetDatabase db;
  engine::ContentLoader loader(db);
  loader.Load({{"levels.json", json}});
  engine::ContentReport report;
  loader.Validate(report);
  // Keeps errors only, as "where: message"; other report entries are dropped.
  Log errors;
  for (auto& e : report.entries())
    if (e.error) errors.push_back(e.where + ": " + e.message);
  return errors;
}

TEST(LevelsContent, AListWithNothingToPlayIsAContentError) {
  struct Case {
    const char* name;
    const char* handlerFields;
    Log errors;
  } cases[] = {
      {"a good list", R"("levels": [{"prefab": "A"}, {"prefab": "B"}])", {}},
      {"a good debug level",
       R"("_debugLevel": 1, "levels": [{"prefab": "A"}, {"prefab": "B"}])",
       {}},
      {"an empty list", R"("levels": [])", {"Levels: LevelsHandler has no levels to play"}},
      {"an entry without a template",
       R"("levels": [{"prefab": "A"}, {}])",
       {"Levels: level 1 has no \"prefab\" template"}},
      {"a debug level past the end",
       R"("_debugLevel": 2, "levels": [{"prefab": "A"}, {"prefab": "B"}])",
       {"Levels: the debug level 2 is outside the list of 2 levels (-1 turns it off)"}},
      {"a debug level below -1",
       R"("_debugLevel": -2, "levels": [{"prefab": "A"}])",
       {"Levels: the debug level -2 is outside the list of 1 levels (-1 turns it off)"}},
  };
  for (const Case& c : cases) {
    // The case's fields are spliced in after a trailing comma, so each case must give at least one
    // field. Templates A and B are there for the prefab names to resolve to.
    std::string json = std::string(R"({"assets": [
        {"type": "IntVariable", "name": "Counter"},
        {"type": "LevelsHandler", "name": "Levels", "_currentLevel": "Counter", )") +
                       c.handlerFields + R"(}],
      "templates": [{"name": "A"}, {"name": "B"}]})";
    EXPECT_EQ(Errors(json.c_str()), c.errors) << c.name;
  }
}

TEST(LevelsContent, TheSpawnerAndThePlayLoopComponentsNameWhatTheyMiss) {
  // The errors are compared in report order: the asset first, then the components as they stand on
  // the entity. The start event is wired for the spawner and UI_Handler, so neither complains
  // about it.
  EXPECT_EQ(Errors(R"({"assets": [
      {"type": "SimpleEvent", "name": "Started"},
      {"type": "LevelSpawner", "name": "Spawner", "_levelStarted_Event": "Started"}],
    "scene": [{"name": "Canvas", "children": [{"name": "Loop", "components": [
      {"type": "UI_Handler", "_levelStarted_Event": "Started"},
      {"type": "UI_TapToPlay"},
      {"type": "Button"}, {"type": "UI_ContinueButton"}, {"type": "UI_RestartButton"}]}]}]})"),
            (Log{
                "Spawner: LevelSpawner needs its \"_levelsHandler\"",
                "Spawner: LevelSpawner needs its \"_currentLevelTransform\" reference",
                "Canvas/Loop: UI_Handler needs its \"_levelComplete_Event\"",
                "Canvas/Loop: UI_Handler needs its \"_levelFailed_Event\"",
                "Canvas/Loop: UI_Handler needs its \"_gameplay_State\"",
                "Canvas/Loop: UI_Handler needs its \"_levelComplete_State\"",
                "Canvas/Loop: UI_Handler needs its \"_levelFailed_State\"",
                "Canvas/Loop: UI_TapToPlay needs its \"_levelStartedEvent\"",
                "Canvas/Loop: UI_TapToPlay needs its \"_customInput\"",
                "Canvas/Loop: UI_TapToPlay needs its \"_content\"",

                "Canvas/Loop: UI_ContinueButton needs its \"_levelSpawner\"",
                "Canvas/Loop: UI_ContinueButton needs its \"_save_Event\"",
                "Canvas/Loop: UI_RestartButton needs its \"_levelSpawner\"",
            }));
}

}  // namespace
}  // namespace MIRN::Systems::Handlers

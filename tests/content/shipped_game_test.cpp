// The shipped content played through the pointer, the way a player plays it:
// start-up spawns the first level under the gameplay screen with the prompt,
// a press hides the prompt and runs, the level's outcome opens its screen,
// continue moves on (and saves), try again repeats the level, the menu opens
// the popup over gameplay.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "apps/runner/game_types.h"
#include "framework/core/events.h"
#include "framework/storage/app_data_folder.h"
#include "framework/ui/ui_behaviour.h"
#include "framework/ui/ui_state.h"
#include "framework/ui/ui_system.h"
#include "framework/variables/typed_variables.h"
#include "game/levels/level_spawner.h"
#include "game/movement/forward_move.h"
#include "platform/assets/content_loader.h"
#include "platform/assets/entity_template.h"
#include "platform/core/console.h"
#include "platform/engine/engine.h"
#include "platform/io/data_folder.h"
#include "platform/ui/pointer_driver.h"
#include "platform/ui/ui_event_system.h"

namespace {

using MIRN::Systems::Core::Events::SimpleEvent;
using MIRN::Systems::Core::ReactiveVariables::IntVariable;

class ShippedGame : public ::testing::Test {
 protected:
  void SetUp() override {
    runner::RegisterGameTypes();
    char pattern[] = "/tmp/shipped-game-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dataDir = pattern;
    MIRN::Systems::Storage::AppDataFolder::Set(engine::io::DataFolder(dataDir));
    loader.Load(engine::ContentLoader::ReadFolder("content"));
    engine::ContentReport report;
    loader.Validate(report);
    for (auto& e : report.entries()) ADD_FAILURE() << e.where << ": " << e.message;
    assets.EnableAll();
    loader.InstantiateScene(engine.scene());
    auto* events = engine.scene().CreateEntity("Events")->AddComponent<engine::ui::UiEventSystem>();
    finger = std::make_unique<engine::ui::PointerDriver>(*events, engine::Vec2{1080, 1920},
                                                         engine::ui::ScreenOrigin::TopLeft);
    engine.Tick(40);  // start-up has run and the gameplay screen faded in
  }
  void TearDown() override {
    assets.DisableAll();
    std::filesystem::remove_all(dataDir);
  }

  void Tap(float x, float y) {
    finger->Tap(x, y);
    engine.Tick(40);
  }
  std::string Current() {
    auto* s = assets.Find<MIRN::Systems::UI::UISystem>("UISystem")->CurrentState.get();
    return s ? s->name() : "-";
  }
  std::string OpenScreens() {
    std::string open;
    for (auto* screen : engine.scene().FindAll<MIRN::Systems::UI::UIBehaviour>())
      if (screen->IsOpen()) open += (open.empty() ? "" : " ") + screen->entity().name();
    return open;
  }
  engine::Entity* Level() {
    return assets.Find<MIRN::Systems::Handlers::LevelSpawner>("LevelSpawner")->currentLevel();
  }
  bool PromptShown() {
    engine::Entity* prompt = engine.scene().FindEntity("TapToPlay", true);
    return prompt && prompt->activeInHierarchy();
  }
  int Counter() { return assets.Find<IntVariable>("LevelIndex")->Value(); }
  void Raise(const char* event) { assets.Find<SimpleEvent>(event)->Invoke(); }

  std::string dataDir;
  engine::ScopedConsoleCapture console;
  engine::Engine engine;
  engine::AssetDatabase assets{&engine};
  engine::ContentLoader loader{assets};
  std::unique_ptr<engine::ui::PointerDriver> finger;
};

TEST_F(ShippedGame, StartsOnTheFirstLevelWithThePromptAndAPressRuns) {
  EXPECT_EQ(Current(), "Gameplay");
  EXPECT_EQ(OpenScreens(), "Gameplay");
  ASSERT_NE(Level(), nullptr);
  EXPECT_EQ(Level()->name(), "Level1");
  EXPECT_TRUE(PromptShown());
  // The course comes toward the runner while the finger is down.
  auto* course =
      Level()
          ->GetComponentInChildren<mirn_project_base::mirn_game::Scripts::Movement::ForwardMove>();
  ASSERT_NE(course, nullptr);
  const float startZ = course->transform().position().z;

  finger->Press(540, 1200);
  engine.Tick(30);
  EXPECT_FALSE(PromptShown());
  EXPECT_LT(course->transform().position().z, startZ - 2) << "half a second of running";
  finger->Release();
  const float stoppedZ = course->transform().position().z;
  engine.Tick(10);
  EXPECT_FLOAT_EQ(course->transform().position().z, stoppedZ) << "releasing stops the run";
}

TEST_F(ShippedGame, ContinueMovesOnAndSavesTryAgainRepeatsTheLevel) {
  Raise("LevelCompleteEvent");
  engine.Tick(40);
  EXPECT_EQ(Current(), "LevelComplete");
  EXPECT_EQ(OpenScreens(), "LevelComplete");
  engine::Entity* first = Level();
  Tap(540, 1360);  // Continue
  EXPECT_EQ(Counter(), 1);
  EXPECT_EQ(Current(), "Gameplay");
  EXPECT_NE(Level(), first);
  EXPECT_EQ(Level()->name(), "Level2");
  EXPECT_TRUE(PromptShown());
  EXPECT_TRUE(std::filesystem::exists(dataDir + "/data.pv")) << "continue asks for a save";

  Raise("LevelFailedEvent");
  engine.Tick(40);
  EXPECT_EQ(Current(), "LevelFailed");
  engine::Entity* failed = Level();
  Tap(540, 1360);  // Try again
  EXPECT_EQ(Counter(), 1) << "the same level";
  EXPECT_EQ(Current(), "Gameplay");
  EXPECT_NE(Level(), failed) << "a fresh copy";
  EXPECT_EQ(Level()->name(), "Level2");
}

TEST_F(ShippedGame, TheMenuOpensThePopupOverGameplayAndItsButtonClosesIt) {
  Tap(940, 110);
  EXPECT_EQ(Current(), "Popup");
  EXPECT_EQ(OpenScreens(), "Gameplay Popup");
  Tap(540, 1150);
  EXPECT_EQ(Current(), "Gameplay");
  EXPECT_EQ(OpenScreens(), "Gameplay");
}

}  // namespace

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "framework/core/events.h"
#include "framework/ui/ui_state.h"
#include "framework/ui/ui_system.h"
#include "game/levels/level_spawner.h"
#include "game/levels/level_ui.h"
#include "game/levels/levels_handler.h"
#include "game/levels/levels_types.h"
#include "platform/assets/content_loader.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "tests/fixtures/core_fixture.h"
#include "tests/support/event_log.h"
#include "tests/support/spy_component.h"

namespace mirn_project_base::mirn_game::Scripts::Levels {
namespace {

using Log = std::vector<std::string>;
using MIRN::Systems::Core::ReactiveVariables::IntVariable;
using MIRN::Systems::Handlers::LevelsHandler;
using MIRN::Systems::Handlers::LevelSpawner;
using MIRN::Systems::References::TransformReference;
using MIRN::Systems::UI::UIState;
using MIRN::Systems::UI::UISystem;

// Three levels, each a template whose spy reports its life; the play-loop
// components on one scene entity, with the prompt and the two buttons below.
constexpr const char* kContent = R"({
  "assets": [
    {"type": "SimpleEvent", "name": "Awake"},
    {"type": "CustomInput", "name": "Input", "_awake": "Awake"},
    {"type": "SimpleEvent", "name": "LevelStarted"},
    {"type": "SimpleEvent", "name": "LevelComplete"},
    {"type": "SimpleEvent", "name": "LevelFailed"},
    {"type": "SimpleEvent", "name": "Save"},
    {"type": "IntVariable", "name": "LevelCounter"},
    {"type": "TransformReference", "name": "CurrentLevel"},
    {"type": "LevelsHandler", "name": "LevelsHandler", "_currentLevel": "LevelCounter",
     "levels": [{"prefab": "Forest"}, {"prefab": "Desert"}, {"prefab": "Snow"}]},
    {"type": "LevelSpawner", "name": "LevelSpawner", "_levelsHandler": "LevelsHandler",
     "_levelStarted_Event": "LevelStarted", "_currentLevelTransform": "CurrentLevel"},
    {"type": "UISystem", "name": "UISystem"},
    {"type": "UIState", "name": "Gameplay", "_system": "UISystem"},
    {"type": "UIState", "name": "Complete", "_system": "UISystem"},
    {"type": "UIState", "name": "Failed", "_system": "UISystem"}
  ],
  "templates": [
    {"name": "Forest", "components": [{"type": "SpyComponent", "label": "Forest"}]},
    {"name": "Desert", "transform": {"localPosition": {"x": 0, "y": 0, "z": 100}},
     "components": [{"type": "SpyComponent", "label": "Desert"}]},
    {"name": "Snow", "transform": {"localPosition": {"x": 4, "y": -5, "z": 200},
                                   "localEulerAngles": {"x": 0, "y": 90, "z": 0}},
     "components": [{"type": "SpyComponent", "label": "Snow"}],
     "children": [{"name": "Course", "components": [{"type": "SpyComponent", "label": "Snow/Course"}]}]}
  ],
  "scene": [
    {"name": "PlayLoop", "components": [
      {"type": "UI_Handler", "_levelStarted_Event": "LevelStarted",
       "_levelComplete_Event": "LevelComplete", "_levelFailed_Event": "LevelFailed",
       "_gameplay_State": "Gameplay", "_levelComplete_State": "Complete",
       "_levelFailed_State": "Failed"},
      {"type": "UI_TapToPlay", "_levelStartedEvent": "LevelStarted", "_customInput": "Input",
       "_content": "PlayLoop/Prompt"}
    ], "children": [
      {"name": "Prompt", "active": false},
      {"name": "Continue", "components": [
        {"type": "Button"},
        {"type": "UI_ContinueButton", "_currentLevel": "LevelCounter",
         "_levelSpawner": "LevelSpawner", "_save_Event": "Save"}]},
      {"name": "Restart", "components": [
        {"type": "Button"}, {"type": "UI_RestartButton", "_levelSpawner": "LevelSpawner"}]},
      {"name": "Label", "components": [
        {"type": "Text"}, {"type": "UI_LevelNumber", "_currentLevel": "LevelCounter",
                           "_prefix": "Level "}]}
    ]}
  ]
})";

class LevelFlowTest : public testing_support::CoreFixture {
 protected:
  void SetUp() override {
    testing_support::RegisterSpyTypes();
    RegisterLevelTypes(engine::TypeRegistry::Global());
    loader.Load({{"levels.json", kContent}});
    assets.EnableAll();
    loader.InstantiateScene(engine.scene());
    testing_support::SpyComponent::log = &log.entries;
    counter = assets.Find<IntVariable>("LevelCounter");
    handler = assets.Find<LevelsHandler>("LevelsHandler");
    spawner = assets.Find<LevelSpawner>("LevelSpawner");
    reference = assets.Find<TransformReference>("CurrentLevel");
    ui = assets.Find<UISystem>("UISystem");
    hub = assets.Find<MIRN::Systems::Input::CustomInput>("Input");
    counter->onValueChanged.Add(log.Note("counter"));
    Event("LevelStarted")->Subscribe(log.Note("started"));
    Event("Save")->Subscribe(log.Note("save"));
    reference->onBeforeChange.Add(log.Note("reference before change"));
    reference->onValueChanged.Add(log.Note("reference changed"));
    spawner->onSystemInitialized.Add(log.Note("initialized"));
  }
  void TearDown() override { testing_support::SpyComponent::log = nullptr; }

  SimpleEvent* Event(const char* name) { return assets.Find<SimpleEvent>(name); }
  UIState* State(const char* name) { return assets.Find<UIState>(name); }
  engine::Entity* Find(const char* name) { return engine.scene().FindEntity(name, true); }
  void Click(const char* button) { Find(button)->GetComponent<engine::ui::Button>()->Click(); }
  // The live level's template, by the spy on its root.
  std::string LiveLevel() const {
    engine::Entity* live = spawner->currentLevel();
    if (!live) return "none";
    return live->GetComponent<testing_support::SpyComponent>()->label;
  }
  bool PromptShown() { return Find("Prompt")->activeSelf(); }

  engine::ContentLoader loader{assets};
  testing_support::EventLog log;
  IntVariable* counter = nullptr;
  LevelsHandler* handler = nullptr;
  LevelSpawner* spawner = nullptr;
  TransformReference* reference = nullptr;
  UISystem* ui = nullptr;
  MIRN::Systems::Input::CustomInput* hub = nullptr;
};

TEST_F(LevelFlowTest, StartUpSpawnsTheSavedLevelThenRaisesStartedThenCountsAsInitialized) {
  counter->SetValEventless(4);  // as read from the save file: the second level
  // Level started finds the new level in place and in the reference.
  Event("LevelStarted")->Subscribe({nullptr, this, [this] {
                                      EXPECT_EQ(LiveLevel(), "Desert");
                                      EXPECT_EQ(reference->Value(),
                                                &spawner->currentLevel()->transform());
                                    }});
  spawner->Initialize();
  EXPECT_EQ(log.entries, (Log{"Desert.Created", "Desert.Enabled", "started", "initialized"}));
  EXPECT_TRUE(spawner->IsInitialized());
  engine::Entity* live = spawner->currentLevel();
  EXPECT_EQ(live->transform().parent(), nullptr) << "at the scene root";
  EXPECT_EQ(live->transform().position(), (engine::Vec3{0, 0, 100})) << "where the template is";
  EXPECT_EQ(ui->CurrentState.get(), State("Gameplay"));
  EXPECT_TRUE(PromptShown());
}

TEST_F(LevelFlowTest, TheLevelIsPlacedAtItsTemplatesPositionAndRotationAtTheRoot) {
  counter->SetValEventless(2);
  spawner->SpawnCurrentLevel();
  engine::Transform& live = spawner->currentLevel()->transform();
  EXPECT_EQ(live.parent(), nullptr);
  EXPECT_EQ(live.position(), (engine::Vec3{4, -5, 200}));
  engine::Vec3 forward = live.forward();
  EXPECT_NEAR(forward.x, 1, 1e-5f);
  EXPECT_NEAR(forward.z, 0, 1e-5f);
  EXPECT_EQ(reference->Value(), &live);
}

TEST_F(LevelFlowTest, ContinueRaisesTheCounterThenReplacesTheLevelAtOnceThenSaves) {
  struct Case {
    const char* name;
    int counterBefore;
    Log expected;
  } cases[] = {
      {"first to second",
       0,
       {"counter", "Forest.Disabled", "Forest.Destroyed", "Desert.Created", "Desert.Enabled",
        "started", "save"}},
      {"the last wraps round to the first",
       2,
       {"counter", "Snow/Course.Disabled", "Snow.Disabled", "Snow/Course.Destroyed",
        "Snow.Destroyed", "Forest.Created", "Forest.Enabled", "started", "save"}},
  };
  for (const Case& c : cases) {
    counter->SetValEventless(c.counterBefore);
    spawner->SpawnCurrentLevel();
    engine::Ref<engine::Entity> old = spawner->currentLevel();
    log.clear();
    Click("Continue");
    EXPECT_EQ(log.entries, c.expected) << c.name;
    EXPECT_EQ(counter->Value(), c.counterBefore + 1) << c.name;
    EXPECT_FALSE(old) << c.name << ": destroyed inside the click, not at the end of the frame";
    EXPECT_EQ(reference->Value(), &spawner->currentLevel()->transform()) << c.name;
  }
}

TEST_F(LevelFlowTest, RestartMakesTheSameLevelAgainWithoutTouchingTheCounterOrSaving) {
  counter->SetValEventless(1);
  spawner->SpawnCurrentLevel();
  engine::Ref<engine::Entity> old = spawner->currentLevel();
  log.clear();
  Click("Restart");
  EXPECT_EQ(log.entries, (Log{"Desert.Disabled", "Desert.Destroyed", "Desert.Created",
                              "Desert.Enabled", "started"}));
  EXPECT_EQ(counter->Value(), 1);
  EXPECT_FALSE(old);
  EXPECT_NE(spawner->currentLevel(), nullptr);
  EXPECT_EQ(engine.scene().FindAll<testing_support::SpyComponent>().size(), 1u) << "one level";
}

TEST_F(LevelFlowTest, TheDebugLevelOverridesTheCounterForEverySpawn) {
  handler->_debugLevel = 2;
  counter->SetValEventless(9);
  spawner->SpawnCurrentLevel();
  EXPECT_EQ(LiveLevel(), "Snow");
  Click("Continue");
  EXPECT_EQ(counter->Value(), 10) << "the counter still goes up";
  EXPECT_EQ(LiveLevel(), "Snow");
  handler->_debugLevel = -1;
  Click("Restart");
  EXPECT_EQ(LiveLevel(), "Desert") << "off again: by the counter, 10 of 3";
}

TEST_F(LevelFlowTest, TheUiStateFollowsTheLastLevelEventRaised) {
  struct Case {
    const char* name;
    std::vector<const char*> raised;
    const char* state;
  } cases[] = {
      {"started", {"LevelStarted"}, "Gameplay"},
      {"complete", {"LevelStarted", "LevelComplete"}, "Complete"},
      {"failed", {"LevelStarted", "LevelFailed"}, "Failed"},
      {"failed, then complete", {"LevelStarted", "LevelFailed", "LevelComplete"}, "Complete"},
      {"complete, then failed", {"LevelStarted", "LevelComplete", "LevelFailed"}, "Failed"},
      {"started again", {"LevelFailed", "LevelStarted"}, "Gameplay"},
  };
  for (const Case& c : cases) {
    for (const char* e : c.raised) Event(e)->Invoke();
    EXPECT_EQ(ui->CurrentState.get(), State(c.state)) << c.name;
  }
  Find("PlayLoop")->GetComponent<UI_Handler>()->SetEnabled(false);
  Event("LevelComplete")->Invoke();
  EXPECT_EQ(ui->CurrentState.get(), State("Gameplay")) << "disabled: not listening";
}

TEST_F(LevelFlowTest, APressHidesThePromptAndTheNextLevelStartShowsItAgain) {
  using MIRN::Systems::Utility::CallbackExtensions::Fire;
  spawner->SpawnCurrentLevel();
  EXPECT_TRUE(PromptShown());
  Fire(hub->onPointerDown);
  EXPECT_FALSE(PromptShown());
  Event("LevelFailed")->Invoke();
  Fire(hub->onPointerDown);  // in any state
  EXPECT_FALSE(PromptShown());
  Click("Restart");
  EXPECT_TRUE(PromptShown());
  Fire(hub->onPointerDown);
  Click("Continue");
  EXPECT_TRUE(PromptShown());

  Find("PlayLoop")->GetComponent<UI_TapToPlay>()->SetEnabled(false);
  Fire(hub->onPointerDown);
  EXPECT_TRUE(PromptShown()) << "disabled: not listening";
}

TEST_F(LevelFlowTest, WithNoLevelToPlayTheOldLevelGoesAndNothingStartsWithOneWarning) {
  spawner->SpawnCurrentLevel();
  engine::Ref<engine::Entity> old = spawner->currentLevel();
  handler->_debugLevel = 7;  // outside the list: a content error, but set by code here
  log.clear();
  spawner->SpawnCurrentLevel();
  spawner->SpawnCurrentLevel();
  EXPECT_EQ(log.entries, (Log{"Forest.Disabled", "Forest.Destroyed"})) << "no level started";
  EXPECT_FALSE(old);
  EXPECT_EQ(spawner->currentLevel(), nullptr);
  EXPECT_EQ(reference->Value(), nullptr) << "the destroyed root reads as absent";
  int warnings = 0;
  for (const std::string& line : Lines())
    warnings += line.find("there is no level to spawn") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

// A counter at the int limit (an edited save, --set) neither wraps nor
// overflows: the label shows one more, Continue keeps it and says so once.
TEST_F(LevelFlowTest, AtTheIntLimitTheLabelCountsOnAndContinueKeepsTheCounter) {
  const auto text = [this] { return Find("Label")->GetComponent<engine::ui::Text>()->text(); };
  counter->SetValue(std::numeric_limits<int>::max() - 1);
  EXPECT_EQ(text(), "Level 2147483647");
  Click("Continue");
  EXPECT_EQ(counter->Value(), std::numeric_limits<int>::max());
  EXPECT_EQ(text(), "Level 2147483648");
  Click("Continue");
  Click("Continue");
  EXPECT_EQ(counter->Value(), std::numeric_limits<int>::max()) << "kept at the limit";
  EXPECT_NE(spawner->currentLevel(), nullptr) << "a level is still played";
  int warnings = 0;
  for (const std::string& line : Lines())
    warnings += line.find("level counter is at its largest value") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace mirn_project_base::mirn_game::Scripts::Levels

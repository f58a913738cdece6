/*
 * Runs the play loop on small content written as JSON and checks the order of what happens when
 * levels start, end, repeat or are missing. LevelFlowTest wires the spawner, buttons, prompt and
 * screen states together and reads one log, in which the spies on the levels and the notes on
 * events and variables share a single sequence. LevelOutcomeTest puts a step in between that turns
 * many reports of an end into one result, and also covers the floors of variables and the slowdown
 * after a failure. In both, the counter picks a level by its remainder over the three in the list.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "framework/core/events.h"
#include "framework/ui/motion_settings.h"
#include "framework/ui/ui_state.h"
#include "framework/ui/ui_system.h"
#include "game/levels/level_outcome.h"
#include "game/levels/level_spawner.h"
#include "game/levels/level_ui.h"
#include "game/levels/levels_handler.h"
#include "game/levels/levels_types.h"
#include "game/levels/result_feedback.h"
#include "game/levels/variable_floor.h"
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

// Loads the content above and builds its scene anew for each test, then looks the shared assets up
// by name. No level is spawned here, so a test can set the counter first and choose the level it
// starts with.
class LevelFlowTest : public testing_support::CoreFixture {
 protected:
  void SetUp() override {
    // Both registrations come before Load, because the content refers to its types by name.
    testing_support::RegisterSpyTypes();
    RegisterLevelTypes(engine::TypeRegistry::Global());
    loader.Load({{"levels.json", kContent}});
    assets.EnableAll();
    loader.InstantiateScene(engine.scene());
    // The spies share this one static pointer. Setting it after the scene is built loses nothing,
    // since the spies sit on the level templates and none on the entities of the scene.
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
    // The spawner changes the reference without raising either of its callbacks. The expected logs
    // below hold no such entry, so these two notes would make them fail if that changed.
    reference->onBeforeChange.Add(log.Note("reference before change"));
    reference->onValueChanged.Add(log.Note("reference changed"));
    spawner->onSystemInitialized.Add(log.Note("initialized"));
  }
  // The log is a member of this fixture and is destroyed before the engine in the base class, so
  // spies that go down with the engine must no longer report to it.
  void TearDown() override { testing_support::SpyComponent::log = nullptr; }

  SimpleEvent* Event(const char* name) { return assets.Find<SimpleEvent>(name); }
  UIState* State(const char* name) { return assets.Find<UIState>(name); }
  // The lookup has to reach inactive entities too: PromptShown asks about the Prompt while it is
  // hidden.
  engine::Entity* Find(const char* name) { return engine.scene().FindEntity(name, true); }
  void Click(const char* button) { Find(button)->GetComponent<engine::ui::Button>()->Click(); }
  // The live level's template, by the spy on its root.
  std::string LiveLevel() const {
    // Null is an expected answer here, before the first spawn or when there was no level to spawn.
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
  // 4 % 3 = 1 picks the Desert. Being eventless, the write leaves no "counter" entry in the log.
  counter->SetValEventless(4);  // as read from the save file: the second level
  // Level started finds the new level in place and in the reference.
  Event("LevelStarted")->Subscribe({nullptr, this, [this] {
                                      // Checked inside the event, because a look after Initialize
                                      // could not tell whether the level was in place before the
                                      // event or only after it.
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
  // 2 % 3 = 2 picks the Snow, the one template here that is rotated.
  counter->SetValEventless(2);
  spawner->SpawnCurrentLevel();
  engine::Transform& live = spawner->currentLevel()->transform();
  EXPECT_EQ(live.parent(), nullptr);
  EXPECT_EQ(live.position(), (engine::Vec3{4, -5, 200}));
  // A turn of 90 degrees about y takes forward from (0, 0, 1) to (1, 0, 0). The margin allows for
  // the rounding of the rotation.
  engine::Vec3 forward = live.forward();
  EXPECT_NEAR(forward.x, 1, 1e-5f);
  EXPECT_NEAR(forward.z, 0, 1e-5f);
  EXPECT_EQ(reference->Value(), &live);
}

// The counter has to come first, because the spawner picks the next level by it. The old level is
// gone before the new one is created, so the two do not exist side by side, and the save comes
// last, when counter and level agree.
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
  // The click takes 0 to 1, from the Forest to the Desert, and 2 to 3, where 3 % 3 = 0 gives the
  // Forest again. The counter itself goes on rising; the wrap is only in the choice of the level.
  for (const Case& c : cases) {
    counter->SetValEventless(c.counterBefore);
    // Brings the level in line with the counter of the case; in the second round it replaces the
    // Desert left over from the first. The log is cleared afterwards, so that only the click is
    // compared.
    spawner->SpawnCurrentLevel();
    // A Ref reads as false once its entity is destroyed, which a plain pointer could not show.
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
  // The Desert carries a single spy, so one spy in the scene means one level. The Snow would count
  // as two.
  EXPECT_EQ(engine.scene().FindAll<testing_support::SpyComponent>().size(), 1u) << "one level";
}

TEST_F(LevelFlowTest, TheDebugLevelOverridesTheCounterForEverySpawn) {
  handler->_debugLevel = 2;
  // 9 % 3 = 0 would be the Forest, so a Snow can only come from the debug level.
  counter->SetValEventless(9);
  spawner->SpawnCurrentLevel();
  EXPECT_EQ(LiveLevel(), "Snow");
  Click("Continue");
  EXPECT_EQ(counter->Value(), 10) << "the counter still goes up";
  EXPECT_EQ(LiveLevel(), "Snow");
  // The debug level counts from 0, where 2 is the Snow, so switching it off takes a negative
  // value. The counter decides again and 10 % 3 = 1 is the Desert.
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
  // The state is not reset between cases, so each one starts from where the last ended. The final
  // case has to end in Gameplay, because the check after the loop relies on it.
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
  // The press is fired on the input asset itself and is not aimed at the prompt: a press anywhere
  // hides it.
  Fire(hub->onPointerDown);
  EXPECT_FALSE(PromptShown());
  Event("LevelFailed")->Invoke();
  // The prompt is already hidden, and neither the failure nor another press may bring it back.
  // That takes the start of a level, as the restart below shows.
  Fire(hub->onPointerDown);  // in any state
  EXPECT_FALSE(PromptShown());
  Click("Restart");
  EXPECT_TRUE(PromptShown());
  Fire(hub->onPointerDown);
  Click("Continue");
  EXPECT_TRUE(PromptShown());

  // The prompt is showing at this point, so a press that was still heard would hide it.
  Find("PlayLoop")->GetComponent<UI_TapToPlay>()->SetEnabled(false);
  Fire(hub->onPointerDown);
  EXPECT_TRUE(PromptShown()) << "disabled: not listening";
}

TEST_F(LevelFlowTest, WithNoLevelToPlayTheOldLevelGoesAndNothingStartsWithOneWarning) {
  spawner->SpawnCurrentLevel();
  engine::Ref<engine::Entity> old = spawner->currentLevel();
  // The list has three levels, so 7 names none of them. Unlike the counter, the debug level is not
  // wrapped into the list.
  handler->_debugLevel = 7;  // outside the list: a content error, but set by code here
  log.clear();
  // The first call removes the Forest and the second finds neither an old level nor a new one.
  // Both fail to spawn, yet the warning is expected only once.
  spawner->SpawnCurrentLevel();
  spawner->SpawnCurrentLevel();
  EXPECT_EQ(log.entries, (Log{"Forest.Disabled", "Forest.Destroyed"})) << "no level started";
  EXPECT_FALSE(old);
  EXPECT_EQ(spawner->currentLevel(), nullptr);
  EXPECT_EQ(reference->Value(), nullptr) << "the destroyed root reads as absent";
  int warnings = 0;
  // Each comparison adds 0 or 1, so the sum is the number of lines that hold the text.
  for (const std::string& line : Lines())
    warnings += line.find("there is no level to spawn") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

// A counter at the int limit (an edited save, --set) neither wraps nor
// overflows: the label shows one more, Continue keeps it and says so once.
TEST_F(LevelFlowTest, AtTheIntLimitTheLabelCountsOnAndContinueKeepsTheCounter) {
  const auto text = [this] { return Find("Label")->GetComponent<engine::ui::Text>()->text(); };
  // A plain SetValue, so that the label hears of it. The label shows the counter plus one, so
  // 2147483646 reads as 2147483647.
  counter->SetValue(std::numeric_limits<int>::max() - 1);
  EXPECT_EQ(text(), "Level 2147483647");
  Click("Continue");
  EXPECT_EQ(counter->Value(), std::numeric_limits<int>::max());
  // This is one more than the largest int, so the label has to work its number out in a wider
  // type.
  EXPECT_EQ(text(), "Level 2147483648");
  // Both of these clicks meet the limit, but the warning is expected only once for the two.
  Click("Continue");
  Click("Continue");
  EXPECT_EQ(counter->Value(), std::numeric_limits<int>::max()) << "kept at the limit";
  EXPECT_NE(spawner->currentLevel(), nullptr) << "a level is still played";
  int warnings = 0;
  for (const std::string& line : Lines())
    warnings += line.find("level counter is at its largest value") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

// The level outcome between the reports (raised per body part, by the boss,
// by letting go) and the result that the screens and sounds hear.
constexpr const char* kOutcomeContent = R"({
  "assets": [
    {"type": "SimpleEvent", "name": "LevelStarted"},
    {"type": "SimpleEvent", "name": "LevelComplete"},
    {"type": "SimpleEvent", "name": "LevelFailed"},
    {"type": "SimpleEvent", "name": "Completed"},
    {"type": "SimpleEvent", "name": "Failed"},
    {"type": "SimpleEvent", "name": "Save"},
    {"type": "IntVariable", "name": "LevelCounter"},
    {"type": "IntVariable", "name": "Coins"},
    {"type": "TransformReference", "name": "CurrentLevel"},
    {"type": "LevelsHandler", "name": "LevelsHandler", "_currentLevel": "LevelCounter",
     "levels": [{"prefab": "Forest"}, {"prefab": "Desert"}, {"prefab": "Snow"}]},
    {"type": "LevelSpawner", "name": "LevelSpawner", "_levelsHandler": "LevelsHandler",
     "_levelStarted_Event": "LevelStarted", "_currentLevelTransform": "CurrentLevel"}
  ],
  "templates": [
    {"name": "Forest", "components": [{"type": "SpyComponent", "label": "Forest"}]},
    {"name": "Desert", "components": [{"type": "SpyComponent", "label": "Desert"}]},
    {"name": "Snow", "components": [{"type": "SpyComponent", "label": "Snow"}]}
  ],
  "scene": [
    {"name": "Flow", "components": [
      {"type": "LevelOutcome", "_levelStarted_Event": "LevelStarted",
       "_levelComplete_Event": "LevelComplete", "_levelFailed_Event": "LevelFailed",
       "_completed_Event": "Completed", "_failed_Event": "Failed",
       "_currentLevel": "LevelCounter", "_levelSpawner": "LevelSpawner", "_save_Event": "Save"},
      {"type": "IntVariableFloor", "_variable": "Coins"},
      {"type": "IntVariableFloor", "_variable": "LevelCounter"},
      {"type": "Button"},
      {"type": "UI_ContinueButton", "_levelSpawner": "LevelSpawner", "_save_Event": "Save"}
    ]}
  ]
})";

// Reports go in as LevelComplete and LevelFailed, and results come out as Completed and Failed,
// with LevelOutcome on the Flow entity between them. The continue button in this content has no
// "_currentLevel", so raising the counter is left to LevelOutcome. The spies are given no log here
// and only tell which level is live.
class LevelOutcomeTest : public testing_support::CoreFixture {
 protected:
  void SetUp() override {
    testing_support::RegisterSpyTypes();
    RegisterLevelTypes(engine::TypeRegistry::Global());
    loader.Load({{"outcome.json", kOutcomeContent}});
    assets.EnableAll();
    loader.InstantiateScene(engine.scene());
    counter = assets.Find<IntVariable>("LevelCounter");
    spawner = assets.Find<LevelSpawner>("LevelSpawner");
    // Only the results and the save are noted. The reports stay out of the log, so it shows
    // directly how many of them came through.
    for (const char* e : {"Completed", "Failed", "Save"}) Event(e)->Subscribe(log.Note(e));
  }
  SimpleEvent* Event(const char* name) { return assets.Find<SimpleEvent>(name); }
  std::string LiveLevel() const {
    engine::Entity* live = spawner->currentLevel();
    return live ? live->GetComponent<testing_support::SpyComponent>()->label : "none";
  }
  // Returns a count and not just whether the text was found, so a test can also catch a warning
  // that is repeated.
  int WarningsWith(const char* text) const {
    int n = 0;
    for (const std::string& line : Lines()) n += line.find(text) != std::string::npos;
    return n;
  }

  engine::ContentLoader loader{assets};
  testing_support::EventLog log;
  IntVariable* counter = nullptr;
  LevelSpawner* spawner = nullptr;
};

TEST_F(LevelOutcomeTest, TheFirstReportOfALevelIsItsOneResult) {
  struct Case {
    const char* name;
    std::vector<const char*> reported;
    Log results;
    int counterAfter;
  } cases[] = {
      {"the finish, once per body part",
       {"LevelComplete", "LevelComplete", "LevelComplete"},
       {"Save", "Completed"},
       1},
      {"two walls, once per body part", {"LevelFailed", "LevelFailed"}, {"Failed"}, 0},
      {"the boss dies, then a wall is hit",
       {"LevelComplete", "LevelFailed"},
       {"Save", "Completed"},
       1},
      {"a wall, then the boss dies", {"LevelFailed", "LevelComplete"}, {"Failed"}, 0},
      {"a new level hears again",
       {"LevelFailed", "LevelStarted", "LevelComplete", "LevelStarted", "LevelFailed"},
       {"Failed", "Save", "Completed", "Failed"},
       1},
  };
  for (const Case& c : cases) {
    // The counter goes back without an event, so nothing reacts to the reset. The LevelStarted
    // after it opens the outcome again, which would otherwise stay decided by the case before.
    counter->SetValEventless(0);
    Event("LevelStarted")->Invoke();
    log.clear();
    for (const char* e : c.reported) Event(e)->Invoke();
    // Three reports of the finish give one Save and one Completed and take the counter from 0 to
    // 1. A failure neither saves nor counts, even when a completion is reported after it.
    EXPECT_EQ(log.entries, c.results) << c.name;
    EXPECT_EQ(counter->Value(), c.counterAfter) << c.name;
  }
}

TEST_F(LevelOutcomeTest, ACompletedLevelIsCountedAndSavedBeforeContinueIsTapped) {
  spawner->SpawnCurrentLevel();
  // This takes the counter from 0 to 1, which names the Desert. Unlike a write from outside during
  // play, it must not start that level, or the finished one would vanish behind its result screen.
  Event("LevelComplete")->Invoke();
  EXPECT_EQ(counter->Value(), 1) << "the save already holds the next level";
  EXPECT_EQ(LiveLevel(), "Forest") << "the finished level stays behind its screen";
  // The button only spawns by the counter. If it raised the counter as well, one completed level
  // would take it from 0 to 2 and the Desert would be skipped.
  engine.scene().FindEntity("Flow", true)->GetComponent<engine::ui::Button>()->Click();
  EXPECT_EQ(counter->Value(), 1) << "continue only moves on";
  EXPECT_EQ(LiveLevel(), "Desert");
}

TEST_F(LevelOutcomeTest, ACounterWrittenDuringPlayStartsTheLevelItNames) {
  // With no level live, the write starts nothing. The value waits for the first spawn, where 2 % 3
  // = 2 gives the Snow.
  counter->SetValue(2);  // before the first spawn: as a save being read
  EXPECT_EQ(LiveLevel(), "none");
  spawner->SpawnCurrentLevel();
  EXPECT_EQ(LiveLevel(), "Snow");
  counter->SetValue(1);  // --set during play
  EXPECT_EQ(LiveLevel(), "Desert");
  // 4 % 3 = 1, the same remainder as for the counter of 1 before it.
  counter->SetValue(4);  // the same level of the list
  EXPECT_EQ(LiveLevel(), "Desert");
  engine::Ref<engine::Entity> live = spawner->currentLevel();
  // 5 % 3 = 2 names another level, so the live one is replaced within the write, with no frame in
  // between.
  counter->SetValue(5);
  EXPECT_EQ(LiveLevel(), "Snow");
  EXPECT_FALSE(live) << "the old one went";
  // The failure decides the level, and from then on a write to the counter no longer counts as
  // made during play. So the 0 that follows does not replace the Snow with the Forest.
  Event("LevelFailed")->Invoke();
  counter->SetValue(0);  // behind the result screen: the next spawn plays it
  EXPECT_EQ(LiveLevel(), "Snow");
}

TEST_F(LevelOutcomeTest, ValuesNoPlayerReachesAreRaisedToTheFloorWithAWarning) {
  auto* coins = assets.Find<IntVariable>("Coins");
  // The floor acts within the SetValue call, so the caller already reads 0 when it returns. The
  // warning still names the value that was written.
  coins->SetValue(-50);
  EXPECT_EQ(coins->Value(), 0);
  EXPECT_EQ(WarningsWith("Coins is -50"), 1);
  counter->SetValue(-3);
  EXPECT_EQ(counter->Value(), 0);
  EXPECT_EQ(WarningsWith("LevelCounter is -3"), 1);
  // A value above the floor passes unchanged and adds no warning, so the total below stays at the
  // two from before.
  coins->SetValue(7);
  EXPECT_EQ(coins->Value(), 7);
  EXPECT_EQ(WarningsWith("play never reaches"), 2);
}

TEST_F(LevelOutcomeTest, AFailureSlowsTheGameBrieflyUnlessMotionIsReduced) {
  engine::Entity* e = engine.scene().CreateEntity("Feedback");
  // Kept inactive until both events are assigned, so that the component finds them when it starts
  // and can listen to them.
  e->SetActive(false);
  auto* feedback = e->AddComponent<ResultFeedback>();
  feedback->_levelStarted_Event = Event("LevelStarted");
  feedback->_failed_Event = Event("Failed");
  e->SetActive(true);
  engine::Clock& clock = engine.clock();
  Event("LevelFailed")->Invoke();  // reported, decided: the result is raised
  EXPECT_FLOAT_EQ(clock.timeScale, 0.3f);
  Frames(30);  // half a second of real time
  EXPECT_FLOAT_EQ(clock.timeScale, 0.3f);
  // This makes 45 frames, or 0.75 s, just past the 0.7 s. The slowdown has to be timed in real
  // time: at a scale of 0.3 the same frames are only 0.225 s of game time, and it would still be
  // running.
  Frames(15);
  EXPECT_FLOAT_EQ(clock.timeScale, 1.0f) << "back to speed after 0.7 s";

  // Opens the outcome for another result. Without this the next LevelFailed would be ignored, and
  // the check for calm would pass without having tested anything.
  Event("LevelStarted")->Invoke();
  MIRN::Systems::UI::MotionSettings motion;
  engine.scene().SetService(&motion);
  // The setting changes long after the component started, so it has to be read when the failure
  // comes.
  motion.SetReduced(true);
  Event("LevelFailed")->Invoke();
  EXPECT_FLOAT_EQ(clock.timeScale, 1.0f) << "calm under reduced motion";

  motion.SetReduced(false);
  Event("LevelStarted")->Invoke();
  Event("LevelFailed")->Invoke();
  clock.timeScale = 0;  // a pause screen stops the time meanwhile
  // One second goes past the 0.7 s, so the slowdown runs out during the pause. It must then leave
  // the scale alone, because 0 is not the value it set itself.
  Frames(60);
  EXPECT_FLOAT_EQ(clock.timeScale, 0.0f) << "the pause keeps its stop";
  clock.timeScale = 0.3f;  // it puts back what it found
  // The slowdown ran out during the pause, so no timer is left to undo the 0.3 that came back. The
  // start of the next level has to do it.
  Event("LevelStarted")->Invoke();
  EXPECT_FLOAT_EQ(clock.timeScale, 1.0f) << "the next level runs at speed";
}

}  // namespace
}  // namespace mirn_project_base::mirn_game::Scripts::Levels

// The shipped content played through the pointer, the way a player plays it:
// start-up spawns the first level under the gameplay screen with the prompt,
// a press hides the prompt and runs, the level's outcome opens its screen,
// continue moves on (and saves), try again repeats the level, the pause
// button opens the pause popup (the game's time stops) and its settings.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "framework/core/events.h"
#include "framework/storage/app_data_folder.h"
#include "framework/ui/motion_settings.h"
#include "framework/ui/ui_behaviour.h"
#include "framework/ui/ui_state.h"
#include "framework/ui/ui_system.h"
#include "framework/variables/typed_variables.h"
#include "game/levels/level_spawner.h"
#include "game/movement/forward_move.h"
#include "game/registration/game_types.h"
#include "platform/assets/content_loader.h"
#include "platform/assets/entity_template.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/console.h"
#include "platform/engine/engine.h"
#include "platform/io/data_folder.h"
#include "platform/render/render_quality.h"
#include "platform/ui/group_fader.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_driver.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event_system.h"
#include "tests/content/shipped_content_fixture.h"

namespace {

using MIRN::Systems::Core::Events::SimpleEvent;
using MIRN::Systems::Core::ReactiveVariables::IntVariable;

// Each test drives the loaded game from outside through the pointer, the back key or a raised
// event, runs frames, then reads the result from the UI system's state, the open screens, the
// spawned level and the saved variables. The tests share the fixture's engine and finger, and
// nothing moves on until Tick runs, so every input needs frames after it before its outcome is
// checked. Tap includes those frames. Raise does not, so its callers tick for themselves. Pointers
// to a level hold only until the next continue or try again, which spawns another one.
class ShippedGame : public testing_support::ShippedContentTest {
 protected:
  // Forty frames let the screen change behind a button finish, so callers see the settled state. A
  // test that wants to look in the middle of a transition calls the finger's own Tap and ticks
  // fewer frames.
  void Tap(float x, float y) {
    finger->Tap(x, y);
    engine.Tick(40);
  }
  // Gives "-" when no state is set, so a comparison fails with a readable value instead of a
  // crash.
  std::string Current() {
    auto* s = assets.Find<MIRN::Systems::UI::UISystem>("UISystem")->CurrentState.get();
    return s ? s->name() : "-";
  }
  // The names are joined by single spaces in the order FindAll returns the screens. Expected
  // strings such as "Gameplay Pause" therefore depend on that order as well as on which screens
  // are open.
  std::string OpenScreens() {
    std::string open;
    for (auto* screen : engine.scene().FindAll<MIRN::Systems::UI::UIBehaviour>())
      if (screen->IsOpen()) open += (open.empty() ? "" : " ") + screen->entity().name();
    return open;
  }
  engine::Entity* Level() {
    return assets.Find<MIRN::Systems::Handlers::LevelSpawner>("LevelSpawner")->currentLevel();
  }
  // A prompt that does not exist counts as not shown. One that exists must also have its parents
  // active, so hiding the screen above it hides the prompt.
  bool PromptShown() {
    engine::Entity* prompt = engine.scene().FindEntity("TapToPlay", true);
    return prompt && prompt->activeInHierarchy();
  }
  // Counts from zero: 0 goes with Level1, and after one continue 1 goes with Level2.
  int Counter() { return assets.Find<IntVariable>("LevelIndex")->Value(); }
  void Raise(const char* event) { assets.Find<SimpleEvent>(event)->Invoke(); }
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
  // Running lowers z, so the start has to be read before the press for the distance to be measured
  // against it.
  const float startZ = course->transform().position().z;

  finger->Press(540, 1200);
  engine.Tick(30);
  EXPECT_FALSE(PromptShown());
  EXPECT_LT(course->transform().position().z, startZ - 2) << "half a second of running";
  finger->Release();
  // Read with no frame between it and the release, so even a single further frame of running would
  // show as a difference below.
  const float stoppedZ = course->transform().position().z;
  engine.Tick(10);
  EXPECT_FLOAT_EQ(course->transform().position().z, stoppedZ) << "releasing stops the run";
}

TEST_F(ShippedGame, ASecondFingerWhileRunningNeitherStopsNorFailsTheRun) {
  Raise("LevelCompleteEvent");
  engine.Tick(40);
  Tap(540, 1360);  // Continue: the second level fails when the finger is lifted
  ASSERT_EQ(Level()->name(), "Level2");
  // Looked up after the continue, because the course belongs to the level just spawned and not to
  // the first one.
  auto* course =
      Level()
          ->GetComponentInChildren<mirn_project_base::mirn_game::Scripts::Movement::ForwardMove>();
  ASSERT_NE(course, nullptr);
  finger->Press(540, 1200);
  engine.Tick(10);
  // The last argument picks the finger. Calls without it drive the first one, which stays down
  // through all of this.
  finger->Press(300, 1600, 1);
  engine.Tick(10);
  finger->Move(900, 1000, 1);
  finger->Release(1);
  // Measured once the second finger has been lifted, so the ten frames that follow prove that its
  // release did not end the run.
  const float z = course->transform().position().z;
  engine.Tick(10);
  EXPECT_LT(course->transform().position().z, z - 0.5f) << "still running";
  EXPECT_EQ(Current(), "Gameplay");
  finger->Release();
  engine.Tick(40);
  EXPECT_EQ(Current(), "LevelFailed") << "lifting the first finger fails the level";
}

TEST_F(ShippedGame, ContinueMovesOnAndSavesTryAgainRepeatsTheLevel) {
  Raise("LevelCompleteEvent");
  engine.Tick(40);
  EXPECT_EQ(Current(), "LevelComplete");
  EXPECT_EQ(OpenScreens(), "LevelComplete");
  // Kept for comparing addresses only. After the tap the level it points to has been replaced, so
  // it must not be dereferenced.
  engine::Entity* first = Level();
  Tap(540, 1360);  // Continue
  EXPECT_EQ(Counter(), 1);
  EXPECT_EQ(Current(), "Gameplay");
  EXPECT_NE(Level(), first);
  EXPECT_EQ(Level()->name(), "Level2");
  EXPECT_TRUE(PromptShown());
  // The data folder was created empty for this test, so the file cannot be left over from an
  // earlier run.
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

// Where the shipped canvas puts its buttons, in pixels of a 1080 x 1920
// screen, origin top left.
constexpr float kPause[] = {940, 110}, kResume[] = {540, 990}, kSettings[] = {540, 1170},
                kSound[] = {810, 595}, kMusic[] = {810, 700}, kReducedMotion[] = {810, 805},
                kQuality[] = {810, 910}, kLargerText[] = {810, 1015}, kColourBlind[] = {810, 1120},
                kLanguage[] = {810, 1225}, kBack[] = {540, 1355};

TEST_F(ShippedGame, PauseStopsTheGameBehindThePopupWhileItsScreensStillAnimate) {
  Tap(kPause[0], kPause[1]);
  EXPECT_EQ(Current(), "Pause");
  // The popup opens over the gameplay screen, which stays open beneath it.
  EXPECT_EQ(OpenScreens(), "Gameplay Pause");
  EXPECT_EQ(engine.clock().timeScale, 0.0f);
  // The popup faded in on the interface's time, while game time stood still.
  auto* pause = engine.scene().FindEntity("Pause", true)->GetComponent<engine::ui::GroupFader>();
  EXPECT_EQ(pause->alpha(), 1.0f);
  // Taken when the pause has already settled. Thirty more frames must leave the clock at exactly
  // this value, not merely close to it.
  const engine::Ticks stoppedAt = engine.clock().now();
  engine.Tick(30);
  EXPECT_EQ(engine.clock().now(), stoppedAt);
  Tap(kResume[0], kResume[1]);
  EXPECT_EQ(Current(), "Gameplay");
  EXPECT_EQ(OpenScreens(), "Gameplay");
  EXPECT_EQ(engine.clock().timeScale, 1.0f);
  // The tap's own forty frames include some after the time scale returned to 1, which is enough to
  // move the clock on.
  EXPECT_GT(engine.clock().now(), stoppedAt);
}

TEST_F(ShippedGame, EscapeGoesBackOneStepFromSettingsToPauseToGameplay) {
  // Sends the back key through the event system, not the finger, and returns the state reached
  // once the screens have settled.
  auto back = [&] {
    events->PressBack();
    engine.Tick(40);
    return Current();
  };
  EXPECT_EQ(back(), "Pause") << "back during play pauses";
  Tap(kSettings[0], kSettings[1]);
  EXPECT_EQ(Current(), "Settings");
  EXPECT_EQ(OpenScreens(), "Gameplay Settings");
  EXPECT_EQ(engine.clock().timeScale, 0.0f);
  EXPECT_EQ(back(), "Pause");
  EXPECT_EQ(OpenScreens(), "Gameplay Pause");
  EXPECT_EQ(back(), "Gameplay");
  EXPECT_EQ(engine.clock().timeScale, 1.0f);
  // The settings' own back button returns to the pause popup too.
  Tap(kPause[0], kPause[1]);
  Tap(kSettings[0], kSettings[1]);
  Tap(kBack[0], kBack[1]);
  EXPECT_EQ(Current(), "Pause");
}

TEST_F(ShippedGame, SettingsSwitchSoundMusicAndMotionAndShowTheirState) {
  using MIRN::Systems::Core::ReactiveVariables::BoolVariable;
  auto* mixer = assets.Find<engine::AudioMixer>("Mixer");
  // The path must match at least one group, since front() on an empty result is undefined.
  auto group = [&](const char* path) { return mixer->FindMatchingGroups(path).front(); };
  // Read before any switch is touched: these are the volumes that switching back on must restore.
  // They have to be above zero, or off and on could not be told apart.
  const float sfx = group("Master/SFX")->volume(), music = group("Master/Music")->volume();
  ASSERT_GT(sfx, 0);
  ASSERT_GT(music, 0);
  Tap(kPause[0], kPause[1]);
  Tap(kSettings[0], kSettings[1]);
  // Joins the row's first text, its caption, with the switch's own label: "Sound" and "On" give
  // "Sound On". One comparison thus covers both.
  auto label = [&](const char* row) {
    engine::Entity* e = engine.scene().FindEntity(row, true);
    return e->GetComponentInChildren<engine::ui::Text>(true)->text() + " " +
           e->transform().Find("Switch/Label")->entity().GetComponent<engine::ui::Text>()->text();
  };
  EXPECT_EQ(label("Sound"), "Sound On");
  Tap(kSound[0], kSound[1]);
  EXPECT_FALSE(assets.Find<BoolVariable>("SoundOn")->Value());
  EXPECT_EQ(group("Master/SFX")->volume(), 0.0f);
  // Switching the sound off must leave the music group at the volume it had.
  EXPECT_EQ(group("Master/Music")->volume(), music);
  EXPECT_EQ(label("Sound"), "Sound Off");
  Tap(kMusic[0], kMusic[1]);
  EXPECT_EQ(group("Master/Music")->volume(), 0.0f);
  Tap(kSound[0], kSound[1]);
  EXPECT_EQ(group("Master/SFX")->volume(), sfx) << "back to its own volume";
  EXPECT_FALSE(MIRN::Systems::UI::MotionSettings::ReducedIn(engine.scene()));
  Tap(kReducedMotion[0], kReducedMotion[1]);
  EXPECT_TRUE(MIRN::Systems::UI::MotionSettings::ReducedIn(engine.scene()));
  EXPECT_EQ(label("ReducedMotion"), "Reduced motion On");

  // Off looks off: the switch dims with its setting.
  auto tint = [&](const char* row) {
    return engine.scene()
        .FindEntity(row, true)
        ->transform()
        .Find("Switch")
        ->entity()
        .GetComponent<engine::ui::Image>()
        ->color();
  };
  EXPECT_NE(tint("Sound"), tint("Music")) << "sound on, music off";
  EXPECT_EQ(tint("ReducedMotion"), tint("Sound")) << "both on";

  // High quality off: no shadows, no anti-aliasing.
  auto* quality = engine.scene().FindFirstActive<engine::RenderQuality>();
  ASSERT_NE(quality, nullptr);
  EXPECT_TRUE(quality->shadows && quality->antialiasing);
  EXPECT_EQ(label("Quality"), "High quality On");
  Tap(kQuality[0], kQuality[1]);
  // Negating the "or" requires both to be off, so one that stayed on fails the check.
  EXPECT_FALSE(quality->shadows || quality->antialiasing);
  EXPECT_EQ(label("Quality"), "High quality Off");
  // Music is still off from the earlier tap, so its switch serves as the sample of the dimmed
  // colour.
  EXPECT_EQ(tint("Quality"), tint("Music"));
}

TEST_F(ShippedGame, SettingsSwitchTheLanguageTheTextSizeAndTheColourBlindPalette) {
  using MIRN::Systems::Core::ReactiveVariables::BoolVariable;
  using MIRN::Systems::Core::ReactiveVariables::StringVariable;
  Tap(kPause[0], kPause[1]);
  Tap(kSettings[0], kSettings[1]);
  // The path is followed from the Settings screen down, so the expected texts depend on the names
  // of the entities along it.
  auto text = [&](const char* path) {
    return engine.scene()
        .FindEntity("Settings", true)
        ->transform()
        .Find(path)
        ->entity()
        .GetComponent<engine::ui::Text>()
        ->text();
  };
  EXPECT_EQ(text("Content/Panel/Title"), "Settings");
  EXPECT_EQ(text("Content/Panel/Language/Switch/Label"), "English");
  // Each tap shows the next language, written to the saved setting; texts
  // and displays follow at once.
  Tap(kLanguage[0], kLanguage[1]);
  EXPECT_EQ(assets.Find<StringVariable>("Language")->Value(), "ar");
  EXPECT_EQ(text("Content/Panel/Title"), "\u0627\u0644\u0625\u0639\u062F\u0627\u062F\u0627\u062A");
  EXPECT_EQ(text("Content/Panel/Sound/Switch/Label"), "\u0646\u0639\u0645");
  // Arabic rows read from the right: the switch is now on the left.
  Tap(1080 - kLanguage[0], kLanguage[1]);
  EXPECT_EQ(text("Content/Panel/Title"), "\u8BBE\u7F6E");
  // This language's rows run from the left again, so the switch is back at x = 810, not at the
  // mirrored 1080 - 810 = 270.
  Tap(kLanguage[0], kLanguage[1]);
  EXPECT_EQ(text("Content/Panel/Title"), "Settings") << "round to the first";

  EXPECT_EQ(engine.display().textScale(), 1.0f);
  Tap(kLargerText[0], kLargerText[1]);
  EXPECT_TRUE(assets.Find<BoolVariable>("LargerText")->Value());
  EXPECT_GT(engine.display().textScale(), 1.0f);
  Tap(kColourBlind[0], kColourBlind[1]);
  EXPECT_TRUE(assets.Find<BoolVariable>("ColourBlind")->Value());
  // The language is back to English by now, so the label can be compared with "On".
  EXPECT_EQ(text("Content/Panel/ColourBlind/Switch/Label"), "On");
}

TEST_F(ShippedGame, WithReducedMotionScreensFadeInPlaceWithoutPopIns) {
  // The popup is found while still closed, and the same two transforms are checked in both
  // openings, with and without reduced motion.
  auto* panel = engine.scene().FindEntity("Pause", true)->transform().Find("Content/Panel");
  auto* content = engine.scene().FindEntity("Pause", true)->transform().Find("Content");
  // Normally the popup slides in and its panel pops in.
  finger->Tap(kPause[0], kPause[1]);
  // Two frames are enough for the opening to begin and too few for it to end. The Tap helper would
  // run past the part being checked.
  engine.Tick(2);
  EXPECT_LT(panel->localScale().x, 1.0f);
  EXPECT_NE(content->localPosition(), (engine::Vec3{0, 0, 0}));
  engine.Tick(40);
  Tap(kResume[0], kResume[1]);
  ASSERT_EQ(Current(), "Gameplay");
  auto* hint = engine.scene().FindEntity("Hint", true);
  // Set directly, not through the settings screen, so that the gameplay screen stays up with its
  // prompt pulsing when the change arrives.
  assets.Find<MIRN::Systems::Core::ReactiveVariables::BoolVariable>("ReducedMotion")
      ->SetValue(true);
  // The prompt's pulse, which was running, settles and stays.
  const engine::Vec3 settled = hint->transform().localScale();
  engine.Tick(20);
  // The settled scale was read right after the change with no frame between, so the pulse has to
  // stop at once and not ease out over later frames.
  EXPECT_EQ(hint->transform().localScale(), settled);
  finger->Tap(kPause[0], kPause[1]);
  engine.Tick(2);
  // The same two frames as in the first opening, but now the panel has its full size and the
  // content its final place from the start.
  EXPECT_EQ(panel->localScale(), (engine::Vec3{1, 1, 1}));
  EXPECT_EQ(content->localPosition(), (engine::Vec3{0, 0, 0}));
  EXPECT_LT(
      engine.scene().FindEntity("Pause", true)->GetComponent<engine::ui::GroupFader>()->alpha(),
      1.0f)
      << "it still fades";
}

}  // namespace

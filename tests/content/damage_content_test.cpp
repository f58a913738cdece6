// The damage fixture (tests/content/damage) played in-process: holding the
// finger makes the runner shoot the target in view; each hit flashes both of
// its renderers, pulses it, throws sparks from the pool and lowers its bar
// and health variable; its death leaves the death material, throws a burst,
// pays the reward and completes the level, which stops the shooting. A
// higher damage level kills it in fewer hits.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "framework/core/events.h"
#include "framework/input/custom_input.h"
#include "framework/variables/typed_variables.h"
#include "game/combat/target_shooter.h"
#include "game/damage/damageable.h"
#include "game/registration/game_types.h"
#include "game/upgrades/upgrade_track.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/content_loader.h"
#include "platform/core/console.h"
#include "platform/core/trace.h"
#include "platform/engine/engine.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/slider.h"

namespace {

using MIRN::Systems::Core::Events::SimpleEvent;
using MIRN::Systems::Core::ReactiveVariables::FloatVariable;
using MIRN::Systems::Core::ReactiveVariables::IntVariable;
using mirn_project_base::mirn_game::Scripts::Combat::TargetShooter;
using mirn_project_base::mirn_game::Scripts::Damage::Damageable;
using mirn_project_base::mirn_game::Scripts::Upgrades::IntUpgradeSystem;

// Loads the fixture's content, starts its scene and runs one frame before each test. From then on
// the trace gathers the hit and death lines in the order they come, for the tests to compare
// whole.
class DamageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    runner::RegisterGameTypes();
    loader.Load(engine::ContentLoader::ReadFolder("tests/content/damage"));
    engine::ContentReport report;
    loader.Validate(report);
    // Each complaint of the validation fails the test under its own place and message.
    for (auto& e : report.entries()) ADD_FAILURE() << e.where << ": " << e.message;
    assets.EnableAll();
    loader.InstantiateScene(engine.scene());
    // Keeps only what follows the "] " of the frame prefix, so "[frame 40] death Target" is stored
    // as "death Target" and the expected lines don't depend on timing.
    engine::Trace::SetSink([this](std::string_view line) {
      if (line.find("] hit ") != std::string_view::npos ||
          line.find("] death ") != std::string_view::npos)
        trace.emplace_back(line.substr(line.find("] ") + 2));
    });
    engine.Tick();
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so it has to go before the fixture does.
    engine::Trace::SetSink(nullptr);
    assets.DisableAll();
  }
  engine::Entity* Find(std::string_view name) { return engine.scene().FindEntity(name, true); }
  // Counts the holder's direct children that are switched on, which for a pool are the objects in
  // use. A holder that isn't found counts as 0.
  int Active(std::string_view holder) {
    int n = 0;
    if (engine::Entity* h = Find(holder))
      for (engine::Transform* t : h->transform().children()) n += t->entity().activeSelf() ? 1 : 0;
    return n;
  }

  // The order matters: the database takes the engine's address and the loader takes the database,
  // and they are destroyed the other way round.
  engine::ScopedConsoleCapture console;
  engine::Engine engine;
  engine::AssetDatabase assets{&engine};
  engine::ContentLoader loader{assets};
  std::vector<std::string> trace;
};

TEST_F(DamageFixture, HoldingShootsTheTargetUntilItDiesWithEveryEffect) {
  engine::Entity* target = Find("Target");
  auto* damageable = target->GetComponent<Damageable>();
  auto* body = target->GetComponent<engine::MeshRenderer>();
  auto* crown = target->transform().Find("Crown")->entity().GetComponent<engine::MeshRenderer>();
  auto* bar = target->transform().Find("HealthBar")->entity().GetComponent<engine::ui::Slider>();
  auto* shooter = Find("Runner")->GetComponent<TargetShooter>();
  auto* hub = assets.Find<MIRN::Systems::Input::CustomInput>("CustomInput");
  int completed = 0;
  // Counted rather than flagged, so completing the level twice would show.
  assets.Find<SimpleEvent>("LevelCompleteEvent")->Subscribe({nullptr, &completed, [&completed] {
                                                               ++completed;
                                                             }});
  EXPECT_EQ(bar->maxValue(), 6);
  EXPECT_EQ(bar->value(), 6);
  EXPECT_EQ(assets.Find<FloatVariable>("TargetHealth")->Value(), 6);

  // Flash, pulse and sparks are short-lived, so they are noted on whichever frame they appear and
  // checked after the kill.
  bool flashed = false, pulsed = false, sparked = false;
  std::vector<float> barValues;
  // Reads the bar from inside the hit event. The first value expected is 5, not 6, so the bar must
  // already be lowered when the event fires.
  damageable->onHit.Add(
      {nullptr, &barValues, [&barValues, bar](int) { barValues.push_back(bar->value()); }});
  // The pointer goes down once and is never released: the finger is held throughout.
  hub->onPointerDown.Fire();
  // The limit of 240 frames ends the loop if the target never dies. Otherwise it stops on the
  // frame of the death, which the checks below rely on.
  for (int frame = 0; frame < 240 && !damageable->IsDead(); ++frame) {
    engine.Tick();
    // Both renderers must wear the hit material in the same frame.
    flashed |= body->sharedMaterial()->name() == "TargetHitMat" &&
               crown->sharedMaterial()->name() == "TargetHitMat";
    pulsed |= target->transform().localScale().x > 1.05f;
    sparked |= Active("HitSparks") > 0;
  }
  ASSERT_TRUE(damageable->IsDead()) << "six hits of 1 at three shots a second";
  EXPECT_TRUE(flashed);
  EXPECT_TRUE(pulsed);
  EXPECT_TRUE(sparked);
  EXPECT_EQ(barValues, (std::vector<float>{5, 4, 3, 2, 1, 0}));
  // The last hit is reported before the death it causes.
  EXPECT_EQ(trace,
            (std::vector<std::string>{
                "hit Target damage 1 health 5", "hit Target damage 1 health 4",
                "hit Target damage 1 health 3", "hit Target damage 1 health 2",
                "hit Target damage 1 health 1", "hit Target damage 1 health 0", "death Target"}));
  EXPECT_EQ(body->sharedMaterial()->name(), "TargetDeadMat");
  EXPECT_EQ(crown->sharedMaterial()->name(), "TargetDeadMat");
  // Checked before any further frame, because the burst is back in its pool 60 frames later.
  EXPECT_EQ(Active("DeathBursts"), 1);
  EXPECT_EQ(assets.Find<IntVariable>("Coins")->Value(), 25);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(shooter->shooting()) << "the level is over";

  // Gives a flash or pulse still running time to end: the scale must return to 1, but the old
  // material must not come back over the death one.
  engine.Tick(60);
  EXPECT_EQ(body->sharedMaterial()->name(), "TargetDeadMat") << "no restore after death";
  EXPECT_EQ(target->transform().localScale(), (engine::Vec3{1, 1, 1}));
  // No count can be negative, so a sum of 0 means that all three pools are at rest.
  EXPECT_EQ(Active("HitSparks") + Active("DeathBursts") + Active("Bullets"), 0)
      << "every pooled object went home";
}

// The same 6 health at 3 a shot goes 6, 3, 0: two hits in place of six. The level is set before
// the pointer goes down, so that the first shot already carries it.
TEST_F(DamageFixture, AHigherDamageLevelKillsInFewerHits) {
  assets.Find<IntUpgradeSystem>("DamageUpgrade")->SetCurrentLevelIndex(2);  // 3 a shot
  auto* damageable = Find("Target")->GetComponent<Damageable>();
  assets.Find<MIRN::Systems::Input::CustomInput>("CustomInput")->onPointerDown.Fire();
  // Runs all 120 frames without stopping at the death, so the exact trace below also shows that no
  // hit lands on a dead target.
  engine.Tick(120);
  EXPECT_TRUE(damageable->IsDead());
  EXPECT_EQ(trace, (std::vector<std::string>{"hit Target damage 3 health 3",
                                             "hit Target damage 3 health 0", "death Target"}));
}

}  // namespace

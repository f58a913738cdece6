// The shipped game's feedback, played in-process: a coin taken sparkles and
// flies to the HUD's counter, which ticks as it arrives; a limb lost bursts
// and shakes the camera, a failure shakes it harder, and reduced motion keeps
// it still; the runner's shots go to a boss in view before the side targets.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "framework/core/events.h"
#include "framework/storage/app_data_folder.h"
#include "framework/variables/typed_variables.h"
#include "game/combat/target_shooter.h"
#include "game/damage/damageable.h"
#include "game/levels/level_spawner.h"
#include "game/obstacles/obstacles.h"
#include "game/obstacles/pickups.h"
#include "game/registration/game_types.h"
#include "platform/assets/content_loader.h"
#include "platform/core/console.h"
#include "platform/engine/engine.h"
#include "platform/io/data_folder.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/ui/pointer_driver.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event_system.h"
#include "tests/content/shipped_content_fixture.h"

namespace {

using MIRN::Systems::Core::Events::SimpleEvent;
using MIRN::Systems::Core::ReactiveVariables::BoolVariable;
using MIRN::Systems::Core::ReactiveVariables::IntVariable;
using mirn_project_base::mirn_game::Scripts::Combat::TargetShooter;
using mirn_project_base::mirn_game::Scripts::Damage::Damageable;
using mirn_project_base::mirn_game::Scripts::Obstacles::CoinPickup;
using mirn_project_base::mirn_game::Scripts::Obstacles::DismemberBone;

class ShippedFeedback : public testing_support::ShippedContentTest {
 protected:
  // Plays the level of that index (0 is the first), standing at its start.
  void PlayLevel(int index) {
    assets.Find<IntVariable>("LevelIndex")->SetValue(index);
    engine.Tick(5);
  }
  engine::Entity* Level() {
    return assets.Find<MIRN::Systems::Handlers::LevelSpawner>("LevelSpawner")->currentLevel();
  }
  engine::Entity* Part(const char* name) {
    for (auto* bone : Level()->GetComponentsInChildren<DismemberBone>())
      if (bone->entity().name() == name) return &bone->entity();
    return nullptr;
  }
  // An entity by its path from a root ("Canvas/Gameplay/...").
  engine::Entity* At(std::string_view path) {
    const size_t slash = path.find('/');
    engine::Entity* root = engine.scene().FindEntity(path.substr(0, slash), true);
    if (!root || slash == std::string_view::npos) return root;
    engine::Transform* t = root->transform().Find(path.substr(slash + 1));
    return t ? &t->entity() : nullptr;
  }
  int ActiveIn(const char* holder) {
    engine::Entity* h = At(holder);
    int n = 0;
    if (h)
      for (engine::Transform* c : h->transform().children()) n += c->entity().activeSelf();
    return n;
  }
  std::string CounterText() {
    engine::Entity* counter = At("Canvas/Gameplay/Content/CoinsBar/Coins");
    return counter ? counter->GetComponent<engine::ui::Text>()->text() : "(no counter)";
  }
  engine::Vec3 CameraAt() { return engine::Camera::Main(engine.scene())->transform().position(); }
  // How far the camera strays from where it stood over the next frames.
  float CameraStray(int frames) {
    const engine::Vec3 rest = CameraAt();
    float most = 0;
    for (int f = 0; f < frames; ++f) {
      engine.Tick();
      most = std::max(most, (CameraAt() - rest).SqrLength());
    }
    return std::sqrt(most);
  }
};

TEST_F(ShippedFeedback, ACoinTakenSparklesAndFliesToTheCounterWhichTicksAsItArrives) {
  PlayLevel(8);  // the first level with coins on the track
  CoinPickup* nearest = nullptr;
  for (auto* coin : Level()->GetComponentsInChildren<CoinPickup>())
    if (!nearest || coin->transform().position().z < nearest->transform().position().z)
      nearest = coin;
  ASSERT_NE(nearest, nullptr);
  const int before = assets.Find<IntVariable>("Coins")->Value();
  EXPECT_EQ(CounterText(), "Coins: " + std::to_string(before));
  nearest->OnTriggerEnter(*Part("ArmL")->GetComponent<engine::Collider>());
  engine.Tick();
  EXPECT_EQ(assets.Find<IntVariable>("Coins")->Value(), before + 1);
  EXPECT_EQ(ActiveIn("CoinSparkles"), 1) << "a sparkle where the coin was";
  EXPECT_EQ(ActiveIn("Canvas/Gameplay/Content/CoinFlight"), 1) << "a coin on its way";
  EXPECT_EQ(CounterText(), "Coins: " + std::to_string(before)) << "not counted until it arrives";
  engine.Tick(60);
  EXPECT_EQ(ActiveIn("Canvas/Gameplay/Content/CoinFlight"), 0);
  EXPECT_EQ(CounterText(), "Coins: " + std::to_string(before + 1));
}

TEST_F(ShippedFeedback, ALimbLostBurstsAndShakesTheCameraAFailureShakesItHarder) {
  engine.Tick(10);
  EXPECT_LT(CameraStray(10), 1e-4f) << "a still camera while nothing happens";
  Part("ArmL")->GetComponent<DismemberBone>()->Dismember();
  EXPECT_EQ(ActiveIn("LimbBursts"), 1) << "a burst where the arm came off";
  const float limb = CameraStray(10);
  EXPECT_GT(limb, 0.02f);
  engine.Tick(30);
  EXPECT_LT(CameraStray(10), 1e-4f) << "the shake is over";

  assets.Find<SimpleEvent>("LevelFailedEvent")->Invoke();
  EXPECT_GT(CameraStray(10), limb) << "a failure shakes harder than a limb";
}

TEST_F(ShippedFeedback, UnderReducedMotionNeitherALimbNorAFailureShakesTheCamera) {
  assets.Find<BoolVariable>("ReducedMotion")->SetValue(true);
  engine.Tick(10);
  Part("ArmR")->GetComponent<DismemberBone>()->Dismember();
  EXPECT_EQ(ActiveIn("LimbBursts"), 1) << "the burst stays: it is where the arm went";
  EXPECT_LT(CameraStray(20), 1e-4f);
  assets.Find<SimpleEvent>("LevelFailedEvent")->Invoke();
  EXPECT_LT(CameraStray(20), 1e-4f);
}

// The boss stands at the far end, in view from the start, behind targets
// nearer by.
TEST_F(ShippedFeedback, TheRunnerShootsABossInViewBeforeTheSideTargets) {
  PlayLevel(3);  // the first level with a boss
  Damageable* boss = nullptr;
  for (auto* d : Level()->GetComponentsInChildren<Damageable>(true))
    if (d->entity().name() == "Boss") boss = d;
  ASSERT_NE(boss, nullptr);
  TargetShooter* shooter = Level()->GetComponentInChildren<TargetShooter>();
  ASSERT_NE(shooter, nullptr);
  engine.Tick(5);
  EXPECT_EQ(shooter->FindTarget(), boss);
  boss->TakeDamage(boss->Health());
  Damageable* next = shooter->FindTarget();
  EXPECT_NE(next, nullptr) << "the side targets once the boss is dead";
  EXPECT_NE(next, boss);
}

}  // namespace

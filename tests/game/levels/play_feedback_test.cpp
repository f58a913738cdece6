/*
 * Checks the feedback a player gets during a level: the camera shake on an event, and the gained
 * coins that fly to the HUD counter. One JSON scene is loaded for each fixture test, then events
 * are raised, coins taken and frames run, with the camera offset, the shown total and the flying
 * images read in between. The real total changes at once while the shown one lags by what is still
 * in flight. Reduced motion turns both effects off.
 */
#include "game/levels/play_feedback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/ui/motion_settings.h"
#include "game/damage/damage_types.h"
#include "game/damage/damageable.h"
#include "game/levels/levels_types.h"
#include "game/obstacles/obstacle_types.h"
#include "game/obstacles/pickups.h"
#include "platform/assets/content_loader.h"
#include "platform/physics/collider.h"
#include "platform/render/virtual_camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "tests/fixtures/core_fixture.h"

namespace mirn_project_base::mirn_game::Scripts::Levels {
namespace {

using engine::Vec3;
using MIRN::Systems::Core::Events::SimpleEvent;
using MIRN::Systems::Core::ReactiveVariables::IntVariable;

// A camera at the origin looking along +z, a level ahead of it with a coin
// and a target worth 5 coins, and a HUD whose counter sits top left.
constexpr const char* kContent = R"({
  "assets": [
    {"type": "SimpleEvent", "name": "LevelStarted"},
    {"type": "SimpleEvent", "name": "LimbLost"},
    {"type": "SimpleEvent", "name": "Failed"},
    {"type": "IntVariable", "name": "Coins"},
    {"type": "IntVariable", "name": "ShownCoins"},
    {"type": "TransformReference", "name": "CurrentLevel"}
  ],
  "scene": [
    {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "View", "components": [
      {"type": "VirtualCamera", "followOffset": {"x": 0, "y": 7.5, "z": -11}},
      {"type": "CameraShake", "_kicks": [
        {"event": "LimbLost", "strength": 0.2, "seconds": 0.3},
        {"event": "Failed", "strength": 0.5, "seconds": 0.5}]}]},
    {"name": "Level", "children": [
      {"name": "Coin", "transform": {"localPosition": {"x": 1, "y": 0, "z": 10}}, "components": [
        {"type": "BoxCollider", "isTrigger": true}, {"type": "CoinPickup", "_coins": "Coins", "_value": 3}]},
      {"name": "Target", "transform": {"localPosition": {"x": -1, "y": 0, "z": 20}}, "components": [
        {"type": "Damageable", "_health": 1},
        {"type": "DamageableDieResource", "_reward": 5, "_resource": "Coins"}]}]},
    {"name": "Canvas", "transformType": "RectTransform", "components": [{"type": "Canvas"}],
     "children": [
      {"name": "Counter", "transformType": "RectTransform",
       "transform": {"sizeDelta": {"x": 200, "y": 100}, "anchorMin": {"x": 0, "y": 1},
                     "anchorMax": {"x": 0, "y": 1}, "anchoredPosition": {"x": 150, "y": -100}}},
      {"name": "Flight", "transformType": "RectTransform",
       "transform": {"anchorMin": {"x": 0, "y": 0}, "anchorMax": {"x": 1, "y": 1}},
       "components": [{"type": "UI_CoinFlight", "_levelStarted_Event": "LevelStarted",
         "_currentLevel": "CurrentLevel", "_coins": "Coins", "_shownCoins": "ShownCoins",
         "_counter": "Canvas/Counter", "_coinPrefab": "Canvas/Flight/Coin",
         "_seconds": 0.5, "_stagger": 0.1, "_mostCoinsShown": 2}],
       "children": [{"name": "Coin", "active": false, "transformType": "RectTransform",
                     "transform": {"sizeDelta": {"x": 40, "y": 40}}}]}]}
  ]
})";

// Holds the scene and direct pointers to the parts under test. The pointers belong to the scene
// and the asset database, so they last only as long as the test's fixture.
class PlayFeedbackTest : public testing_support::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    auto& registry = engine::TypeRegistry::Global();
    RegisterLevelTypes(registry);
    Obstacles::RegisterObstacleTypes(registry);
    Damage::RegisterDamageTypes(registry);
    loader.Load({{"feedback.json", kContent}});
    engine::ContentReport report;
    loader.Validate(report);
    // Fails on every report entry, warnings too, so a mistake in the JSON shows up here rather
    // than as a puzzling failure later.
    for (auto& e : report.entries()) ADD_FAILURE() << e.where << ": " << e.message;
    // The assets are enabled before the scene is made, so the events and variables are ready when
    // components that use them come to life.
    assets.EnableAll();
    loader.InstantiateScene(engine.scene());
    coins = assets.Find<IntVariable>("Coins");
    shown = assets.Find<IntVariable>("ShownCoins");
    camera = engine.scene().FindEntity("View", true)->GetComponent<engine::VirtualCamera>();
    shake = camera->GetComponent<CameraShake>();
    flight = engine.scene().FindFirstActive<UI_CoinFlight>();
    // UI_CoinFlight is wired to both this reference and the start event, so the reference is
    // filled before the event is raised.
    assets.Find<MIRN::Systems::References::TransformReference>("CurrentLevel")->thisReference =
        &engine.scene().FindEntity("Level", true)->transform();
    Raise("LevelStarted");
    Frames(1);
  }
  void TearDown() override { assets.DisableAll(); }
  void Raise(const char* event) { assets.Find<SimpleEvent>(event)->Invoke(); }
  // How far the camera's offset is from where it rests.
  float Moved() const {
    // The resting offset repeats the followOffset in the JSON; change one and the other must
    // follow.
    const Vec3 d = camera->followOffset - Vec3{0, 7.5f, -11};
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  }
  void TakeCoin() {
    // Plays the part of a body touching the coin. The trigger callback is called directly with a
    // collider tagged "Player", so no physics step or real overlap is needed.
    engine::Entity* part = engine.scene().CreateEntity("Arm");
    part->SetTag("Player");
    auto* collider = part->AddComponent<engine::BoxCollider>();
    engine.scene()
        .FindEntity("Coin", true)
        ->GetComponent<Obstacles::CoinPickup>()
        ->OnTriggerEnter(*collider);
  }
  // The flying coins' places on the screen.
  std::vector<engine::Vec2> Flying() {
    std::vector<engine::Vec2> at;
    // The coin image used as the prefab is itself a child but inactive, so the check on activeSelf
    // leaves it out along with images that have landed.
    for (engine::Transform* c : flight->transform().children())
      if (c->entity().activeSelf()) at.push_back({c->position().x, c->position().y});
    return at;
  }
  engine::Vec2 CounterCentre() {
    auto* rect = engine::ui::GetRectTransform(*engine.scene().FindEntity("Counter", true));
    return engine::ui::Canvas::RootOf(rect->entity())->GetScreenRect(*rect).center();
  }

  engine::ContentLoader loader{assets};
  IntVariable* coins = nullptr;
  IntVariable* shown = nullptr;
  engine::VirtualCamera* camera = nullptr;
  CameraShake* shake = nullptr;
  UI_CoinFlight* flight = nullptr;
};

// 60 frames a second of real time: 0.3 s is 18 frames.
TEST_F(PlayFeedbackTest, AKickShakesTheCameraAboutWhereItWasAndPutsItBack) {
  Raise("LimbLost");
  float most = 0;
  int moving = 0;
  // 17 frames are 0.283 s, so every sample falls inside the 0.3 s kick. The two frames after the
  // loop bring it to 0.317 s, just past the end.
  for (int f = 0; f < 17; ++f) {
    Frames(1);
    most = std::max(most, Moved());
    moving += Moved() > 1e-4f;
  }
  EXPECT_GT(moving, 12) << "it trembles while it lasts";
  EXPECT_LE(most, 0.2f) << "within its strength";
  EXPECT_GT(most, 0.05f);
  Frames(2);
  EXPECT_FALSE(shake->shaking());
  EXPECT_EQ(Moved(), 0.0f) << "back exactly where it was";

  // A weaker kick leaves a stronger one running its course; a stronger one
  // takes over from a weaker.
  Raise("Failed");
  // The limb's kick comes 3 frames into the failure's. Had it taken over, the shake would end
  // after 3 + 18 = 21 frames; at 23 it still runs, and at 33 frames (0.55 s) the failure's own 0.5
  // s are over.
  Frames(3);
  Raise("LimbLost");
  Frames(20);  // 0.38 s of the failure's 0.5
  EXPECT_TRUE(shake->shaking());
  Frames(10);
  EXPECT_FALSE(shake->shaking());
  EXPECT_EQ(Moved(), 0.0f);

  // Disabled midway, the offset goes back at once.
  Raise("Failed");
  Frames(4);
  // No frame runs between this and the check, so disabling must itself restore the offset.
  shake->SetEnabled(false);
  EXPECT_EQ(Moved(), 0.0f);
  shake->SetEnabled(true);
}

TEST_F(PlayFeedbackTest, UnderReducedMotionTheCameraStaysStill) {
  MIRN::Systems::UI::MotionSettings motion;
  // The scene is handed a pointer to a local object, so the service has to be cleared before the
  // test returns, or the scene would be left with a dangling pointer.
  engine.scene().SetService(&motion);
  motion.SetReduced(true);
  Raise("Failed");
  for (int f = 0; f < 10; ++f) {
    Frames(1);
    EXPECT_EQ(Moved(), 0.0f);
  }
  // Turned on in the middle of a shake, it stops it.
  motion.SetReduced(false);
  Raise("Failed");
  Frames(3);
  EXPECT_GT(Moved(), 0.0f);
  // The setting is changed with a shake under way and given one frame, so it has to be read while
  // shaking, not only when a kick starts.
  motion.SetReduced(true);
  Frames(1);
  EXPECT_EQ(Moved(), 0.0f);
  engine.scene().SetService<MIRN::Systems::UI::MotionSettings>(nullptr);
}

TEST(CameraShakeOffset, StartsAndEndsWhereTheCameraWasAndStaysWithinItsStrength) {
  // The times are the start, the exact end, a moment past the end and one before the start; the
  // offset must vanish at all four.
  for (float t : {0.0f, 0.3f, 0.5f, -0.1f}) {
    const Vec3 o = CameraShake::Offset(0.4f, 0.3f, t);
    EXPECT_NEAR(o.x * o.x + o.y * o.y + o.z * o.z, 0.0f, 1e-10f) << t;
  }
  for (float t = 0.001f; t < 0.3f; t += 0.001f) {
    const Vec3 o = CameraShake::Offset(0.4f, 0.3f, t);
    // Squared lengths are compared, which holds for the lengths too as neither is negative.
    EXPECT_LE(o.x * o.x + o.y * o.y + o.z * o.z, 0.4f * 0.4f) << t;
  }
}

// A coin of 3 flies as two (the most shown), carrying 2 and 1; the counter
// shows the coins as they arrive, one coin's share at a time.
TEST_F(PlayFeedbackTest, CoinsGainedFlyToTheCounterWhichCountsThemAsTheyArrive) {
  TakeCoin();
  EXPECT_EQ(coins->Value(), 3);
  Frames(1);
  EXPECT_EQ(shown->Value(), 0) << "nothing counted before a coin arrives";
  std::vector<engine::Vec2> at = Flying();
  ASSERT_EQ(at.size(), 2u);
  const engine::Vec2 counter = CounterCentre();
  auto away = [&counter](engine::Vec2 p) {
    return std::fabs(p.x - counter.x) + std::fabs(p.y - counter.y);
  };
  // The second coin sets off 0.1 s after the first, so one frame in it still waits at its starting
  // place and gives the distance of the whole flight.
  const float start = away(at[1]);
  EXPECT_GT(start, 500) << "they start where the coin was on the screen";
  // With the frame already run this makes 30 frames, or 0.5 s, when the first coin lands with its
  // share of 2. The second lands at 0.6 s, which is frame 36, six frames on.
  Frames(29);  // 0.5 s: the first has arrived, the second (0.1 s later) not
  EXPECT_EQ(shown->Value(), 2);
  EXPECT_EQ(flight->inFlight(), 1);
  at = Flying();
  ASSERT_EQ(at.size(), 1u);
  EXPECT_LT(away(at[0]), 0.5f * start) << "well on its way";
  Frames(6);
  EXPECT_EQ(shown->Value(), 3);
  EXPECT_TRUE(Flying().empty());

  // A target's reward flies the same way, from the target.
  engine.scene().FindEntity("Target", true)->GetComponent<Damage::Damageable>()->TakeDamage(1);
  Frames(1);
  EXPECT_EQ(coins->Value(), 8);
  EXPECT_EQ(shown->Value(), 3);
  // This counts the coins' worth, not the images: 5 are on their way although at most two images
  // are shown.
  EXPECT_EQ(flight->inFlight(), 5);
  // Spending while coins fly shows at once.
  coins->SetValue(6);
  Frames(1);
  EXPECT_EQ(shown->Value(), 1);
  // A new level lands what still flies.
  Raise("LevelStarted");
  Frames(1);
  EXPECT_EQ(shown->Value(), 6);
  EXPECT_TRUE(Flying().empty());
  EXPECT_EQ(flight->inFlight(), 0);
}

TEST_F(PlayFeedbackTest, CoinsCountAtOnceUnderReducedMotionOrWhenGainedOffScreen) {
  // The camera looks along +z from the origin, so a point at z = -5 has no place on the screen to
  // fly from and its coins count at once.
  flight->Gain({0, 0, -5}, 4);  // behind the camera
  coins->SetValue(4);
  Frames(1);
  EXPECT_EQ(shown->Value(), 4);
  EXPECT_TRUE(Flying().empty());

  MIRN::Systems::UI::MotionSettings motion;
  engine.scene().SetService(&motion);
  motion.SetReduced(true);
  TakeCoin();
  Frames(1);
  // The 4 from before plus the coin's 3, with no flight in between.
  EXPECT_EQ(shown->Value(), 7);
  EXPECT_TRUE(Flying().empty());
  engine.scene().SetService<MIRN::Systems::UI::MotionSettings>(nullptr);
}

}  // namespace
}  // namespace mirn_project_base::mirn_game::Scripts::Levels

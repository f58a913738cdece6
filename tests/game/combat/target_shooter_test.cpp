/*
 * Plays the shooter through its real inputs: content is loaded from JSON, templates are copied
 * into a live scene, and the pointer events of the CustomInput asset start and stop the fire.
 * Frames are then stepped by hand, and the outcome is read from the hits counted, the targets'
 * health and the bullets still active under the pool's holder. Timings rest on 60 frames a second,
 * so a bullet at speed 60 covers one unit a frame and a target 15 units off is hit about 15 frames
 * after the shot.
 */
#include "game/combat/target_shooter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/combat/combat_types.h"
#include "game/combat/projectile.h"
#include "game/combat/target_priority.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/content_loader.h"
#include "platform/assets/entity_template.h"
#include "platform/core/console.h"
#include "platform/engine/engine.h"

namespace mirn_project_base::mirn_game::Scripts::Combat {
namespace {

// A camera at the origin looking along +z, a runner beside it and targets
// placed in front of it (in view) or behind it (out of view).
constexpr const char* kContent = R"({
  "assets": [
    {"type": "SimpleEvent", "name": "Awake"},
    {"type": "CustomInput", "name": "Input", "_awake": "Awake"},
    {"type": "SimpleEvent", "name": "LevelComplete"},
    {"type": "SimpleEvent", "name": "LevelFailed"},
    {"type": "SimpleEvent", "name": "Save"},
    {"type": "IntVariable", "name": "Coins"},
    {"type": "IntUpgradeSystem", "name": "Power", "_currencyVariable": "Coins", "_onSave": "Save",
     "_upgradeValues": [{"value": 1, "price": 0}, {"value": 5, "price": 10}]},
    {"type": "FloatUpgradeSystem", "name": "Rate", "_currencyVariable": "Coins", "_onSave": "Save",
     "_upgradeValues": [{"value": 4, "price": 0}, {"value": 12, "price": 10}]},
    {"type": "TransformPool", "name": "Bullets", "prefab": "Bullet", "extendAmount": 4}
  ],
  "templates": [
    {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "Bullet", "components": [{"type": "Projectile"}]},
    {"name": "Runner", "components": [
      {"type": "TargetShooter", "_customInput": "Input", "_levelCompleteEvent": "LevelComplete",
       "_levelFailedEvent": "LevelFailed", "_projectilePool": "Bullets", "_muzzle": "Runner/Muzzle",
       "_damage": 2, "_fireRate": 4, "_projectileSpeed": 60}],
     "children": [{"name": "Muzzle", "transform": {"localPosition": {"x": 0, "y": 1, "z": 0.5}}}]},
    {"name": "UpgradedRunner", "components": [
      {"type": "TargetShooter", "_customInput": "Input", "_levelCompleteEvent": "LevelComplete",
       "_levelFailedEvent": "LevelFailed", "_projectilePool": "Bullets",
       "_damage": 2, "_damageUpgrade": "Power", "_fireRate": 4, "_fireRateUpgrade": "Rate",
       "_projectileSpeed": 60}]},
    {"name": "Target", "components": [
      {"type": "BoxCollider"}, {"type": "VisibilityCheck"}, {"type": "Damageable", "_health": 100}]},
    {"name": "Boss", "components": [
      {"type": "BoxCollider"}, {"type": "VisibilityCheck"}, {"type": "Damageable", "_health": 4},
      {"type": "TargetPriority", "_priority": 5}]}
  ]
})";

// Member order matters: the assets refer to the engine and the loader to the assets, and
// destruction runs in reverse, so each goes before what it refers to.
class ShooterTest : public ::testing::Test {
 protected:
  // The types are registered before loading because the content names them. Each validation
  // problem becomes a test failure with its place, so a slip in kContent shows up as such and not
  // as a puzzling miss later on.
  void SetUp() override {
    RegisterCombatTypes(engine::TypeRegistry::Global());
    loader.Load({{"shooter.json", kContent}});
    engine::ContentReport report;
    loader.Validate(report);
    for (auto& e : report.entries()) ADD_FAILURE() << e.where << ": " << e.message;
    assets.EnableAll();
    hub = assets.Find<CustomInput>("Input");
    Spawn("Camera", {0, 0, 0});
  }
  // Runs before the members are destroyed, so the assets are disabled while engine and loader
  // still exist.
  void TearDown() override { assets.DisableAll(); }

  // The name must be a template in kContent, as the lookup is dereferenced unchecked. The position
  // is set after the copy is made.
  engine::Entity* Spawn(std::string_view name, const engine::Vec3& at) {
    engine::Entity* e =
        engine.scene().Instantiate(*assets.Find<engine::EntityTemplate>(name)->root());
    e->transform().SetPosition(at);
    return e;
  }
  // A target that counts the hits it takes.
  Damageable* Target(const engine::Vec3& at) {
    // All targets made here share the one counter. Bosses come straight from Spawn, so hits on
    // them are not counted.
    auto* target = Spawn("Target", at)->GetComponent<Damageable>();
    target->onHit.Add({nullptr, this, [this](int) { ++hits; }});
    return target;
  }
  TargetShooter* Runner(std::string_view name = "Runner") {
    return Spawn(name, {0, 0, 0})->GetComponent<TargetShooter>();
  }
  void Press() { hub->onPointerDown.Fire(); }
  void Release() { hub->onPointerUp.Fire(); }
  // Counts the active children of the entity named like the pool; inactive ones are not in flight.
  // Without such an entity the count is 0.
  int BulletsOut() {
    engine::Entity* holder = engine.scene().FindEntity("Bullets", true);
    int out = 0;
    if (holder)
      for (engine::Transform* b : holder->transform().children())
        out += b->entity().activeSelf() ? 1 : 0;
    return out;
  }

  engine::ScopedConsoleCapture console;
  engine::Engine engine;
  engine::AssetDatabase assets{&engine};
  engine::ContentLoader loader{assets};
  CustomInput* hub = nullptr;
  int hits = 0;
};

// Four shots a second: the press fires at once, then every 15 frames.
TEST_F(ShooterTest, FiresAtATargetInViewWhilePressedAndStopsOnRelease) {
  // At the muzzle's height of 1 and straight ahead, so the shots fly level along z.
  Damageable* target = Target({0, 1, 15});
  TargetShooter* shooter = Runner();
  engine.Tick();
  EXPECT_FALSE(shooter->shooting());
  EXPECT_EQ(BulletsOut(), 0) << "nothing before the press";

  Press();
  EXPECT_TRUE(shooter->shooting());
  EXPECT_EQ(BulletsOut(), 1) << "the first shot goes with the press";
  // Stops one frame short of 60, when a fifth shot would be due.
  engine.Tick(59);  // shots at frames 0, 15, 30 and 45 of the press
  Release();
  EXPECT_FALSE(shooter->shooting());
  // The last shot, fired at frame 45, needs only about 15 frames to land, so 60 are ample for it
  // to arrive and go back to the pool.
  engine.Tick(60);
  EXPECT_EQ(hits, 4);
  EXPECT_EQ(target->Health(), 100 - 4 * 2);
  EXPECT_EQ(BulletsOut(), 0) << "every bullet back in its pool";
  engine.Tick(60);
  EXPECT_EQ(hits, 4) << "nothing after the release";
}

TEST_F(ShooterTest, AimsAtTheNearestLiveTargetInView) {
  Damageable* dead = Target({0, 1, 8});
  dead->TakeDamage(100);
  Target({0, 1, -5});                     // behind the camera: out of view
  Damageable* near = Target({2, 1, 30});  // in view, alive
  Damageable* far = Target({-2, 1, 40});  // in view, alive, farther
  TargetShooter* shooter = Runner();
  engine.Tick();
  EXPECT_EQ(shooter->FindTarget(), near);
  hits = 0;
  Press();
  // Shots at frames 0, 15 and 30 make three, the next being due at 45; at 2 damage each the near
  // target ends at 94.
  engine.Tick(40);
  Release();
  engine.Tick(60);
  EXPECT_EQ(near->Health(), 100 - 3 * 2);
  EXPECT_EQ(far->Health(), 100);
  EXPECT_EQ(dead->Health(), 0) << "the dead are left alone";

  // Candidates are taken away one by one: an inactive target no longer counts, then a dead one,
  // until none is left and the result is null.
  near->entity().SetActive(false);
  EXPECT_EQ(shooter->FindTarget(), far);
  far->TakeDamage(100);
  EXPECT_EQ(shooter->FindTarget(), nullptr);
}

// A boss far off draws the shots from the targets nearer by while it lives
// and is in view; the nearest of the same priority goes first.
TEST_F(ShooterTest, AimsAtATargetOfHigherPriorityBeforeNearerOnes) {
  Damageable* near = Target({1, 1, 10});
  // Six times as far off as the plain target, so only its priority of 5 can put it first.
  auto* boss = Spawn("Boss", {0, 1, 60})->GetComponent<Damageable>();
  auto* hidden = Spawn("Boss", {0, 1, -20})->GetComponent<Damageable>();  // out of view
  TargetShooter* shooter = Runner();
  engine.Tick();
  EXPECT_EQ(shooter->FindTarget(), boss);

  auto* nearerBoss = Spawn("Boss", {0, 1, 40})->GetComponent<Damageable>();
  engine.Tick();
  EXPECT_EQ(shooter->FindTarget(), nearerBoss) << "of equal priority, the nearer";
  // Out of the way, so that the shots below go to the farther boss.
  nearerBoss->entity().SetActive(false);

  Press();
  // The shots leave at frames 0 and 15, before a third is due at 30. They need about 60 frames to
  // cover the distance, hence the long wait after the release.
  engine.Tick(20);  // two shots of 2, for the boss's 4 health
  Release();
  engine.Tick(90);
  EXPECT_TRUE(boss->IsDead());
  EXPECT_EQ(near->Health(), 100) << "no shot went to the side while the boss lived";
  EXPECT_EQ(hidden->Health(), 4);
  EXPECT_EQ(shooter->FindTarget(), near) << "the boss dead, the rest in turn";

  // A disabled priority counts as none.
  hidden->transform().SetPosition({0, 1, 80});
  // Now in view at 80 units, this boss would beat the target at about 10 if its priority still
  // counted.
  hidden->GetComponent<TargetPriority>()->SetEnabled(false);
  engine.Tick();
  EXPECT_EQ(shooter->FindTarget(), near);
}

// One second of holding: authored values, or the tracks' current levels.
TEST_F(ShooterTest, DamageAndFireRateComeFromTheUpgradeTracksWhenGiven) {
  struct Case {
    const char* runner;
    int level;
    int damage;
    float rate;
    int shots;
  };
  // The plain runner names no tracks, so level 1 leaves it at its authored 2 and 4. The upgraded
  // one has the same authored values but must report the tracks' 1 and 4, then 5 and 12.
  for (const Case& c : {Case{"Runner", 1, 2, 4, 4}, Case{"UpgradedRunner", 0, 1, 4, 4},
                        Case{"UpgradedRunner", 1, 5, 12, 12}}) {
    SCOPED_TRACE(std::string(c.runner) + " at level " + std::to_string(c.level));
    assets.Find<IntUpgradeSystem>("Power")->SetCurrentLevelIndex(c.level);
    assets.Find<FloatUpgradeSystem>("Rate")->SetCurrentLevelIndex(c.level);
    Damageable* target = Target({0, 1, 20});
    TargetShooter* shooter = Runner(c.runner);
    EXPECT_EQ(shooter->Damage(), c.damage);
    EXPECT_EQ(shooter->FireRate(), c.rate);
    hits = 0;
    Press();
    // At 12 a second a shot leaves every 5 frames, at 0, 5 and so on to 55, which makes 12. They
    // cost 60 of the target's 100 health, so it outlives the round and every shot can count.
    engine.Tick(59);
    Release();
    engine.Tick(60);
    EXPECT_EQ(hits, c.shots);
    EXPECT_EQ(target->Health(), 100 - c.shots * c.damage);
    // Both go at once, or the next round would have a second target to aim at and a second shooter
    // answering the press.
    engine.scene().DestroyImmediate(&target->entity());
    engine.scene().DestroyImmediate(&shooter->entity());
  }
}

TEST_F(ShooterTest, TappingFiresNoFasterThanTheRate) {
  Target({0, 1, 15});
  Runner();
  // Pressed on even frames and released on odd ones: 30 presses in a second. If each press fired
  // at once there would be 30 hits, but the interval of 15 frames carries over from one press to
  // the next and leaves four.
  for (int frame = 0; frame < 60; ++frame) {
    if (frame % 2 == 0)
      Press();
    else
      Release();
    engine.Tick();
  }
  Release();
  engine.Tick(60);
  EXPECT_EQ(hits, 4);
}

TEST_F(ShooterTest, TheEndOfTheLevelStopsItAndAPressAfterwardsDoesNotStartIt) {
  // Each ending gets a fresh runner, since the one before has been stopped for good. No target is
  // placed: shooting() follows the press, not whether there is something to hit.
  for (const char* end : {"LevelComplete", "LevelFailed"}) {
    SCOPED_TRACE(end);
    TargetShooter* shooter = Runner();
    Press();
    EXPECT_TRUE(shooter->shooting());
    assets.Find<SimpleEvent>(end)->Invoke();
    EXPECT_FALSE(shooter->shooting());
    Release();
    Press();
    EXPECT_FALSE(shooter->shooting());
    Release();
    engine.scene().DestroyImmediate(&shooter->entity());
  }
}

// A boss shot at as the level ends dies to none of the shots still on their
// way: no reward, no completion behind the failed screen.
TEST_F(ShooterTest, TheEndOfTheLevelCallsItsShotsInFlightBack) {
  Target({0, 1, 25});
  TargetShooter* shooter = Runner();
  // One shot every 2 frames, so 5 frames send off three, while the target is some 25 frames away
  // and none has landed.
  shooter->_fireRate = 30;
  Press();
  engine.Tick(5);
  // Asserted, because with no bullet out the checks below would pass without proving anything.
  ASSERT_GE(BulletsOut(), 3) << "several on their way";
  hits = 0;
  assets.Find<SimpleEvent>("LevelFailed")->Invoke();
  // Checked before any further frame, so the recall has to happen within the event's own call.
  EXPECT_EQ(BulletsOut(), 0) << "back in the pool at once";
  engine.Tick(60);
  EXPECT_EQ(hits, 0) << "none lands after the result";
}

// Shots already in flight when the target dies hit nothing: its death
// reactions (the reward) do not run again.
TEST_F(ShooterTest, ShotsInFlightLeaveADeadTargetAloneAndComeBackWhenItGoes) {
  Damageable* target = Target({0, 1, 15});
  // Leaves 4 health, which two shots of 2 use up.
  target->TakeDamage(96);
  int deaths = 0;
  target->onDeath.Add({nullptr, &deaths, [&deaths] { ++deaths; }});
  TargetShooter* shooter = Runner();
  shooter->_fireRate = 30;
  // Cleared after the damage dealt by hand, so only bullets count from here.
  hits = 0;
  Press();
  // Shots at frames 0, 2, 4, 6 and 8 are all out before the first can arrive at about frame 15;
  // the second hit kills, and those behind it must do nothing.
  engine.Tick(10);
  EXPECT_GE(BulletsOut(), 5) << "several on their way";
  engine.Tick(30);
  EXPECT_EQ(hits, 2);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(BulletsOut(), 0);

  // The pointer was never released, so the shooter takes up this new target without another press.
  Damageable* next = Target({0, 1, 25});
  engine.Tick(5);
  EXPECT_GE(BulletsOut(), 1);
  engine.scene().DestroyImmediate(&next->entity());
  // One frame is given for the bullets to return once their target is gone.
  engine.Tick();
  EXPECT_EQ(BulletsOut(), 0) << "a target gone in flight sends its shots home";
}

}  // namespace
}  // namespace mirn_project_base::mirn_game::Scripts::Combat

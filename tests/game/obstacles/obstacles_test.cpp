#include "game/obstacles/obstacles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/damage/damageable.h"
#include "game/obstacles/finish_gate.h"
#include "game/obstacles/obstacle_types.h"
#include "game/obstacles/pickups.h"
#include "platform/assets/content_loader.h"
#include "platform/assets/entity_template.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "tests/fixtures/core_fixture.h"
#include "tests/support/event_log.h"

namespace mirn_project_base::mirn_game::Scripts::Obstacles {
namespace {

using engine::Vec3;
using Log = std::vector<std::string>;
using MIRN::Systems::References::TransformReference;

// A level root with a character on it: a kinematic torso held 2 units up
// and, below it, body parts with their own dynamic bodies, each held to the
// torso by a joint and kept in pose by bone physics. A part's box reaches
// 0.1 into the slab whose top is at y = 0, so it touches in the first step.
class ObstacleTest : public testing_support::CoreFixture {
 protected:
  void SetUp() override {
    RegisterObstacleTypes(engine::TypeRegistry::Global());
    failed = assets.Create<SimpleEvent>("LevelFailed");
    complete = assets.Create<SimpleEvent>("LevelComplete");
    currentLevel = assets.Create<TransformReference>("CurrentLevel");
    failed->Subscribe(log.Note("failed"));
    complete->Subscribe(log.Note("complete"));
    NewLevel();
  }
  // A fresh level root with the torso on it; the old one, if any, is gone.
  void NewLevel() {
    if (level) engine.scene().DestroyImmediate(level);
    log.clear();
    level = engine.scene().CreateEntity("Level");
    currentLevel->thisReference = &level->transform();
    torso = Inactive("Torso", &level->transform(), {0, 2, 0});
    torso->AddComponent<engine::BoxCollider>();
    torso->AddComponent<engine::Rigidbody>()->SetKinematic(true);
    torso->SetActive(true);
  }
  engine::Entity* Inactive(const std::string& name, engine::Transform* parent, Vec3 position) {
    engine::Entity* e = engine.scene().CreateEntity(name, parent);
    e->transform().SetPosition(position);
    e->SetActive(false);
    return e;
  }
  // An obstacle slab, 4 units square, top at y = 0, centred on x.
  template <class Kind>
  Kind* Slab(const std::string& name, float x) {
    engine::Entity* e = Inactive(name, &level->transform(), {x, -0.5f, 0});
    e->AddComponent<engine::BoxCollider>()->SetSize({4, 1, 4});
    Kind* obstacle = e->AddComponent<Kind>();
    if constexpr (std::is_same_v<Kind, LevelFailObstacle>) obstacle->_levelFailEvent = failed;
    e->SetActive(true);
    return obstacle;
  }
  // A body part at x, its box touching the slab below it.
  engine::Entity* Part(const std::string& name, float x, const char* tag, bool dismemberable) {
    engine::Entity* e = Inactive(name, &torso->transform(), {x, 0.4f, 0});
    e->SetTag(tag);
    e->AddComponent<engine::BoxCollider>();
    e->AddComponent<engine::Rigidbody>();
    e->AddComponent<engine::BonePhysics>();
    e->AddComponent<engine::CharacterJoint>()->connectedBody =
        torso->GetComponent<engine::Rigidbody>();
    if (dismemberable) e->AddComponent<DismemberBone>()->_currentLevel = currentLevel;
    e->SetActive(true);
    return e;
  }
  bool Attached(engine::Entity* part) const {
    return part->transform().parent() == &torso->transform();
  }

  SimpleEvent* failed = nullptr;
  SimpleEvent* complete = nullptr;
  TransformReference* currentLevel = nullptr;
  testing_support::EventLog log;
  engine::Entity* level = nullptr;
  engine::Entity* torso = nullptr;
  // What a test looks at from inside a notification.
  engine::Entity* arm = nullptr;
  engine::Ref<engine::BonePhysics> bone;
  engine::Ref<engine::Joint> joint;
};

TEST_F(ObstacleTest, OnlyPartsTaggedPlayerCountAndOnlyFailObstaclesFail) {
  struct Case {
    const char* name;
    bool failObstacle;
    const char* tag;
    bool dismemberable;
    Log expected;
    bool detached;
  } cases[] = {
      {"a tagged part with the bone on a fail obstacle", true, "Player", true, {"failed"}, true},
      {"a tagged part without the bone on a fail obstacle",
       true,
       "Player",
       false,
       {"failed"},
       false},
      {"a tagged part with the bone on a plain obstacle", false, "Player", true, {}, true},
      {"an untagged part with the bone", true, "Untagged", true, {}, false},
      {"a tag in other letters", true, "player", true, {}, false},
  };
  for (const Case& c : cases) {
    NewLevel();
    if (c.failObstacle)
      Slab<LevelFailObstacle>("Spikes", 0);
    else
      Slab<BaseObstacle>("Bump", 0);
    engine::Entity* part = Part("Arm", 0, c.tag, c.dismemberable);
    Frames(3);
    EXPECT_EQ(log.entries, c.expected) << c.name;
    EXPECT_EQ(!Attached(part), c.detached) << c.name;
    if (c.detached) {
      EXPECT_EQ(part->transform().parent(), &level->transform()) << c.name;
    }
  }
}

TEST_F(ObstacleTest, EveryNewContactCountsAgain) {
  struct Case {
    const char* name;
    std::vector<float> slabs, parts;  // x of each
    int fails;
  } cases[] = {
      {"one part on one obstacle", {0}, {0}, 1},
      {"two parts on one obstacle", {0}, {-1, 1}, 2},
      {"one part across two obstacles", {-2, 2}, {0}, 2},
  };
  for (const Case& c : cases) {
    NewLevel();
    for (size_t i = 0; i < c.slabs.size(); ++i)
      Slab<LevelFailObstacle>("Spikes" + std::to_string(i), c.slabs[i]);
    for (size_t i = 0; i < c.parts.size(); ++i)
      Part("Part" + std::to_string(i), c.parts[i], "Player", false);
    Frames(10);
    EXPECT_EQ(log.entries.size(), static_cast<size_t>(c.fails)) << c.name;
  }
}

TEST_F(ObstacleTest, ThePartIsReparentedBeforeTheLevelFailsAndLosesItsBonesAtTheFrameEnd) {
  Slab<LevelFailObstacle>("Spikes", 0);
  arm = Part("Arm", 0, "Player", true);
  bone = arm->GetComponent<engine::BonePhysics>();
  joint = arm->GetComponent<engine::Joint>();
  failed->Subscribe({nullptr, this, [this] {
                       log.entries.push_back(
                           std::string(arm->transform().parent() == &level->transform()
                                           ? "under the level"
                                           : "still on the character") +
                           (bone && joint ? ", bones still there" : ", bones gone"));
                     }});
  Frames(2);  // the first physics step (50 a second) comes in the second frame
  EXPECT_EQ(log.entries, (Log{"failed", "under the level, bones still there"}));
  EXPECT_FALSE(bone) << "removed at the end of the frame";
  EXPECT_FALSE(joint);
  EXPECT_EQ(engine.physics().constraintCount(), 0);

  // Free now: it no longer follows the character.
  torso->transform().SetPosition({0, 5, 10});
  Frames(5);
  EXPECT_LT(arm->transform().position().z, 1);

  // A second dismemberment finds nothing left to remove.
  arm->GetComponent<DismemberBone>()->Dismember();
  EXPECT_EQ(arm->transform().parent(), &level->transform());
}

TEST_F(ObstacleTest, AComingOffRaisesTheDismemberedEventOnceEvenWhenCalledAgain) {
  SimpleEvent* lost = assets.Create<SimpleEvent>("LimbLost");
  lost->Subscribe(log.Note("lost"));
  engine::Entity* leg = Part("Leg", 0, "Player", true);
  leg->GetComponent<DismemberBone>()->_onDismembered = lost;
  auto* dismember = leg->GetComponent<DismemberBone>();
  dismember->Dismember();
  dismember->Dismember();  // the same frame: its bones are on their way out
  Frames(1);
  dismember->Dismember();  // gone
  EXPECT_EQ(log.entries, (Log{"lost"}));
}

// A pool of effects for the parts and coins to put where things happen.
constexpr const char* kEffects = R"({
  "assets": [{"type": "TransformPool", "name": "Puffs", "prefab": "Puff", "extendAmount": 2}],
  "templates": [{"name": "Puff"}]
})";

// Where the pool's handed-out effects are.
std::vector<Vec3> EffectsOut(engine::Scene& scene) {
  std::vector<Vec3> out;
  if (engine::Entity* holder = scene.FindEntity("Puffs", true))
    for (engine::Transform* effect : holder->transform().children())
      if (effect->entity().activeSelf()) out.push_back(effect->position());
  return out;
}

TEST_F(ObstacleTest, APartComingOffPutsOneEffectWhereItWas) {
  engine::ContentLoader loader{assets};
  loader.Load({{"effects.json", kEffects}});
  auto* puffs = assets.Find<MIRN::Systems::Pools::TransformPool>("Puffs");
  engine::Entity* leg = Part("Leg", 1.5f, "Player", true);
  auto* dismember = leg->GetComponent<DismemberBone>();
  dismember->_effectPool = puffs;
  const Vec3 at = leg->transform().position();
  dismember->Dismember();
  dismember->Dismember();  // on its way off already: no second effect
  Frames(1);
  dismember->Dismember();  // off
  const std::vector<Vec3> out = EffectsOut(engine.scene());
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FLOAT_EQ(out[0].x, at.x);
  EXPECT_FLOAT_EQ(out[0].y, at.y);
}

// A coin taken by a part of the player: counted once, its effect put where
// it was, its listeners told of the coins; parts not of the player pass.
TEST_F(ObstacleTest, ACoinIsTakenOnceByThePlayerWithItsEffectAndItsListenersTold) {
  engine::ContentLoader loader{assets};
  loader.Load({{"effects.json", kEffects}});
  auto* coins = assets.Create<MIRN::Systems::Core::ReactiveVariables::IntVariable>("Coins");
  engine::Entity* coin = Inactive("Coin", &level->transform(), {0, 0.6f, 0});
  coin->AddComponent<engine::BoxCollider>()->SetTrigger(true);
  auto* pickup = coin->AddComponent<CoinPickup>();
  pickup->_coins = coins;
  pickup->_value = 3;
  pickup->_effectPool = assets.Find<MIRN::Systems::Pools::TransformPool>("Puffs");
  std::vector<int> told;
  pickup->onPickedUp.Add({nullptr, &told, [&told](int n) { told.push_back(n); }});
  Part("Debris", 0, "Debris", true);  // not the player: passes through
  coin->SetActive(true);
  Frames(2);
  EXPECT_TRUE(coin->activeSelf());
  EXPECT_EQ(coins->Value(), 0);

  Part("Arm", 0, "Player", true);
  Part("Leg", 0, "Player", true);  // two parts at once: still one coin
  Frames(2);

  EXPECT_FALSE(coin->activeSelf());
  EXPECT_EQ(coins->Value(), 3);
  EXPECT_EQ(told, (std::vector<int>{3}));
  const std::vector<Vec3> out = EffectsOut(engine.scene());
  ASSERT_EQ(out.size(), 1u);
  EXPECT_FLOAT_EQ(out[0].y, 0.6f);
}

// A part that came off with a detached tag is no longer the player: the
// contact that took it off still counts, a later one with a fail obstacle
// does not; without the tag the fallen part still fails the level.
TEST_F(ObstacleTest, AFallenPartWithADetachedTagNoLongerCountsAsThePlayer) {
  for (const std::string detachedTag : {"Debris", ""}) {
    NewLevel();
    Slab<BaseObstacle>("Bump", 0);
    engine::Entity* part = Part("Arm", 0, "Player", true);
    part->GetComponent<DismemberBone>()->_detachedTag = detachedTag;
    Frames(3);
    ASSERT_FALSE(Attached(part));
    EXPECT_EQ(part->tag(), detachedTag.empty() ? "Player" : detachedTag);
    Slab<LevelFailObstacle>("Wall", 0);
    Frames(3);
    EXPECT_EQ(log.entries, detachedTag.empty() ? Log{"failed"} : Log{}) << detachedTag;
  }
}

TEST_F(ObstacleTest, ThePlayerIsTheEntityOfTheBodyThatWasHit) {
  // A body made of a tagged root and an untagged child box: the child's hit
  // counts, since the body's entity is the player.
  engine::Entity* body = Inactive("Body", &level->transform(), {5, 2, 0});
  body->SetTag("Player");
  body->AddComponent<engine::Rigidbody>();
  engine::Entity* foot = Inactive("Foot", &body->transform(), {5, 0.4f, 0});
  foot->AddComponent<engine::BoxCollider>();
  foot->SetActive(true);
  body->SetActive(true);
  // And the other way round: a tagged box on an untagged body does not.
  engine::Entity* crate = Inactive("Crate", &level->transform(), {-5, 2, 0});
  crate->AddComponent<engine::Rigidbody>();
  engine::Entity* lid = Inactive("Lid", &crate->transform(), {-5, 0.4f, 0});
  lid->SetTag("Player");
  lid->AddComponent<engine::BoxCollider>();
  lid->SetActive(true);
  crate->SetActive(true);
  Slab<LevelFailObstacle>("Left", -5)->_levelFailEvent = complete;  // tells them apart
  Slab<LevelFailObstacle>("Right", 5);
  Frames(2);
  EXPECT_EQ(log.entries, (Log{"failed"})) << "the foot's hit only";
}

// Triggers --------------------------------------------------------------------

TEST_F(ObstacleTest, ATriggerRaisesItsEventForEachEnteringColliderWithTheTag) {
  struct Case {
    const char* name;
    std::vector<const char*> colliderTags;  // one box each, on one falling body
    const char* bodyTag;
    int raised;
  } cases[] = {
      {"a tagged box", {"Player"}, "Untagged", 1},
      {"a tag that differs in case", {"player"}, "Untagged", 0},
      {"a tag with a trailing blank", {"Player "}, "Untagged", 0},
      {"two tagged boxes of one body", {"Player", "Player"}, "Untagged", 2},
      {"untagged boxes of a tagged body", {"Untagged"}, "Player", 0},
  };
  for (const Case& c : cases) {
    NewLevel();
    engine::Entity* finish = Inactive("Finish", &level->transform(), {0, 0, 0});
    finish->AddComponent<engine::BoxCollider>()->SetSize({20, 1, 20});
    finish->GetComponent<engine::BoxCollider>()->SetTrigger(true);
    auto* trigger = finish->AddComponent<EventTrigger>();
    trigger->_triggerTag = "Player";
    trigger->_event = complete;
    finish->SetActive(true);
    engine::Entity* runner = Inactive("Runner", &level->transform(), {3, 3, 0});
    runner->SetTag(c.bodyTag);
    runner->AddComponent<engine::Rigidbody>();
    for (size_t i = 0; i < c.colliderTags.size(); ++i) {
      engine::Entity* box = Inactive("Box" + std::to_string(i), &runner->transform(),
                                     {3 + 2.0f * static_cast<float>(i), 3, 0});
      box->SetTag(c.colliderTags[i]);
      box->AddComponent<engine::BoxCollider>();
      box->SetActive(true);
    }
    runner->SetActive(true);
    Frames(90);  // falls through the zone
    EXPECT_LT(runner->transform().position().y, -2) << c.name << ": passed through";
    EXPECT_EQ(log.entries.size(), static_cast<size_t>(c.raised)) << c.name;
  }
}

// Content checks ----------------------------------------------------------------

TEST(ObstaclesContent, MissingWiringAndACourseWithNothingToLayOutAreContentErrors) {
  RegisterObstacleTypes(engine::TypeRegistry::Global());
  engine::AssetDatabase db;
  engine::ContentLoader loader(db);
  loader.Load({{"level.json", R"({"templates": [{"name": "Segment"}, {"name": "Finish"},
    {"name": "Level", "children": [
      {"name": "Course", "components": [
        {"type": "ObstacleGenerator", "_numberOfSegments": 3, "_levelDoneTrigger": "Finish"}]},
      {"name": "Holes", "components": [
        {"type": "ObstacleGenerator", "_obstacleSegments": ["Segment", null],
         "_numberOfSegments": -1}]},
      {"name": "Spikes", "components": [{"type": "LevelFailObstacle"}]},
      {"name": "Arm", "components": [{"type": "DismemberBone"}]},
      {"name": "Goal", "components": [{"type": "EventTrigger", "_triggerTag": "Player"}]},
      {"name": "Door", "components": [{"type": "MovingObstacle", "_slideDistance": 2,
                                       "_slideAxis": {"x": 0, "y": 0, "z": 0}, "_slidePeriod": 0}]},
      {"name": "Fan", "components": [{"type": "MovingObstacle", "_slidePeriod": 0,
                                      "_spin": {"x": 0, "y": 90, "z": 0}}]}
    ]}]})"}});
  engine::ContentReport report;
  loader.Validate(report);
  Log errors;
  for (auto& e : report.entries()) errors.push_back(e.where + ": " + e.message);
  EXPECT_EQ(errors, (Log{
                        "Level/Course: ObstacleGenerator has 3 segments to lay out but no "
                        "\"_obstacleSegments\" templates",
                        "Level/Holes: segment template 1 of ObstacleGenerator is empty",
                        "Level/Holes: ObstacleGenerator needs its \"_levelDoneTrigger\"",
                        "Level/Holes: \"_numberOfSegments\" cannot be negative",
                        "Level/Spikes: LevelFailObstacle needs its \"_levelFailEvent\"",
                        "Level/Arm: DismemberBone needs its \"_currentLevel\" reference",
                        "Level/Goal: EventTrigger needs its \"_event\"",
                        "Level/Door: MovingObstacle slides but its \"_slideAxis\" has no direction",
                        "Level/Door: MovingObstacle slides but its \"_slidePeriod\" is not above 0",
                    }));
}

TEST_F(ObstacleTest, ABossKeepsTheFinishShutUntilItDies) {
  engine::Entity* finish = Inactive("BossFinish", &level->transform(), {0, 0, 0});
  engine::Entity* barrier = engine.scene().CreateEntity("Barrier", &finish->transform());
  engine::Entity* trigger = engine.scene().CreateEntity("Trigger", &finish->transform());
  engine::Entity* boss = engine.scene().CreateEntity("Boss", &finish->transform());
  boss->SetActive(false);
  auto* health = boss->AddComponent<Damage::Damageable>();
  health->TakeDamage(-3);  // from no health to 3: negative damage adds
  boss->SetActive(true);
  auto* gate = finish->AddComponent<FinishGate>();
  gate->_boss = health;
  gate->_barrier = barrier;
  gate->_finish = trigger;
  finish->SetActive(true);
  EXPECT_FALSE(gate->open());
  EXPECT_TRUE(barrier->activeSelf()) << "shown while the boss lives";
  EXPECT_FALSE(trigger->activeSelf()) << "the arch completes nothing yet";
  health->TakeDamage(2);
  EXPECT_FALSE(trigger->activeSelf()) << "hurt is not dead";
  health->TakeDamage(1);
  EXPECT_TRUE(gate->open());
  EXPECT_FALSE(barrier->activeSelf());
  EXPECT_TRUE(trigger->activeSelf()) << "the boss is dead: the arch completes the level";

  // A finish without a boss is open from the start.
  finish->SetActive(false);
  gate->_boss = nullptr;
  trigger->SetActive(false);
  finish->SetActive(true);
  EXPECT_TRUE(trigger->activeSelf());
}

}  // namespace
}  // namespace mirn_project_base::mirn_game::Scripts::Obstacles

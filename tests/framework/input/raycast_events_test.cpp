/*
 * Checks how an object in the scene reacts when the pointer's ray from the main camera hits its
 * collider. The rig supplies camera, canvas, input area and finger; each finger action travels
 * through the event system to the hub, and the reacting object hears of it from there. Box() makes
 * something to hit, React() makes an entity log what happens to it, and the tests compare that
 * log. The finger acts at once here, without waiting for a frame's input stage.
 */
#include "framework/input/raycast_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/input/input_types.h"
#include "platform/assets/content_loader.h"
#include "platform/physics/collider.h"
#include "tests/fixtures/core_fixture.h"
#include "tests/fixtures/input_rig.h"
#include "tests/support/event_log.h"

namespace MIRN::Systems::Input {
namespace {

using Log = std::vector<std::string>;

// The camera sits at the origin looking along +z; the middle of the screen
// (540, 960) looks straight ahead, (100, 100) far to the lower left.
constexpr float kMidX = 540, kMidY = 960;
constexpr int kButtonLayer = 8;

class RaycastEventsTest : public testing_support::CoreFixture {
 protected:
  void SetUp() override {
    RegisterInputTypes(engine::TypeRegistry::Global());
    loader.Load({{"input.json", testing_support::kInputHubContent}});
    assets.EnableAll();
    hub = assets.Find<CustomInput>("CustomInput");
    // The rig is optional because it needs the hub when it is built, and the hub is known only
    // after the assets are loaded.
    rig.emplace(engine, *hub);
  }

  // A box on `layer` at distance `z` in front of the camera, 2 units wide.
  engine::Entity* Box(const std::string& name, float z, int layer = kButtonLayer) {
    engine::Entity* e = engine.scene().CreateEntity(name);
    e->SetLayer(layer);
    e->transform().SetPosition({0, 0, z});
    // The box is 1 unit deep, so its front face lies half a unit nearer than `z`: a blocker at 5
    // and a target at 10 do not overlap.
    e->AddComponent<engine::BoxCollider>()->SetSize({2, 2, 1});
    return e;
  }
  // Makes `e` react to the pointer, logging "<name>.<happening>".
  RaycastEvents* React(engine::Entity* e) {
    // Inactive while it is wired up, so the component already has its hub when it is enabled.
    e->SetActive(false);
    auto* events = e->AddComponent<RaycastEvents>();
    events->_customInput = hub;
    events->onPointerDown.Add(events_.Note(e->name() + ".down"));
    events->onPointerUp.Add(events_.Note(e->name() + ".up"));
    events->onHoverEnter.Add(events_.Note(e->name() + ".enter"));
    events->onHoverExit.Add(events_.Note(e->name() + ".exit"));
    e->SetActive(true);
    return events;
  }
  engine::ui::PointerDriver& finger() { return *rig->finger; }

  engine::ContentLoader loader{assets};
  CustomInput* hub = nullptr;
  std::optional<testing_support::InputRig> rig;
  testing_support::EventLog events_;
  // A reference into events_, which must therefore be declared before it.
  Log& log = events_.entries;
};

// A press and a release are judged separately, each by what is under the pointer at that moment. A
// release over the box logs "up" even when the press began elsewhere.
TEST_F(RaycastEventsTest, PressAndReleaseFireOnlyWhenThePointerIsOverTheObject) {
  React(Box("Button", 10));
  Frames(1);
  struct Case {
    const char* name;
    engine::Vec2 press, release;
    Log expected;
  } cases[] = {
      {"press and release on it", {kMidX, kMidY}, {kMidX, kMidY}, {"Button.down", "Button.up"}},
      {"press on it, release elsewhere", {kMidX, kMidY}, {100, 100}, {"Button.down"}},
      {"press elsewhere, release on it", {100, 100}, {kMidX, kMidY}, {"Button.up"}},
      {"both elsewhere", {100, 100}, {1000, 1800}, {}},
  };
  for (const Case& c : cases) {
    log.clear();
    finger().Press(c.press.x, c.press.y);
    // Release() takes no position, so the finger is first moved to where it is to be lifted.
    finger().MoveTo(c.release.x, c.release.y);
    // Moving during the press may enter or leave: only presses and releases here.
    std::erase_if(
        log, [](const std::string& l) { return l.ends_with(".enter") || l.ends_with(".exit"); });
    finger().Release();
    std::erase_if(
        log, [](const std::string& l) { return l.ends_with(".enter") || l.ends_with(".exit"); });
    EXPECT_EQ(log, c.expected) << c.name;
  }
}

// Hover changes only with movement during a press. Crossing onto the box logs one "enter" however
// many moves follow on it, and the release resets the hover without an "exit".
TEST_F(RaycastEventsTest, DragMovementsEnterAndExitOnceAndAReleaseClearsTheHoverSilently) {
  RaycastEvents* button = React(Box("Button", 10));
  Frames(1);
  finger().Press(100, 100);
  finger().MoveTo(kMidX, kMidY);  // onto it
  finger().MoveTo(kMidX + 5, kMidY + 5);
  finger().MoveTo(kMidX - 5, kMidY);  // still on it
  EXPECT_EQ(log, (Log{"Button.enter"}));
  EXPECT_TRUE(button->isHovered());
  finger().MoveTo(100, 100);  // off
  finger().MoveTo(120, 100);
  finger().MoveTo(kMidX, kMidY);  // on again
  EXPECT_EQ(log, (Log{"Button.enter", "Button.exit", "Button.enter"}));

  log.clear();
  finger().Release();
  EXPECT_EQ(log, (Log{"Button.up"})) << "no exit on release";
  EXPECT_FALSE(button->isHovered());

  finger().Press(kMidX, kMidY);
  // The press alone logs "down" but no "enter", although the pointer is already on the box; the
  // first movement brings it. The log was not cleared after the release, so the expected list
  // still begins with that "up".
  finger().MoveTo(kMidX + 20, kMidY);  // the next drag over it enters again
  EXPECT_EQ(log, (Log{"Button.up", "Button.down", "Button.enter"}));
}

// Objects on other layers do not stop the ray, so a blocker on layer 0 at distance 5 leaves the
// target at 10 reachable, while one on layer 8 hides it. The last two rows lie on either side of
// the 500 unit limit.
TEST_F(RaycastEventsTest, OnlyTheFirstHitOnItsOwnLayerWithin500UnitsCounts) {
  struct Case {
    const char* name;
    float z;  // of the reacting object
    int blockerLayer;
    float blockerZ;  // 0: no blocker
    bool reacts;
  } cases[] = {
      {"in plain view", 10, 0, 0, true},
      {"behind an object of another layer", 10, 0, 5, true},
      {"behind an object of its own layer", 10, kButtonLayer, 5, false},
      {"in front of an object of its own layer", 5, kButtonLayer, 10, true},
      {"400 units away", 400, 0, 0, true},
      {"600 units away", 600, 0, 0, false},
  };
  for (const Case& c : cases) {
    log.clear();
    engine::Entity* target = Box("Target", c.z);
    React(target);
    engine::Entity* blocker = c.blockerZ > 0 ? Box("Blocker", c.blockerZ, c.blockerLayer) : nullptr;
    Frames(1);
    finger().Press(kMidX, kMidY);
    finger().Release();
    EXPECT_EQ(log, (c.reacts ? Log{"Target.down", "Target.up"} : Log{})) << c.name;
    // The cases share one scene: the layer 8 box left at distance 10 by the fourth case would hide
    // the target at 400 in the fifth.
    engine.scene().DestroyImmediate(target);
    if (blocker) engine.scene().DestroyImmediate(blocker);
  }
}

TEST_F(RaycastEventsTest, AColliderOnAChildIsNotItsOwnEntity) {
  engine::Entity* parent = engine.scene().CreateEntity("Parent");
  // Parent and child share this layer, so the ray does reach the child's box. Nothing is logged
  // because the entity hit is the child and not the parent that carries the component.
  parent->SetLayer(kButtonLayer);
  engine::Entity* child = Box("Child", 10);
  child->transform().SetParent(&parent->transform(), true);
  React(parent);
  Frames(1);
  finger().Press(kMidX, kMidY);
  finger().Release();
  EXPECT_TRUE(log.empty());
}

TEST_F(RaycastEventsTest, ListensOnlyWhileEnabledAndFollowsANewMainCamera) {
  RaycastEvents* button = React(Box("Button", 10));
  Frames(1);
  button->SetEnabled(false);
  finger().Tap(kMidX, kMidY);
  EXPECT_TRUE(log.empty()) << "disabled: unsubscribed";
  button->SetEnabled(true);
  finger().Tap(kMidX, kMidY);
  EXPECT_EQ(log, (Log{"Button.down", "Button.up"}));

  // The camera it found is destroyed: it takes the new main camera, which
  // looks the other way.
  log.clear();
  // The old camera goes first, so that only one entity bears the main camera tag when the next tap
  // looks for it.
  engine.scene().DestroyImmediate(&rig->camera->entity());
  engine::Entity* back = engine.scene().CreateEntity("Back Camera");
  back->SetTag("MainCamera");
  // Half a turn about y makes the camera look along -z. The box at z = 10 is then behind it, and a
  // tap in the middle of the screen hits nothing.
  back->transform().SetRotation(engine::Quat::Euler({0, 180, 0}));
  back->AddComponent<engine::Camera>();
  finger().Tap(kMidX, kMidY);
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace MIRN::Systems::Input

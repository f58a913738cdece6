/*
 * Runs the visibility check and the camera-facing component in a real engine, moving entities or
 * the camera between ticks and looking at the outcome. A box from Watched writes its visible and
 * invisible events to a shared log, which is compared as a whole, so missing, repeated and
 * misordered events all show. The first check happens while an entity is set up and later ones as
 * frames pass, so a move has no effect until the next tick. Deactivating the entity or destroying
 * the component ends the work for good.
 */
#include "game/visibility/visibility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/visibility/visibility_types.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "tests/support/event_log.h"

namespace mirn_project_base::mirn_game::Scripts::Visibility {
namespace {

using engine::Vec3;
using Log = std::vector<std::string>;

// The results pass through float trigonometry, so each axis is compared within a thousandth.
void ExpectNear(const Vec3& actual, const Vec3& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

// The main camera at the origin looking along +z (60 degrees high, on the
// 1080 x 1920 reference screen); at distance 10 the view is 11.55 high and
// 6.50 wide.
class VisibilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterVisibilityTypes(engine::TypeRegistry::Global());
    engine::Entity* e = engine.scene().CreateEntity("Main Camera");
    // The checks find their camera by this tag, so it has to be set for anything to be seen.
    e->SetTag("MainCamera");
    camera = e->AddComponent<engine::Camera>();
  }
  // A unit box at `position` that reports coming into and leaving the view.
  VisibilityCheck* Watched(const std::string& name, Vec3 position) {
    engine::Entity* e = engine.scene().CreateEntity(name);
    e->transform().SetPosition(position);
    // Kept inactive while it is assembled: the first check runs on activation, and a "visible"
    // raised before the listeners were added would be missing from the log.
    e->SetActive(false);
    e->AddComponent<engine::BoxCollider>();
    auto* check = e->AddComponent<VisibilityCheck>();
    check->onBecomeVisible.Add(log.Note(name + " visible"));
    check->onBecomeInvisible.Add(log.Note(name + " invisible"));
    e->SetActive(true);
    return check;
  }
  void Frames(int n) { engine.Tick(n); }

  engine::Engine engine;
  engine::Camera* camera = nullptr;
  testing_support::EventLog log;
};

TEST_F(VisibilityTest, EachChangeOfVisibilityFiresOnceFromTheFirstCheckOn) {
  struct Case {
    const char* name;
    Vec3 start;
    std::vector<Vec3> moves;  // one a frame
    Log expected;
  } cases[] = {
      {"in view from the start: at once, then quiet",
       {0, 0, 10},
       {{0, 1, 10}, {1, 0, 12}},
       {"box visible"}},
      {"out of view from the start: nothing", {0, 0, -10}, {{20, 0, 10}, {0, 0, -5}}, {}},
      {"leaves and comes back",
       {0, 0, 10},
       {{20, 0, 10}, {30, 0, 10}, {0, 0, 10}, {0, 0, 11}},
       {"box visible", "box invisible", "box visible"}},
      {"behind the far plane", {0, 0, 990}, {{0, 0, 1010}}, {"box visible", "box invisible"}},
      {"partly in view at the right edge counts as in",
       {3.6f, 0, 10},
       {{4.5f, 0, 10}},
       {"box visible", "box invisible"}},
  };
  for (const Case& c : cases) {
    log.clear();
    VisibilityCheck* check = Watched("box", c.start);
    // A non-empty log has to begin with "box visible" for this shortcut to hold, so a case that
    // starts out of view and enters later would need its own expectation.
    EXPECT_EQ(check->wasVisible(), !c.expected.empty()) << c.name << ": checked when created";
    for (const Vec3& p : c.moves) {
      check->transform().SetPosition(p);
      Frames(1);
    }
    EXPECT_EQ(log.entries, c.expected) << c.name;
    // Removed at once, so the box cannot add events to the next case, which uses the same name.
    engine.scene().DestroyImmediate(&check->entity());
  }
}

TEST_F(VisibilityTest, ACameraSweepingPastAlternatesVisibleAndInvisible) {
  // Forty steps of one unit carry the camera from -20 to 20, and later sweeps retrace the path.
  // The post is in view for several frames around 0, yet each pass logs one pair.
  camera->transform().SetPosition({-20, 0, 0});
  Watched("post", {0, 0, 10});
  for (int sweep = 0; sweep < 3; ++sweep) {
    for (int i = 0; i < 40; ++i) {
      camera->transform().Translate({sweep % 2 == 0 ? 1.0f : -1.0f, 0, 0});
      Frames(1);
    }
  }
  EXPECT_EQ(log.entries, (Log{"post visible", "post invisible", "post visible", "post invisible",
                              "post visible", "post invisible"}));
}

TEST_F(VisibilityTest, TheCheckEndsWhenItsEntityIsDeactivatedAndDoesNotRestart) {
  VisibilityCheck* check = Watched("box", {0, 0, 10});
  check->entity().SetActive(false);
  Frames(1);
  check->entity().SetActive(true);
  // Out of view: a check that had restarted would now log "box invisible".
  check->transform().SetPosition({50, 0, 10});
  Frames(3);
  EXPECT_EQ(log.entries, (Log{"box visible"}));
}

TEST_F(VisibilityTest, DestroyingTheComponentAloneEndsItsRoutine) {
  VisibilityCheck* check = Watched("box", {0, 0, 10});
  // Taken while check is still alive, since check cannot be followed once it has been freed.
  engine::Entity& box = check->entity();
  engine::Entity* sign = engine.scene().CreateEntity("Sign");
  sign->transform().SetPosition({0, 0, 10});
  // The sign has already turned to the camera once when the component was added, and the removal
  // is deferred, so the component must stop later without its entity being deactivated.
  engine.scene().Destroy(sign->AddComponent<LookAtCamera>());
  engine.scene().Destroy(check);
  Frames(2);  // freed at the end of the first
  box.transform().SetPosition({50, 0, 10});
  // A surviving component would turn the sign to +x, and a surviving check would report the box as
  // gone.
  camera->transform().SetPosition({10, 0, 10});
  Frames(3);
  EXPECT_EQ(log.entries, (Log{"box visible"}));
  ExpectNear(sign->transform().forward(), {0, 0, -1}, "no longer turned");
}

TEST_F(VisibilityTest, WithoutACameraNothingIsSeenUntilOneComesUp) {
  // Without a camera the box counts as not visible, but its check keeps running, which is why one
  // frame with a new camera is enough.
  engine.scene().DestroyImmediate(&camera->entity());
  Watched("box", {0, 0, 10});
  Frames(2);
  EXPECT_TRUE(log.entries.empty());
  engine::Entity* e = engine.scene().CreateEntity("New Camera");
  e->SetTag("MainCamera");
  e->AddComponent<engine::Camera>();
  Frames(1);
  EXPECT_EQ(log.entries, (Log{"box visible"}));
}

TEST_F(VisibilityTest, TheSidePointsAre33UnitsOutBesideTheViewAsTheCameraIsNow) {
  VisibilityCheck* check = Watched("box", {0, 0, 10});
  const float halfHeight = 33 * std::tan(30 * 3.14159265f / 180);  // at 33 units
  const float halfWidth = halfHeight * 1080 / 1920;
  // Viewport x runs from 0 to 1 across the view, so x lies (2x - 1) half widths from the centre:
  // 1.1 gives 1.2 and -1.1 gives -3.2. With a half width of about 10.72 the points are at 12.86
  // and -34.29.
  ExpectNear(check->RightPos(), {1.2f * halfWidth, 0, 33}, "viewport x 1.1");
  ExpectNear(check->LeftPos(), {-3.2f * halfWidth, 0, 33}, "viewport x -1.1");
  camera->transform().SetPosition({0, 2, 5});
  camera->transform().SetRotation(engine::Quat::Euler({0, 90, 0}));  // looking along +x
  // Looking along +x, the camera's right is -z, so the right point's offset is subtracted from z =
  // 5.
  ExpectNear(check->RightPos(), {33, 2, 5 - 1.2f * halfWidth}, "read again after the move");
  ExpectNear(check->LeftPos(), {33, 2, 5 + 3.2f * halfWidth}, "read again after the move");
}

TEST_F(VisibilityTest, LookAtCameraTurnsItsForwardToTheCameraEachFrameWithWorldUp) {
  engine::Entity* sign = engine.scene().CreateEntity("Sign");
  sign->transform().SetPosition({0, 0, 10});
  sign->AddComponent<LookAtCamera>();
  ExpectNear(sign->transform().forward(), {0, 0, -1}, "turned when created");
  // The expected forward is the unit vector from the sign at (0, 0, 10) to the camera. In the last
  // case that is (0, 10, -10) divided by its length of about 14.14.
  struct Case {
    Vec3 camera;
    Vec3 forward;
  } cases[] = {
      {{10, 0, 10}, {1, 0, 0}},
      {{0, 0, 20}, {0, 0, 1}},
      {{0, 10, 0}, {0, 0.70710678f, -0.70710678f}},
  };
  for (const Case& c : cases) {
    camera->transform().SetPosition(c.camera);
    Frames(1);
    ExpectNear(sign->transform().forward(), c.forward, "facing the camera");
    Vec3 right = sign->transform().rotation() * Vec3{1, 0, 0};
    EXPECT_NEAR(right.y, 0, 1e-4f) << "kept upright: its right stays level";
  }
  sign->SetActive(false);
  Frames(1);
  sign->SetActive(true);
  // A restarted component would face -x here; the sign keeps the direction from the last case
  // instead.
  camera->transform().SetPosition({-10, 0, 10});
  Frames(2);
  ExpectNear(sign->transform().forward(), {0, 0.70710678f, -0.70710678f}, "not restarted");
}

}  // namespace
}  // namespace mirn_project_base::mirn_game::Scripts::Visibility

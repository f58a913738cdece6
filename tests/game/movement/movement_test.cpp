/*
 * Checks how a runner moves and when it stops: the forward run while the finger is down, the drag
 * steering, the failure on release and the footsteps that go with the run. A runner template is
 * loaded from JSON and spawned for each test, the input rig presses, moves and releases a frame at
 * a time, and positions, components and logged events are compared. The components share one input
 * hub and the two level-end events, so a single press or release reaches several of them at once.
 * Ending a level can remove components for good, which is why many cases spawn a new runner.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/events.h"
#include "game/movement/drag_move.h"
#include "game/movement/footsteps.h"
#include "game/movement/forward_move.h"
#include "game/movement/movement_types.h"
#include "platform/assets/content_loader.h"
#include "platform/assets/entity_template.h"
#include "tests/fixtures/core_fixture.h"
#include "tests/fixtures/input_rig.h"
#include "tests/support/event_log.h"

namespace mirn_project_base::mirn_game::Scripts::Movement {
namespace {

using engine::Vec3;
using Log = std::vector<std::string>;
using MIRN::Systems::Utility::CallbackExtensions::Fire;

// A runner as a level template authors it: it runs while the finger is down,
// is steered by drags and fails the level on a release.
constexpr const char* kContent = R"({
  "assets": [
    {"type": "SimpleEvent", "name": "Awake"},
    {"type": "CustomInput", "name": "Input", "_awake": "Awake"},
    {"type": "SimpleEvent", "name": "LevelComplete"},
    {"type": "SimpleEvent", "name": "LevelFailed"}
  ],
  "templates": [
    {"name": "Runner", "components": [
      {"type": "ForwardMove", "_moveSpeed": 0.1},
      {"type": "ForwardMoveController", "_customInput": "Input",
       "_levelFailedEvent": "LevelFailed", "_levelCompleteEvent": "LevelComplete"},
      {"type": "DragMove", "_customInput": "Input", "_objectToMove": "Runner",
       "_xLimits": {"x": -3, "y": 3}, "_speed": 2},
      {"type": "DragMoveController", "_levelFailedEvent": "LevelFailed",
       "_levelCompleteEvent": "LevelComplete"},
      {"type": "LevelFailCheck", "_customInput": "Input", "_levelFailEvent": "LevelFailed",
       "_levelCompleteEvent": "LevelComplete"}
    ]}
  ]
})";

// Compares each axis on its own with a small tolerance, since positions are sums of many float
// steps.
void ExpectNear(const Vec3& actual, const Vec3& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Holds one runner, the input hub and the two end events. Both runner and forward point into the
// scene and are replaced by Spawn, so a copy kept from before a Spawn is stale.
class MovementTest : public testing_support::CoreFixture {
 protected:
  void SetUp() override {
    RegisterMovementTypes(engine::TypeRegistry::Global());
    loader.Load({{"runner.json", kContent}});
    assets.EnableAll();
    hub = assets.Find<CustomInput>("Input");
    complete = assets.Find<SimpleEvent>("LevelComplete");
    failed = assets.Find<SimpleEvent>("LevelFailed");
    // Subscribed once for the whole test, so the log gathers failures from every runner spawned in
    // it as well as those a test raises itself.
    failed->Subscribe(log.Note("failed"));
    // The rig needs the hub, which exists only after loading, so it is held in an optional and
    // built here.
    rig.emplace(engine, *hub);
    Spawn();
  }
  // A fresh runner, as a new level instance makes one; the old one is gone.
  void Spawn() {
    // The old runner goes at once, not at the end of the frame. Otherwise two runners would listen
    // to the same hub, and one release would be logged as two failures.
    if (runner) engine.scene().DestroyImmediate(runner);
    runner = engine.scene().Instantiate(*assets.Find<engine::EntityTemplate>("Runner")->root());
    forward = runner->GetComponent<ForwardMove>();
  }
  Vec3 Position() const { return runner->transform().position(); }
  // Where the camera's ray through a screen point is 5 units out.
  Vec3 PointerWorld(float x, float y) const {
    // Uses the distance that DragMove itself works with, so expected movements stay right if that
    // constant changes.
    return rig->camera->ScreenPointToRay({x, y}).GetPoint(DragMove::kPlaneDistance);
  }

  engine::ContentLoader loader{assets};
  CustomInput* hub = nullptr;
  SimpleEvent* complete = nullptr;
  SimpleEvent* failed = nullptr;
  std::optional<testing_support::InputRig> rig;
  testing_support::EventLog log;
  engine::Entity* runner = nullptr;
  ForwardMove* forward = nullptr;
};

// Footsteps ------------------------------------------------------------------

TEST_F(MovementTest, FootstepsPlayOnlyWhileRunningAndNeverWhilePaused) {
  engine::Entity* speakers = engine.scene().CreateEntity("Speakers");
  speakers->SetActive(false);  // subscribes when enabled, with its fields set
  auto* steps = speakers->AddComponent<Footsteps>();
  steps->_customInput = hub;
  steps->_levelComplete_Event = complete;
  steps->_levelFailed_Event = failed;
  speakers->SetActive(true);
  engine::Clock& clock = engine.clock();
  Frames(1);
  EXPECT_FALSE(steps->playing()) << "standing still";
  rig->PressInNextFrame(500, 1800);
  EXPECT_TRUE(steps->playing()) << "running from the press frame";
  // Checked with the finger still down, so the silence comes from the stopped time and not from a
  // release.
  clock.timeScale = 0;  // a pause screen stops the game's time
  Frames(1);
  EXPECT_FALSE(steps->playing()) << "under the pause";
  clock.timeScale = 1;
  Frames(1);
  EXPECT_TRUE(steps->playing()) << "resumed, still held";
  complete->Invoke();
  Frames(1);
  EXPECT_FALSE(steps->playing()) << "the level is over, even held";
  rig->ReleaseInNextFrame();
  Frames(30);
  // Unlike the forward run, which a new press starts again after the level's end, the footsteps
  // stay silent, as no new level has started.
  rig->PressInNextFrame(500, 1800);
  EXPECT_FALSE(steps->playing()) << "no running before the next level starts";
  rig->ReleaseInNextFrame();
  EXPECT_FALSE(steps->playing()) << "released";
}

// Forward run ----------------------------------------------------------------

TEST_F(MovementTest, RunsAFixedStepAlongItsForwardEachFrameWhileTheFingerIsDown) {
  // The distance is speed times frames, along the runner's own forward. A turn of 90 degrees about
  // y points it along x, so 4 steps of 0.25 give x = 1; a pitch of 90 degrees points it down, so 6
  // steps of 0.5 give y = -3.
  struct Case {
    const char* name;
    float speed;
    Vec3 euler;
    int framesHeld;  // the press frame included
    Vec3 moved;
  } cases[] = {
      {"0.1 along z for 10 frames", 0.1f, {0, 0, 0}, 10, {0, 0, 1}},
      {"one frame is one step", 0.1f, {0, 0, 0}, 1, {0, 0, 0.1f}},
      {"turned right: along x", 0.25f, {0, 90, 0}, 4, {1, 0, 0}},
      {"pitched down 90 degrees: down", 0.5f, {90, 0, 0}, 6, {0, -3, 0}},
  };
  for (const Case& c : cases) {
    runner->transform().SetPosition({0, 0, 0});
    runner->transform().SetRotation(engine::Quat::Euler(c.euler));
    forward->_moveSpeed = c.speed;
    rig->PressInNextFrame(1000, 1800);
    // The press frame has already made the first step, so one frame fewer remains.
    Frames(c.framesHeld - 1);
    ExpectNear(Position(), c.moved, c.name);
    // This release also fails the level through LevelFailCheck, yet the same runner serves the
    // next case, because the forward run starts on a press even after a failure.
    rig->ReleaseInNextFrame();
    Frames(5);
    ExpectNear(Position(), c.moved, std::string(c.name) + ", after the release");
    EXPECT_FALSE(forward->moving()) << c.name;
    Frames(30);  // no double tap with the next case
  }
}

TEST_F(MovementTest, StartingAgainRestartsTheOneMoveRoutine) {
  forward->StartMove();
  forward->StartMove();  // kills the first; the new one makes its first step at once
  EXPECT_TRUE(forward->moving());
  // Each StartMove steps 0.1 at once, which gives 0.2. Five frames then add 0.5 for a total of
  // 0.7; if the first routine were still alive they would add 1.0.
  ExpectNear(Position(), {0, 0, 0.2f}, "two first steps");
  Frames(5);
  ExpectNear(Position(), {0, 0, 0.7f}, "then one step a frame, not two");
  forward->StopMove();
  forward->StopMove();  // stopping what is stopped does nothing
  Frames(3);
  ExpectNear(Position(), {0, 0, 0.7f}, "stopped");
}

TEST_F(MovementTest, TheRunStopsWhenTheLevelEndsAndAPressAfterTheEndStartsItAgain) {
  for (SimpleEvent* end : {complete, failed}) {
    rig->PressInNextFrame(1000, 1800);
    Frames(2);
    ASSERT_TRUE(forward->moving());
    // The finger stays down and no frame runs before the check, so the event itself must stop the
    // run.
    end->Invoke();
    EXPECT_FALSE(forward->moving()) << end->name();
    Vec3 stoppedAt = Position();
    Frames(3);
    ExpectNear(Position(), stoppedAt, end->name() + " stops the run");
    rig->ReleaseInNextFrame();
    Frames(30);
  }
  rig->PressInNextFrame(1000, 1800);
  EXPECT_TRUE(forward->moving()) << "the controller does not track the end of the level";
}

TEST_F(MovementTest, TheRunEndsWithItsEntityOrComponentAndDoesNotResumeWhenReactivated) {
  forward->StartMove();
  runner->SetActive(false);
  Frames(1);
  EXPECT_FALSE(forward->moving()) << "bound to the entity";
  runner->SetActive(true);
  // Read again after the reactivation, so the check covers only the frames that follow it.
  Vec3 at = Position();
  Frames(3);
  ExpectNear(Position(), at, "not restarted by activation");

  // Removing the component alone ends its run as well.
  forward->StartMove();
  // Destroy takes effect at the end of the frame, so the run may still step before that. The
  // resting place is therefore read a few frames later, and forward must not be used from here on.
  engine.scene().Destroy(forward);
  Frames(3);
  at = Position();
  Frames(3);
  ExpectNear(Position(), at, "the component is gone");
}

// Release fail check -----------------------------------------------------------

TEST_F(MovementTest, EachReleaseFailsTheLevelUntilItIsComplete) {
  // In the second case the log holds three entries for two releases: the first comes from the test
  // raising the event itself.
  struct Case {
    const char* name;
    SimpleEvent* end;  // raised before the releases, or none
    int releases;
    Log expected;
  } cases[] = {
      {"a release during the run", nullptr, 1, {"failed"}},
      {"after level failed each release fails again", failed, 2, {"failed", "failed", "failed"}},
      {"after level complete a release fails nothing", complete, 2, {}},
  };
  for (const Case& c : cases) {
    // A completed level removes LevelFailCheck for good, so the case starts with a new runner that
    // has one.
    Spawn();
    log.clear();
    rig->PressInNextFrame(1000, 1800);
    if (c.end) c.end->Invoke();
    Frames(1);  // removals take effect at the end of the frame
    for (int i = 0; i < c.releases; ++i) {
      rig->ReleaseInNextFrame();
      Frames(30);
      // Pressing again readies the next release, and leaves the finger down when the loop ends.
      rig->PressInNextFrame(1000, 1800);
    }
    EXPECT_EQ(log.entries, c.expected) << c.name;
    // Only completion removes the check; after a failure it stays and goes on failing the level.
    EXPECT_EQ(runner->GetComponent<LevelFailCheck>() != nullptr, c.end != complete) << c.name;
    Spawn();
    // Lifts the finger left down by the loop. The new runner's check logs this failure after the
    // comparison, and the next case clears it.
    rig->ReleaseInNextFrame();
    Frames(30);
  }
}

// Drag steering ----------------------------------------------------------------

class DragTest : public MovementTest {
 protected:
  void SetUp() override {
    MovementTest::SetUp();
    // A runner's camera: behind and above, looking forward and down.
    rig->camera->transform().SetPosition({0, 6, -8});
    rig->camera->transform().SetRotation(engine::Quat::Euler({30, 0, 0}));
    // The base SetUp calls its own Spawn, not the one below, so the speed has to be set to 0 here
    // as well.
    forward->_moveSpeed = 0;  // only the drag moves it here
  }
  // Hides the base version rather than overriding it, so it applies only to calls made from the
  // drag tests.
  void Spawn() {
    MovementTest::Spawn();
    forward->_moveSpeed = 0;
  }
  // Presses at the first point and drags through the others, a frame each.
  void Drag(const std::vector<engine::Vec2>& path) {
    rig->PressInNextFrame(path[0].x, path[0].y);
    for (size_t i = 1; i < path.size(); ++i) rig->MoveInNextFrame(path[i].x, path[i].y);
  }
  // The pointer's world movement between two screen points.
  Vec3 Between(engine::Vec2 a, engine::Vec2 b) const {
    // True only while the camera stands still between the two points, as it does in these tests.
    return PointerWorld(b.x, b.y) - PointerWorld(a.x, a.y);
  }
};

TEST_F(DragTest, ADragMovesByThePointersWorldMovementTimesTheSpeedWithXClamped) {
  // The drags share one starting point, a, except the last, which goes back to it from the far
  // right.
  const engine::Vec2 a{540, 700}, right{700, 700}, farRight{1000, 700}, up{540, 1100};
  // The camera is pitched down by half its view: the top row looks level, give
  // or take a rounding of the ray, which still meets the plane 5 units out.
  const engine::Vec2 top{540, 1920};
  struct Case {
    const char* name;
    float speed, startX;
    std::vector<engine::Vec2> path;
    Vec3 expected;  // relative to the start, x absolute when clamped
    bool clampedX;
  } cases[] = {
      {"to the right, speed 2", 2, 0, {a, right}, Between(a, right) * 2, false},
      {"speed 0.5", 0.5f, 0, {a, right}, Between(a, right) * 0.5f, false},
      {"up the screen: forward only, height kept", 2, 0, {a, up}, Between(a, up) * 2, false},
      {"to the top edge, a ray almost level", 2, 0, {a, top}, Between(a, top) * 2, false},
      {"from 2.5, far right: clamped to 3", 2, 2.5f, {a, farRight}, {3, 0, 0}, true},
      {"from -2.5, far left: clamped to -3", 2, -2.5f, {farRight, a}, {-3, 0, 0}, true},
  };
  for (const Case& c : cases) {
    Spawn();  // the release of the case before failed the level
    // A start height of 1, rather than 0, shows up a step that writes its own height.
    const Vec3 start{c.startX, 1, 0};
    runner->transform().SetPosition(start);
    runner->GetComponent<DragMove>()->_speed = c.speed;
    Drag(c.path);
    Vec3 expected = start + c.expected;
    expected.y = start.y;  // the height never changes
    // The clamp holds back x alone, so the forward part is still expected in full. From these
    // cases only the x of the expected value is used, as an absolute place.
    if (c.clampedX) {
      expected = start + Between(c.path.front(), c.path.back()) * c.speed;
      expected.x = c.expected.x;
      expected.y = start.y;
    }
    ExpectNear(Position(), expected, c.name);
    rig->ReleaseInNextFrame();
    Frames(30);
  }
}

// A step adds to the object's actual place, so what the clamp cut off is lost. The object goes
// from 2.5 to 3, not to the full distance, and the whole way back is then taken off 3; a total
// kept apart from the clamp would end at 2.5 again.
TEST_F(DragTest, EachStepStartsFromWhereTheObjectIsAndThePointWasLast) {
  const engine::Vec2 a{540, 700}, b{1000, 700};
  runner->transform().SetPosition({2.5f, 1, 0});
  Drag({a, b, a});  // clamped to 3 on the way out, then back by the whole way
  float back = Between(b, a).x * 2;
  // The way back must be clearly negative for the two outcomes to differ. The sum below also needs
  // the object to stay above the lower limit of -3.
  ASSERT_LT(back, -1) << "the way back is long enough to see";
  EXPECT_NEAR(Position().x, 3 + back, 1e-4f) << "not 2.5: the clamp was kept";
  EXPECT_NEAR(Position().y, 1, 1e-6f);
}

TEST_F(DragTest, ALevelRayGivesNoPointSoTheStepIsSkippedAndTheLastPointKept) {
  // A camera looking level: the ray through the middle row never meets a
  // level plane.
  rig->camera->transform().SetPosition({0, 1, -10});
  // With no pitch, the ray through the middle row runs parallel to the plane the pointer is
  // measured on.
  rig->camera->transform().SetRotation(engine::Quat::Identity());
  const engine::Vec2 a{540, 700}, level{540, 960}, c{700, 700};
  runner->transform().SetPosition({0, 1, 0});
  Drag({a, level});
  ExpectNear(Position(), {0, 1, 0}, "no point: nothing moved");
  rig->MoveInNextFrame(c.x, c.y);
  // Measured from a to c at the template's speed of 2. Had the level ray replaced the last point,
  // the movement would start from there instead.
  Vec3 expected = Vec3{0, 1, 0} + Between(a, c) * 2;
  expected.y = 1;
  ExpectNear(Position(), expected, "measured from the point before the level ray");
}

TEST_F(DragTest, TheLevelsEndRemovesTheDragAtTheEndOfTheFrame) {
  for (SimpleEvent* end : {complete, failed}) {
    // The end of the level takes DragMove off the runner, so the second event needs a new one.
    Spawn();
    runner->transform().SetPosition({0, 1, 0});
    Drag({{540, 700}, {700, 700}});
    end->Invoke();
    // The removal waits for the end of the frame; before that the component can still be found.
    Frames(1);
    EXPECT_EQ(runner->GetComponent<DragMove>(), nullptr) << end->name();
    Vec3 at = Position();
    // The finger is still down, so this move would steer the runner if DragMove were listening.
    rig->MoveInNextFrame(1000, 700);
    ExpectNear(Position(), at, end->name() + ": no more steering");
    rig->ReleaseInNextFrame();
    Frames(30);
  }
}

// Life of the subscriptions -----------------------------------------------------

TEST_F(MovementTest, DestroyingTheRunnerTakesAllItsSubscriptionsAway) {
  // The counts are taken with the runner alive and compared as differences, because others
  // subscribe too, such as the log on the failed event.
  const size_t down = hub->onPointerDown.size(), up = hub->onPointerUp.size(),
               drag = hub->onDrag.size(), completeCount = complete->subscriberCount(),
               failedCount = failed->subscriberCount();
  // Takes effect at once, so no frame is needed before counting. The runner pointer is stale from
  // here on, and Spawn must not be called after it.
  engine.scene().DestroyImmediate(runner);
  EXPECT_EQ(hub->onPointerDown.size(), down - 2) << "forward and drag";
  EXPECT_EQ(hub->onPointerUp.size(), up - 2) << "forward and fail check";
  EXPECT_EQ(hub->onDrag.size(), drag - 1);
  // Three listen for completion: the two move controllers and the fail check. Only the controllers
  // listen for failure, since the fail check raises that event and goes on after it.
  EXPECT_EQ(complete->subscriberCount(), completeCount - 3);
  EXPECT_EQ(failed->subscriberCount(), failedCount - 2);
}

// Content checks ---------------------------------------------------------------

TEST(MovementContent, MissingWiringAndLimitsOutOfOrderAreContentErrors) {
  RegisterMovementTypes(engine::TypeRegistry::Global());
  engine::AssetDatabase db;
  engine::ContentLoader loader(db);
  // The limits are swapped and the other references left out, except _objectToMove. DragMove is on
  // the entity but ForwardMove is not, so only ForwardMoveController reports a missing partner.
  loader.Load({{"level.json", R"({"templates": [{"name": "Level", "children": [
      {"name": "Player", "components": [
        {"type": "DragMove", "_objectToMove": "Level/Player", "_xLimits": {"x": 3, "y": -3}},
        {"type": "ForwardMoveController"}, {"type": "DragMoveController"},
        {"type": "LevelFailCheck"}
      ]}]}]})"}});
  engine::ContentReport report;
  loader.Validate(report);
  Log errors;
  // Every report entry is kept, not errors alone, so an extra warning would fail the comparison as
  // well.
  for (auto& e : report.entries()) errors.push_back(e.where + ": " + e.message);
  EXPECT_EQ(errors, (Log{
                        "Level/Player: DragMove needs its \"_customInput\"",
                        "Level/Player: DragMove's \"_xLimits\" must be (lowest, highest), got "
                        "(3.000000, -3.000000)",
                        "Level/Player: ForwardMoveController needs a ForwardMove on its entity",
                        "Level/Player: ForwardMoveController needs its \"_customInput\"",
                        "Level/Player: ForwardMoveController needs its \"_levelFailedEvent\"",
                        "Level/Player: ForwardMoveController needs its \"_levelCompleteEvent\"",
                        "Level/Player: DragMoveController needs its \"_levelCompleteEvent\"",
                        "Level/Player: DragMoveController needs its \"_levelFailedEvent\"",
                        "Level/Player: LevelFailCheck needs its \"_customInput\"",
                        "Level/Player: LevelFailCheck needs its \"_levelFailEvent\"",
                        "Level/Player: LevelFailCheck needs its \"_levelCompleteEvent\"",
                    }));
}

}  // namespace
}  // namespace mirn_project_base::mirn_game::Scripts::Movement

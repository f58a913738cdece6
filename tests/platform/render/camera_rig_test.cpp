// The virtual camera rig driven by hand: CameraRig::Update stands in for the
// engine's per-frame call, so every pose is checked at an exact time.
#include "platform/render/camera_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/render/camera.h"
#include "platform/render/camera_brain.h"
#include "platform/render/render_types.h"
#include "platform/render/virtual_camera.h"
#include "platform/scene/scene.h"

namespace engine {
namespace {

// Compares one component at a time, so a failure names the axis that is off; `what` identifies the
// step or case in loops and longer sequences.
void ExpectNear(const Vec3& actual, const Vec3& expected, const std::string& what,
                float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The angle between two rotations, in degrees.
float AngleBetween(const Quat& a, const Quat& b) {
  // A quaternion and its negation describe the same rotation, hence the absolute value. The clamp
  // to 1 below keeps rounding from pushing acos outside its domain, where it would return NaN and
  // fail the comparison.
  float dot = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return 2 * std::acos(std::min(1.0f, dot)) / Quat::kDegToRad;
}

// Pairs a real camera, which carries the brain, with virtual cameras that each test adds. Tests
// move or reprioritise the virtual ones, call rig.Update, and read the result from the real
// camera.
class CameraRigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRenderTypes(TypeRegistry::Global());
    Entity* eye = scene.CreateEntity("Main Camera");
    camera = eye->AddComponent<Camera>();
    brain = eye->AddComponent<CameraBrain>();
  }

  // The pose is set before the component is added, the priority and field of view after it. The
  // component is enabled as it is added, so the order of calls to this helper decides ties between
  // equal priorities.
  VirtualCamera* Virtual(const std::string& name, Vec3 position, int priority,
                         Quat rotation = Quat::Identity(), float fieldOfView = 60) {
    Entity* e = scene.CreateEntity(name);
    e->transform().SetPosition(position);
    e->transform().SetRotation(rotation);
    auto* v = e->AddComponent<VirtualCamera>();
    v->priority = priority;
    v->fieldOfView = fieldOfView;
    return v;
  }
  // Splits a stretch of time into equal steps; Run(15, 1.0f / 60) advances a quarter of a second.
  void Run(int frames, float dt) {
    for (int i = 0; i < frames; ++i) rig.Update(dt);
  }
  Vec3 eyePosition() const { return camera->transform().position(); }

  // Declared before the rig, which refers to it: members are destroyed in reverse order, so the
  // rig can still withdraw itself from a living scene.
  Scene scene;
  CameraRig rig{scene};
  Camera* camera = nullptr;
  CameraBrain* brain = nullptr;
};

TEST_F(CameraRigTest, TheHighestPriorityWinsAndTiesGoToTheLatestEnabled) {
  brain->blendTime = 0;  // cuts: each step shows who is live
  rig.Update(1.0f / 60);
  EXPECT_EQ(brain->liveCamera(), nullptr);
  EXPECT_EQ(eyePosition(), (Vec3{0, 0, 0})) << "no virtual camera: the camera is left alone";

  // Each virtual camera stands at its own x, so the eye position shows the winner independently of
  // liveCamera().
  VirtualCamera* a = Virtual("A", {1, 0, 0}, 10);
  VirtualCamera* b = Virtual("B", {2, 0, 0}, 10);
  // The steps build on each other: each change starts from the state the previous one left, so
  // reordering them changes the expected winners.
  struct Step {
    const char* what;
    std::function<void()> change;
    VirtualCamera* live;
  } steps[] = {
      {"equal priorities: the later enabled", [] {}, b},
      {"a higher priority", [&] { a->priority = 20; }, a},
      {"the higher one disabled", [&] { a->SetEnabled(false); }, b},
      {"enabled again at an equal priority: now the later",
       [&] {
         // The priority drops back to 10 while A is still disabled. Enabling it then puts it
         // behind B in the enabling order, and that alone makes it win the tie.
         a->priority = 10;
         a->SetEnabled(true);
       },
       a},
      {"its entity deactivated", [&] { a->entity().SetActive(false); }, b},
      {"a lower priority alone", [&] { b->priority = -5; }, b},
  };
  // Priorities are plain fields and changing one notifies nobody; the next Update has to pick up
  // the new winner.
  for (auto& s : steps) {
    s.change();
    rig.Update(1.0f / 60);
    EXPECT_EQ(brain->liveCamera(), s.live) << s.what;
    EXPECT_EQ(eyePosition(), s.live->transform().position()) << s.what;
  }
  b->SetEnabled(false);
  rig.Update(1.0f / 60);
  EXPECT_EQ(brain->liveCamera(), nullptr);
  EXPECT_EQ(eyePosition(), (Vec3{2, 0, 0})) << "the last pose stays";
}

TEST_F(CameraRigTest, APrioritySwitchBlendsEasedInAndOutOverTheBlendTime) {
  // The two cameras differ in position, rotation and field of view, so one blend shows that all
  // three are interpolated.
  VirtualCamera* a = Virtual("A", {0, 0, 0}, 10, Quat::Identity(), 40);
  VirtualCamera* b = Virtual("B", {10, 0, 0}, 5, Quat::AngleAxis(90, Vec3::Up()), 80);
  rig.Update(1.0f / 60);
  EXPECT_EQ(eyePosition(), (Vec3{0, 0, 0})) << "the first live camera is a cut";
  EXPECT_FALSE(brain->isBlending());

  b->priority = 20;
  // The ease is 3t² - 2t³: at t = 0.25 it gives 3/16 - 1/32 = 5/32, so x is 1.5625 where a linear
  // blend would give 2.5.
  rig.Update(0.125f);  // a quarter of the blend: the ease has covered 5/32
  EXPECT_TRUE(brain->isBlending());
  EXPECT_NEAR(eyePosition().x, 10 * 5.0f / 32, 1e-4f);
  // Seven steps add another 0.125 s, reaching t = 0.5 where the ease is exactly one half: x 5,
  // field of view 60 and a turn of 45 degrees.
  Run(7, 0.125f / 7);  // halfway, in smaller steps
  ExpectNear(eyePosition(), {5, 0, 0}, "halfway");
  EXPECT_NEAR(camera->fieldOfView, 60, 1e-3f);
  EXPECT_NEAR(AngleBetween(camera->transform().rotation(), Quat::AngleAxis(45, Vec3::Up())), 0,
              0.01f);
  Run(15, 1.0f / 60);  // 0.25 s more: done
  EXPECT_FALSE(brain->isBlending());
  ExpectNear(eyePosition(), {10, 0, 0}, "at B");
  EXPECT_FLOAT_EQ(camera->fieldOfView, 80);

  // Back to A halfway through a new blend, then to B again: the blend
  // starts from where the camera is, not from B.
  b->priority = 5;
  rig.Update(0.25f);
  ExpectNear(eyePosition(), {5, 0, 0}, "halfway back");
  b->priority = 20;
  // The interrupted blend left the camera at x 5, so half of the way to B is 5 + (10 - 5) / 2 =
  // 7.5. Starting from A would give 5, starting from B 10.
  rig.Update(0.25f);
  ExpectNear(eyePosition(), {7.5f, 0, 0}, "halfway from the halfway pose");
  (void)a;
}

TEST_F(CameraRigTest, ABlendFromADestroyedCameraStartsWhereItLeftTheCamera) {
  VirtualCamera* a = Virtual("A", {0, 0, 0}, 20);
  Virtual("B", {4, 0, 0}, 10);
  rig.Update(0.1f);
  // A is gone before the next Update, so the blend cannot read its start from A and must use the
  // pose the real camera still has: halfway from 0 to 4 is 2.
  scene.DestroyImmediate(&a->entity());
  rig.Update(0.25f);
  EXPECT_TRUE(brain->isBlending()) << "it had a live camera: a blend, not a cut";
  ExpectNear(eyePosition(), {2, 0, 0}, "halfway");
}

TEST_F(CameraRigTest, ABlendTimeOfZeroCuts) {
  brain->blendTime = 0;
  Virtual("A", {0, 0, 0}, 10);
  VirtualCamera* b = Virtual("B", {3, 0, 0}, 5);
  rig.Update(0.1f);
  b->priority = 11;
  // Even a 1 ms step must land exactly on B, without a division by the zero blend time spoiling
  // the pose.
  rig.Update(0.001f);
  EXPECT_EQ(eyePosition(), (Vec3{3, 0, 0}));
  EXPECT_FALSE(brain->isBlending());
}

TEST_F(CameraRigTest, FollowAndLookAtPlaceTheCameraInTheChosenSpace) {
  brain->blendTime = 0;  // the second case replaces the first: no blend between them
  Entity* runner = scene.CreateEntity("Runner");
  runner->transform().SetPosition({1, 0, 5});
  runner->transform().SetRotation(Quat::AngleAxis(90, Vec3::Up()));  // facing +x
  struct Case {
    FollowSpace space;
    Vec3 expected;
  } cases[] = {
      {FollowSpace::Target, {1 - 6, 2, 5}},  // behind it: its -z is world -x
      {FollowSpace::World, {1, 2, 5 - 6}},
  };
  for (const Case& c : cases) {
    VirtualCamera* v = Virtual("Follow", {50, 50, 50}, 10);
    v->follow = &runner->transform();
    v->lookAt = &runner->transform();
    v->followOffset = {0, 2, -6};
    v->followSpace = c.space;
    // From (50, 50, 50), a damped first step of 1/60 s would cover under 2% of the way, so
    // reaching the goal at once shows that the first update skips damping.
    v->followDamping = {1, 1, 1};  // a camera just enabled starts at its goal all the same
    v->lookAtDamping = 1;
    rig.Update(1.0f / 60);
    ExpectNear(v->transform().position(), c.expected, "position");
    ExpectNear(eyePosition(), c.expected, "the real camera");
    Vec3 toTarget = (runner->transform().position() - c.expected).Normalized();
    ExpectNear(camera->transform().forward(), toTarget, "looks at the target");
    // Removed so that the next case starts with a fresh camera, which has no earlier pose to damp
    // from.
    scene.DestroyImmediate(&v->entity());
  }
}

// One follow camera in its own scene, run at a frame rate for one second
// while its target jumps away at the start and then moves steadily.
struct FollowRun {
  Vec3 position;
  Quat rotation;
};
// There is no Camera or CameraBrain here: the rig moves the virtual camera's own transform, and
// the result is read from there.
FollowRun RunFollow(int framesPerSecond, bool moving) {
  Scene scene;
  CameraRig rig(scene);
  Entity* target = scene.CreateEntity("Target");
  Entity* point = scene.CreateEntity("Point");
  point->transform().SetPosition({0, 0, 20});
  auto* v = scene.CreateEntity("Follow")->AddComponent<VirtualCamera>();
  v->follow = &target->transform();
  v->followSpace = FollowSpace::World;
  v->followOffset = {0, 2, -6};
  v->followDamping = {0.3f, 0, 0.6f};  // y is rigid
  v->lookAt = &point->transform();
  v->lookAtDamping = 0.25f;
  const float dt = 1.0f / static_cast<float>(framesPerSecond);
  // This settles the camera at (0, 2, -6) before the jump; without it the first update after the
  // jump would snap to the new goal and nothing would be damped.
  rig.Update(dt);  // starts at its goal
  target->transform().SetPosition({10, 3, 4});
  point->transform().SetPosition({-20, 5, 20});
  for (int i = 0; i < framesPerSecond; ++i) {
    // The target moves before the rig updates, so each frame chases the current position. Scaling
    // by dt gives 5 units over the second at either rate.
    if (moving) target->transform().Translate({5 * dt, 0, 0});
    rig.Update(dt);
  }
  return {v->transform().position(), v->transform().rotation()};
}

TEST(CameraRigDamping, TheSameTimeGetsTheSameDistanceAtAnyFrameRate) {
  // A jump: each axis closes exactly 1 - exp(-t / damping) of its gap.
  const Vec3 start{0, 2, -6}, goal{10, 5, -2};
  // After one second x is 10 - 10 * exp(-1 / 0.3), about 9.64, and z about -2.76. A damping of
  // zero puts y on its goal at once.
  const Vec3 exact{goal.x + (start.x - goal.x) * std::exp(-1 / 0.3f), goal.y,
                   goal.z + (start.z - goal.z) * std::exp(-1 / 0.6f)};
  FollowRun at30 = RunFollow(30, false), at60 = RunFollow(60, false);
  ExpectNear(at30.position, exact, "30 fps", 1e-3f);
  ExpectNear(at60.position, exact, "60 fps", 1e-3f);
  EXPECT_GT(goal.x - at60.position.x, 0.3f) << "damped: still on its way";
  EXPECT_NEAR(AngleBetween(at30.rotation, at60.rotation), 0, 0.05f) << "look-at damping";

  // A steady motion: the lag differs only by the sampling of the target.
  FollowRun moving30 = RunFollow(30, true), moving60 = RunFollow(60, true);
  // The target moves in steps, larger ones at 30 fps. By the end the motion adds a lag of about
  // 1.37 at 30 fps and 1.41 at 60, well inside the tolerance of 0.1.
  ExpectNear(moving30.position, moving60.position, "moving target", 0.1f);
  EXPECT_NEAR(AngleBetween(moving30.rotation, moving60.rotation), 0, 0.5f);
}

TEST_F(CameraRigTest, AVirtualCameraWhoseTargetIsDestroyedHoldsItsLastPose) {
  Entity* runner = scene.CreateEntity("Runner");
  VirtualCamera* v = Virtual("Follow", {}, 10);
  v->follow = &runner->transform();
  v->lookAt = &runner->transform();
  v->followDamping = {0.5f, 0.5f, 0.5f};
  v->lookAtDamping = 0.5f;
  rig.Update(1.0f / 60);
  runner->transform().SetPosition({3, 0, 8});
  Run(10, 1.0f / 60);  // on its way
  const Vec3 position = v->transform().position();
  const Quat rotation = v->transform().rotation();
  scene.DestroyImmediate(runner);
  Run(30, 1.0f / 60);
  // Compared exactly: without a target the pose must not drift at all, although damping was still
  // under way when the runner vanished.
  EXPECT_EQ(v->transform().position(), position);
  EXPECT_EQ(v->transform().rotation(), rotation);
  EXPECT_EQ(eyePosition(), position) << "still live";
  EXPECT_EQ(brain->liveCamera(), v);
}

TEST(CameraRigService, TakesInWhatWasEnabledBeforeItAndLeavesTheSceneWhenDestroyed) {
  RegisterRenderTypes(TypeRegistry::Global());
  Scene scene;
  Entity* eye = scene.CreateEntity("Eye");
  eye->AddComponent<Camera>();
  auto* brain = eye->AddComponent<CameraBrain>();
  // Both keep the default priority, so the winner depends purely on which was enabled first, a
  // fact the rig has to recover from a scene that was filled before it existed.
  auto* early = scene.CreateEntity("Early")->AddComponent<VirtualCamera>();
  auto* late = scene.CreateEntity("Late")->AddComponent<VirtualCamera>();
  late->transform().SetPosition({0, 7, 0});
  {
    // The inner block ends the rig's life while the scene and its cameras live on, which the
    // checks after it rely on.
    CameraRig rig(scene);
    EXPECT_EQ(scene.Service<CameraRig>(), &rig);
    EXPECT_EQ(rig.virtualCameras(), (std::vector<VirtualCamera*>{early, late}));
    rig.Update(0.1f);
    EXPECT_EQ(brain->liveCamera(), late) << "the enabling order was kept";
    late->SetEnabled(false);
    EXPECT_EQ(rig.virtualCameras(), (std::vector<VirtualCamera*>{early}));
  }
  EXPECT_EQ(scene.Service<CameraRig>(), nullptr);
  late->SetEnabled(true);  // no rig: nothing to join, nothing breaks
}

}  // namespace
}  // namespace engine

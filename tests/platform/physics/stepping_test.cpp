// Stepping: a fixed step count for a given sequence of frame times, the same
// results for the same inputs, the scene service, and no heap allocation per
// frame once the world is in a steady state.
#include <LinearMath/btAlignedAllocator.h>

#include <memory>

#include "platform/core/console.h"
#include "tests/platform/physics/physics_fixture.h"

#include "tests/support/allocations/allocation_count.h"

namespace engine::physics_test {
namespace {

using Stepping = PhysicsTest;
using testing_support::AllocationCount;

// Time left over from one frame counts towards the next: 60 frames of 16,666,667 ns make
// 1,000,000,020 ns, which is 50 steps of 20 ms with 20 ns to spare.
TEST_F(Stepping, AGivenSequenceOfFrameTimesGivesAFixedNumberOfSteps) {
  // 60 frames of 1/60 s at 50 steps per second: exactly 50 steps, no drift.
  for (int i = 0; i < 60; ++i) world.Step(16'666'667);
  EXPECT_EQ(world.StepCount(), 50u);
  Scene fresh;
  PhysicsWorld w(fresh);  // nothing carried over
  struct Frame {
    int64_t delta;
    // Steps expected from this frame, given what the earlier ones left over: 39,999,999 ns gives
    // one step and leaves 19,999,999, so the 1 ns after it completes another. The frame of -5 must
    // leave no debt, or the 100,000,000 that follows would give 4 steps instead of 5.
    int steps;
  } frames[] = {
      {5'000'000, 0},
      {14'999'999, 0},
      {1, 1},
      {39'999'999, 1},
      {1, 1},
      {0, 0},
      {-5, 0},
      {100'000'000, 5},
      {19'999'999, 0},
      {1, 1},
      {1'000'000'000, 8},  // capped at maxStepsPerFrame:
                           // the rest is dropped
      {19'999'999, 0},
      {1, 1},
  };
  uint64_t total = 0;
  for (auto& f : frames) {
    w.Step(f.delta);
    total += static_cast<uint64_t>(f.steps);
    EXPECT_EQ(w.lastFrameSteps(), f.steps) << "frame of " << f.delta << " ns";
  }
  // The table adds up to 18 steps.
  EXPECT_EQ(w.StepCount(), total);
}

TEST_F(Stepping, TheStepRateComesFromTheSettings) {
  PhysicsSettings settings;
  settings.stepsPerSecond = 60;
  settings.maxStepsPerFrame = 3;
  world.ApplySettings(settings);
  EXPECT_FLOAT_EQ(world.fixedDeltaTime(), 1.0f / 60);
  for (int i = 0; i < 60; ++i) world.Step(16'666'667);  // 1.00000002 s
  EXPECT_EQ(world.StepCount(), 60u);
  world.Step(1'000'000'000);
  EXPECT_EQ(world.lastFrameSteps(), 3);
  // A rate of zero has no step length, so it is refused and the rate of 60 stays. The capture is
  // set up before the call so that it sees the one line this writes.
  settings.stepsPerSecond = 0;
  ScopedConsoleCapture console;
  world.ApplySettings(settings);
  EXPECT_EQ(world.stepsPerSecond(), 60) << "refused";
  EXPECT_EQ(console.texts().size(), 1u);
}

TEST_F(Stepping, TheSameInputsGiveTheSameResults) {
  // Builds the same pile in the scene it is given, in the same order, and returns where the boxes
  // end up, so the two worlds differ in nothing but their identity.
  auto run = [](Scene& s, PhysicsWorld& w) {
    Entity* ground = s.CreateEntity("Ground");
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
    std::vector<Entity*> boxes;
    for (int i = 0; i < 10; ++i) {
      Entity* e = s.CreateEntity("B" + std::to_string(i));
      // Offsets and tilts vary from box to box so that the pile tumbles: box 4 starts at (0.3,
      // 5.4, 0.8), turned by 28 degrees.
      e->transform().SetPosition({0.3f * static_cast<float>(i % 3), 1.0f + 1.1f * i, 0.2f * i});
      e->transform().SetRotation(Quat::AngleAxis(7.0f * i, {1, 1, 0}));
      e->AddComponent<BoxCollider>();
      e->AddComponent<Rigidbody>();
      boxes.push_back(e);
    }
    // One round of these is 79 ms, so 200 frames are 3.95 s, or 197 steps, spread unevenly over
    // the frames.
    int64_t deltas[] = {16'666'667, 33'333'333, 8'000'000, 21'000'000};
    for (int i = 0; i < 200; ++i) w.Step(deltas[i % 4]);
    std::vector<Vec3> out;
    for (Entity* e : boxes) out.push_back(e->transform().position());
    return out;
  };
  Scene other;
  PhysicsWorld otherWorld(other);
  EXPECT_EQ(run(scene, world), run(other, otherWorld));
  EXPECT_EQ(world.StepCount(), otherWorld.StepCount());
}

TEST_F(Stepping, TheWorldIsTheScenesServiceForItsLifetime) {
  EXPECT_EQ(scene.Service<PhysicsWorld>(), &world);
  auto* collider = Make("Box", {})->AddComponent<BoxCollider>();
  EXPECT_EQ(collider->world(), &world);
  EXPECT_EQ(world.colliderCount(), 1u);
}

// Counts notifications without allocating.
class Counter : public Component, public CollisionHandler, public TriggerHandler {
 public:
  int events = 0;
  // A begin without contact points adds 100, which alone breaks the upper bound checked at the end
  // of the steady state test.
  void OnCollisionBegin(const Collision& c) override { events += c.contacts.empty() ? 100 : 1; }
  void OnCollisionEnd(const Collision&) override { ++events; }
  void OnTriggerEnter(Collider&) override { ++events; }
  void OnTriggerExit(Collider&) override { ++events; }
};

// Proves that the counter sees both sources of allocations; otherwise a count of 0 in the test
// below could just mean that it misses one.
TEST(AllocationCounter, CountsOperatorNewAndBulletsAllocator) {
  AllocationCount counting;
  auto owned = std::make_unique<int>(1);
  void* bullet = btAlignedAlloc(64, 16);
  EXPECT_EQ(counting.Stop(), 2u);
  btAlignedFree(bullet);
}

TEST_F(Stepping, ASteadyStateFrameAllocatesNothing) {
  Ground();
  std::vector<Entity*> lifts;
  Counter* counter = nullptr;
  for (int i = 0; i < 10; ++i) {
    float x = 3.0f * static_cast<float>(i);
    Entity* lift = Make("Lift" + std::to_string(i), {x, 2, 0});
    lift->AddComponent<BoxCollider>()->SetSize({2, 0.2f, 2});
    lift->AddComponent<Rigidbody>()->SetKinematic(true);
    lifts.push_back(lift);
    Entity* box = DynamicBox("Box" + std::to_string(i), {x, 2.6f, 0});
    auto* c = box->AddComponent<Counter>();
    if (i == 0) counter = c;
    Entity* zone = Make("Zone" + std::to_string(i), {x, 2.6f, 3});
    zone->AddComponent<SphereCollider>()->SetTrigger(true);
    zone->AddComponent<Counter>();
  }
  // A kinematic sweeper through the zones, and lifts that drop faster than
  // gravity: contacts and trigger overlaps begin and end in every cycle.
  Entity* sweeper = Make("Sweeper", {-2, 2.6f, 3});
  sweeper->AddComponent<SphereCollider>()->SetRadius(0.3f);
  sweeper->AddComponent<Rigidbody>()->SetKinematic(true);
  auto frame = [&](int i) {
    // One sine wave takes 50 frames. With frames of 20 ms the lift's peak acceleration is 0.5 * (2
    // * pi)^2, about 19.7, twice that of gravity, so the box on it is left behind.
    float phase = static_cast<float>(i % 50) / 50.0f * 6.2831853f;
    for (Entity* lift : lifts) {
      Vec3 p = lift->transform().position();
      lift->transform().SetPosition({p.x, 2 + 0.5f * std::sin(phase), p.z});
    }
    // A sweep takes 100 frames, passes the zones at x = 0 to 27, and then jumps back to x = -2.
    float s = static_cast<float>(i % 100) / 100.0f;
    sweeper->transform().SetPosition({-2 + 32 * s, 2.6f, 3});
    world.Step(kStep);
    scene.DeliverFirstFrames();
    scene.RunDestructionPass();
  };
  // Warms up for 8 lift waves and 4 sweeps, so that storage which grows on demand has reached its
  // size before counting starts. Frame 400 begins a new cycle of both, so the motion goes on
  // without a jump of its own.
  for (int i = 0; i < 400; ++i) frame(i);
  int before = counter->events;
  AllocationCount counting;
  for (int i = 400; i < 600; ++i) frame(i);
  // Stopped before the checks below, whose messages may allocate.
  EXPECT_EQ(counting.Stop(), 0u);
  EXPECT_GT(counter->events, before) << "contacts came and went while counting";
  EXPECT_LT(counter->events - before, 100) << "every begin had its contact points";
}

}  // namespace
}  // namespace engine::physics_test

namespace engine::physics_test {
namespace {

// Bodies piled at one point: past the bound of pairs kept, the rest pass
// through each other, said once, and the world steps on.
TEST_F(Stepping, PairsOfCollidersBeyondTheBoundAreNotCollidedWithOneWarning) {
  ScopedConsoleCapture capture;
  // The centres lie within 0.4 of each other, so the boxes overlap: 400 * 399 / 2 pairs.
  for (int i = 0; i < 400; ++i)  // 79,800 pairs
    DynamicBox("B" + std::to_string(i), {0.001f * static_cast<float>(i), 1, 0});
  for (int i = 0; i < 3; ++i) world.Step(20'000'000);
  EXPECT_EQ(world.StepCount(), 3u);
  int warnings = 0;
  for (auto& line : capture.sink().lines())
    warnings += line.text.find("pairs of colliders touch at once") != std::string::npos;
  // Three steps met the same pile, yet the warning comes once, not once per step or pair.
  EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace engine::physics_test

// Shared helpers for the physics tests: a live scene with its world, bodies
// and colliders made in one line, and a recording handler component.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/physics/bone_physics.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_handlers.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

namespace engine::physics_test {

// In nanoseconds, as PhysicsWorld::Step takes it. At 100 steps per second the same 20 ms makes two
// steps.
inline constexpr int64_t kStep = 20'000'000;  // one fixed step at 50 per second

// Records every physics notification as "label.Kind(other entity)"; a test may
// hook a reaction to a kind.
class Recorder : public Component,
                 public CollisionHandler,
                 public TriggerHandler,
                 public JointBreakHandler {
 public:
  // Not owned. While it is null no line is written, but the hook still runs.
  std::vector<std::string>* log = nullptr;
  std::string label = "recorder";
  // Called for collisions and triggers, not for joint breaks; empty means no reaction.
  std::function<void(const std::string& kind, Collider& other)> hook;
  std::vector<Collision> begins;  // the Begin payloads (contacts cleared: they live one delivery)
  // Own copies of the points, replaced by each later Begin that has contacts.
  std::vector<ContactPoint> firstContacts;
  Vec3 lastRelativeVelocity;

  // The contacts are valid only during this call, so the points are copied out before the stored
  // payload's contacts are emptied.
  void OnCollisionBegin(const Collision& c) override {
    if (!c.contacts.empty()) firstContacts.assign(c.contacts.begin(), c.contacts.end());
    lastRelativeVelocity = c.relativeVelocity;
    begins.push_back(c);
    begins.back().contacts = {};
    Note("Begin", *c.collider);
  }
  void OnCollisionEnd(const Collision& c) override { Note("End", *c.collider); }
  void OnTriggerEnter(Collider& other) override { Note("Enter", other); }
  void OnTriggerExit(Collider& other) override { Note("Exit", other); }
  // Names the joint's own entity, since a break has no other collider: a joint on "Part" logs
  // "part.Break(Part)".
  void OnJointBreak(Joint& joint, float) override {
    if (log) log->push_back(label + ".Break(" + joint.entity().name() + ")");
  }

 private:
  // Logs before calling the hook, so a reaction already finds its own line in the log.
  void Note(const std::string& kind, Collider& other) {
    if (log) log->push_back(label + "." + kind + "(" + other.entity().name() + ")");
    if (hook) hook(kind, other);
  }
};

// The member order matters: world is built on scene and destroyed before it, and log outlives the
// recorders in the scene that point at it.
class PhysicsTest : public ::testing::Test {
 protected:
  // A derived fixture that overrides this calls it first, as Joints does, so the types are
  // registered before components are added.
  void SetUp() override { RegisterPhysicsTypes(TypeRegistry::Global()); }

  // The position is in world space even under a parent: a part made at y = 4 under an anchor at y
  // = 5 hangs 1 below it.
  Entity* Make(const std::string& name, const Vec3& position, Transform* parent = nullptr) {
    Entity* e = scene.CreateEntity(name, parent);
    e->transform().SetPosition(position);
    return e;
  }
  // A static floor whose top is at y = 0.
  Entity* Ground(const std::string& name = "Ground") {
    Entity* e = Make(name, {0, -0.5f, 0});
    e->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    return e;
  }
  Entity* DynamicBox(const std::string& name, const Vec3& position, const Vec3& size = {1, 1, 1}) {
    Entity* e = Make(name, position);
    e->AddComponent<BoxCollider>()->SetSize(size);
    e->AddComponent<Rigidbody>();
    return e;
  }
  Entity* DynamicBall(const std::string& name, const Vec3& position, float radius = 0.5f) {
    Entity* e = Make(name, position);
    e->AddComponent<SphereCollider>()->SetRadius(radius);
    e->AddComponent<Rigidbody>();
    return e;
  }
  // Recorders made here share one log, which keeps the order of events across entities.
  Recorder* Record(Entity* e, const std::string& label) {
    auto* r = e->AddComponent<Recorder>();
    r->log = &log;
    r->label = label;
    return r;
  }
  // Counts calls to Step, not fixed steps: at 100 steps per second, Frames(10) makes 20.
  void Frames(int count, int64_t delta = kStep) {
    for (int i = 0; i < count; ++i) world.Step(delta);
  }
  int Count(const std::string& line) const {
    return static_cast<int>(std::count(log.begin(), log.end(), line));
  }

  std::vector<std::string> log;
  Scene scene;
  PhysicsWorld world{scene};
};

// The tolerance holds for each axis on its own, not for the distance.
inline void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance,
                       const char* what = "") {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

}  // namespace engine::physics_test

/*
 * Drops a box from y = 3 onto a floor whose top is at y = 0 and checks that it rests with its
 * centre half a box above it.
 */
#include <gtest/gtest.h>

#include "platform/physics/collider.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene.h"

namespace engine {
namespace {
TEST(PhysicsSmoke, BoxFallsOntoGround) {
  RegisterPhysicsTypes(TypeRegistry::Global());
  Scene scene;
  PhysicsWorld world(scene);
  Entity* ground = scene.CreateEntity("Ground");
  ground->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
  ground->transform().SetPosition({0, -0.5f, 0});
  Entity* box = scene.CreateEntity("Box");
  box->transform().SetPosition({0, 3, 0});
  box->AddComponent<BoxCollider>();
  box->AddComponent<Rigidbody>();
  // Four seconds in all: the 2.5 m drop takes about 0.7 s, the rest is for settling.
  for (int i = 0; i < 200; ++i) world.Step(20'000'000);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.05f);
  EXPECT_EQ(world.StepCount(), 200u);
}
}  // namespace
}  // namespace engine

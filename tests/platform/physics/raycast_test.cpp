// Ray casts: the nearest hit within maxDistance (a hit just beyond it is a
// miss), layer masks, triggers only when asked, parts of bodies.
#include "tests/platform/physics/physics_fixture.h"

namespace engine::physics_test {
namespace {

using Raycasts = PhysicsTest;

TEST_F(Raycasts, AHitJustBeyondMaxDistanceIsAMissAndJustInsideIsAHit) {
  Entity* wall = Make("Wall", {0, 0, 10});
  auto* box = wall->AddComponent<BoxCollider>();  // its near face at z = 9.5
  const Ray ray{{0, 0, 0}, {0, 0, 1}};
  for (float epsilon : {1e-2f, 1e-3f, 1e-4f}) {
    SCOPED_TRACE(epsilon);
    EXPECT_FALSE(world.Raycast(ray, 9.5f - epsilon));
    auto hit = world.Raycast(ray, 9.5f + epsilon);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, box);
    EXPECT_EQ(hit->rigidbody, nullptr);
    EXPECT_FLOAT_EQ(hit->distance, 9.5f);
    ExpectNear(hit->point, {0, 0, 9.5f}, 1e-5f);
    ExpectNear(hit->normal, {0, 0, -1}, 1e-6f);
  }
  EXPECT_TRUE(world.Raycast(ray, 9.5f)) << "exactly at maxDistance is a hit";
  EXPECT_TRUE(world.Raycast(ray)) << "no limit";
  EXPECT_FALSE(world.Raycast({{0, 0, 0}, {0, 0, -1}})) << "behind";
  EXPECT_FALSE(world.Raycast({{0, 2, 0}, {0, 0, 1}})) << "passes above";
}

TEST_F(Raycasts, TheNearestOfSeveralShapesIsHitWithItsSurfaceNormal) {
  Make("Far", {0, 0, 20})->AddComponent<BoxCollider>();
  auto* sphere = Make("Ball", {0, 0, 12})->AddComponent<SphereCollider>();
  sphere->SetRadius(2);
  auto hit = world.Raycast({0, 0, 0}, {0, 0, 2});  // the direction need not be unit
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, sphere);
  EXPECT_NEAR(hit->distance, 10, 1e-5f);
  ExpectNear(hit->normal, {0, 0, -1}, 1e-5f);

  auto* capsule = Make("Capsule", {0, 0, 6})->AddComponent<CapsuleCollider>();
  capsule->SetDirection(0);  // lying along x, 2 long, radius 0.5
  hit = world.Raycast({0.9f, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, capsule);
  // The cap's sphere centred at (0.5, 0, 6) meets the ray at z = 6 - 0.3.
  // Bullet's cast of a curved surface stops short of it by at most a
  // millimetre, never beyond it.
  const Vec3 cap{0.5f, 0, 6};
  EXPECT_LE(hit->distance, 5.7f + 1e-5f);
  EXPECT_GE((hit->point - cap).Length(), 0.5f - 1e-5f);
  EXPECT_LE((hit->point - cap).Length(), 0.5f + 1e-3f);
  ExpectNear(hit->normal, {0.8f, 0, -0.6f}, 1e-3f);
  hit = world.Raycast({0, 0, 0}, {0, 0, 1});
  EXPECT_NEAR(hit->distance, 5.5f, 1e-5f);

  // A box turned 45 degrees about y shows its edge at z = 3 - sqrt(0.5).
  Entity* turned = Make("Turned", {0, 0, 3});
  turned->transform().SetRotation(Quat::AngleAxis(45, {0, 1, 0}));
  auto* diamond = turned->AddComponent<BoxCollider>();
  hit = world.Raycast({0.1f, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, diamond);
  EXPECT_NEAR(hit->distance, 3 - std::sqrt(0.5f) + 0.1f, 1e-4f);
  ExpectNear(hit->normal, Vec3{1, 0, -1}.Normalized(), 1e-4f);  // the face toward -z, +x
}

TEST_F(Raycasts, LayerMasksAndTriggersChooseWhatIsHit) {
  Entity* near = Make("Near", {0, 0, 5});
  near->SetLayer(3);
  near->AddComponent<BoxCollider>();
  Entity* zone = Make("Zone", {0, 0, 2});
  zone->AddComponent<SphereCollider>()->SetTrigger(true);
  auto* far = Make("Far", {0, 0, 10})->AddComponent<BoxCollider>();
  const Ray ray{{0, 0, 0}, {0, 0, 1}};
  EXPECT_EQ(world.Raycast(ray)->collider->entity().name(), "Near") << "triggers skipped";
  EXPECT_EQ(world.Raycast(ray, 100, kAllLayers, QueryTriggers::Collide)->collider->entity().name(),
            "Zone");
  EXPECT_EQ(world.Raycast(ray, 100, ~(1u << 3))->collider, far);
  EXPECT_EQ(world.Raycast(ray, 100, 1u << 3)->collider->entity().name(), "Near");
  EXPECT_FALSE(world.Raycast(ray, 100, 1u << 4));
}

TEST_F(Raycasts, ARayStartingInsideAColliderDoesNotHitIt) {
  Make("Room", {0, 0, 0})->AddComponent<BoxCollider>()->SetSize({4, 4, 4});
  auto* beyond = Make("Beyond", {0, 0, 6})->AddComponent<BoxCollider>();
  auto hit = world.Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, beyond);
  // Just inside a face, heading deeper in or out through it.
  EXPECT_FALSE(world.Raycast({0, 0, 1.99f}, {0, 0, -1}));
  EXPECT_EQ(world.Raycast({0, 0, 1.99f}, {0, 0, 1})->collider, beyond);
  // Inside a ball, off its centre, heading through the centre.
  Make("Ball", {10, 0, 0})->AddComponent<SphereCollider>();
  EXPECT_FALSE(world.Raycast({10, 0.3f, 0}, {0, -1, 0}));
  EXPECT_FALSE(world.Raycast({10, 0.49f, 0}, {0, -1, 0}));
  // Inside one part of a body, with another part of it ahead.
  Entity* cart = Make("Cart", {20, 0, 0});
  cart->AddComponent<Rigidbody>()->SetKinematic(true);
  Make("Front", {20, 0, 0}, &cart->transform())->AddComponent<SphereCollider>();
  auto* back = Make("Back", {20, -3, 0}, &cart->transform())->AddComponent<SphereCollider>();
  hit = world.Raycast({20, 0.2f, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, back);
  EXPECT_NEAR(hit->distance, 2.7f, 1e-4f);
  // On a surface is not inside: heading in, it is a hit right there.
  hit = world.Raycast({0, 0, 5.5f}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, beyond);
  EXPECT_NEAR(hit->distance, 0, 1e-6f);
}

TEST_F(Raycasts, EachPartOfABodyIsHitByItsOwnLayer) {
  Entity* cart = Make("Cart", {0, 0, 0});
  auto* body = cart->AddComponent<Rigidbody>();
  body->SetKinematic(true);
  Entity* bumper = Make("Bumper", {0, 0, 3}, &cart->transform());
  bumper->SetLayer(5);
  bumper->AddComponent<BoxCollider>();
  auto* seat = Make("Seat", {0, 0, 6}, &cart->transform())->AddComponent<BoxCollider>();
  Entity* sensor = Make("Sensor", {0, 0, 1}, &cart->transform());
  auto* zone = sensor->AddComponent<SphereCollider>();
  zone->SetTrigger(true);
  const Ray ray{{0, 0, -5}, {0, 0, 1}};
  auto hit = world.Raycast(ray);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->entity().name(), "Bumper");
  EXPECT_EQ(hit->rigidbody, body);
  EXPECT_NEAR(hit->distance, 7.5f, 1e-4f);
  hit = world.Raycast(ray, 100, ~(1u << 5));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, seat);
  EXPECT_EQ(hit->rigidbody, body);
  EXPECT_NEAR(hit->distance, 10.5f, 1e-4f);
  EXPECT_FALSE(world.Raycast(ray, 100, 1u << 7)) << "no part on that layer";
  // A trigger on a body's branch is its own object and still names the body.
  hit = world.Raycast(ray, 100, kAllLayers, QueryTriggers::Collide);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, zone);
  EXPECT_EQ(hit->rigidbody, body);
  EXPECT_NEAR(hit->distance, 5.5f, 1e-4f);
}

TEST_F(Raycasts, PartsOfBodiesAreHitWhereTheBodyIsAfterTheStep) {
  Ground();
  Entity* cart = Make("Cart", {0, 3, 0});
  auto* body = cart->AddComponent<Rigidbody>();
  auto* wheel = Make("Wheel", {2, 3, 0}, &cart->transform())->AddComponent<SphereCollider>();
  EXPECT_EQ(world.Raycast({2, 10, 0}, {0, -1, 0})->collider, wheel) << "seen before any step";
  Frames(10);
  float top = wheel->transform().position().y + 0.5f;
  auto hit = world.Raycast({2, 10, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, wheel);
  EXPECT_EQ(hit->rigidbody, body);
  EXPECT_NEAR(hit->distance, 10 - top, 1e-4f);
}

TEST_F(Raycasts, AFastBodyIsHitWhereTheLastStepLeftIt) {
  Entity* puck = DynamicBox("Puck", {0, 0, 0});
  auto* body = puck->GetComponent<Rigidbody>();
  body->SetUseGravity(false);
  body->SetVelocity({50, 0, 0});  // a metre a step: clear of where it was
  Frames(1);
  float x = puck->transform().position().x;
  ASSERT_GT(x, 0.9f);
  auto hit = world.Raycast({x + 0.3f, 5, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->rigidbody, body);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);
  EXPECT_FALSE(world.Raycast({x - 0.9f, 5, 0}, {0, -1, 0})) << "nor where it was";
}

TEST_F(Raycasts, MovedStaticCollidersAreSeenAfterSyncTransformsOrTheNextStep) {
  Entity* door = Make("Door", {0, 0, 5});
  door->AddComponent<BoxCollider>();
  EXPECT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, 10));
  door->transform().SetPosition({0, 5, 5});
  world.SyncTransforms();
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, 10));
  EXPECT_TRUE(world.Raycast({0, 5, 0}, {0, 0, 1}, 10));
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}, 10)) << "no direction";
  EXPECT_FALSE(world.Raycast({0, 5, 0}, {0, 0, 1}, -1)) << "negative distance";
}

}  // namespace
}  // namespace engine::physics_test

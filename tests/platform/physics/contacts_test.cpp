// Contacts and triggers: begin and end once each, with the right parties, in
// a stable order, through the one error policy; the world stays consistent
// when handlers destroy, deactivate or re-parent things.
#include <stdexcept>

#include "platform/core/console.h"
#include "tests/platform/physics/physics_fixture.h"

namespace engine::physics_test {
namespace {

using Contacts = PhysicsTest;

// Follows one contact through its whole life: a fall of 1.5 units to the ground, a long rest, then
// a lift. Both sides are recorded, since each gets its own view of the contact, with the other
// party, the normal and the relative velocity mirrored.
TEST_F(Contacts, ALandingBoxBeginsOnceWithBothPartiesAndEndsOnceWhenLifted) {
  Entity* ground = Ground();
  Entity* box = DynamicBox("Box", {0, 2, 0});
  Recorder* onGround = Record(ground, "ground");
  Recorder* onBox = Record(box, "box");

  Frames(150);  // falls, lands, rests (and goes to sleep)
  EXPECT_EQ(Count("box.Begin(Ground)"), 1);
  EXPECT_EQ(Count("ground.Begin(Box)"), 1);
  EXPECT_EQ(Count("box.End(Ground)"), 0);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
  ASSERT_EQ(onBox->begins.size(), 1u);
  EXPECT_EQ(onBox->begins[0].collider, ground->GetComponent<Collider>());
  EXPECT_EQ(onBox->begins[0].rigidbody, nullptr) << "the ground is static";
  EXPECT_EQ(onBox->begins[0].thisCollider, box->GetComponent<Collider>());
  ASSERT_EQ(onGround->begins.size(), 1u);
  EXPECT_EQ(onGround->begins[0].rigidbody, box->GetComponent<Rigidbody>());
  // The box hit the ground going down: from the box's side the ground comes up.
  EXPECT_GT(onBox->lastRelativeVelocity.y, 1.0f);
  // A fall of 1.5 units ends at about sqrt(2 * 9.81 * 1.5) = 5.4 units per second, so a limit of 1
  // leaves wide room and mainly pins down the sign.
  EXPECT_LT(onGround->lastRelativeVelocity.y, -1.0f);
  ASSERT_FALSE(onBox->firstContacts.empty());
  ExpectNear(onBox->firstContacts[0].normal, {0, 1, 0}, 1e-3f, "normal toward the box");
  EXPECT_LE(onBox->firstContacts[0].separation, 0);
  ExpectNear(onGround->firstContacts[0].normal, {0, -1, 0}, 1e-3f, "normal toward the ground");
  EXPECT_EQ(world.touchingPairCount(), 1u);

  box->transform().SetPosition({0, 5, 0});  // game code lifts it: a teleport
  Frames(1);
  EXPECT_EQ(Count("box.End(Ground)"), 1);
  EXPECT_EQ(Count("ground.End(Box)"), 1);
  // From y = 5 the box falls only about a quarter of a unit in these frames, so it cannot land
  // again and start a second contact.
  Frames(10);
  EXPECT_EQ(Count("box.End(Ground)"), 1) << "ended once";
  EXPECT_EQ(world.touchingPairCount(), 0u);
}

TEST_F(Contacts, ABallPassesThroughATriggerEnteringAndExitingOnce) {
  Entity* zone = Make("Zone", {0, 5, 0});
  // The zone has no Rigidbody and so stays in place; the falling ball supplies the moving body
  // that the pair needs.
  zone->AddComponent<BoxCollider>()->SetTrigger(true);
  Entity* ball = DynamicBall("Ball", {0, 8, 0}, 0.25f);
  Record(zone, "zone");
  Record(ball, "ball");
  // 100 steps of 0.02 s are 2 s of free fall, about 19.6 units, which takes the ball from y = 8
  // right through the zone between 4.5 and 5.5.
  Frames(100);
  // The zone was made before the ball, so its side is told first both on entering and on leaving.
  EXPECT_EQ(log, (std::vector<std::string>{"zone.Enter(Ball)", "ball.Enter(Zone)",
                                           "zone.Exit(Ball)", "ball.Exit(Zone)"}));
  EXPECT_LT(ball->transform().position().y, 3.0f) << "a trigger pushes nothing";
  EXPECT_LT(ball->GetComponent<Rigidbody>()->velocity().y, -5.0f);
}

TEST_F(Contacts, AStaticTriggerIgnoresStaticColliders) {
  Ground();
  Entity* zone = Make("Zone", {0, 0, 0});
  zone->AddComponent<BoxCollider>()->SetTrigger(true);
  Record(zone, "zone");
  // The zone overlaps the ground from the start, so the empty log comes from the rule that two
  // colliders without a body are not reported, not from a lack of overlap.
  Frames(10);
  EXPECT_TRUE(log.empty());
}

TEST_F(Contacts, AKinematicBodyWithATriggerMeetsStaticTriggersAndPushesDynamicBodies) {
  Entity* coin = Make("Coin", {3, 0.5f, 0});
  coin->AddComponent<SphereCollider>()->SetTrigger(true);
  Record(coin, "coin");
  Entity* crate = DynamicBox("Crate", {6, 0.5f, 0});
  // Without gravity the crate floats at the runner's height, as there is no ground in this test to
  // hold it up.
  crate->GetComponent<Rigidbody>()->SetUseGravity(false);
  Entity* runner = Make("Runner", {0, 0.5f, 0});
  runner->AddComponent<Rigidbody>()->SetKinematic(true);
  runner->AddComponent<BoxCollider>();
  // The magnet has no Rigidbody of its own, so its collider joins the body of its parent, the
  // runner, and moves with it.
  Entity* magnet = Make("Magnet", {0, 0.5f, 0}, &runner->transform());
  magnet->AddComponent<SphereCollider>()->SetTrigger(true);
  Record(runner, "runner");
  // The runner moves 0.1 before each step, so it goes from x = 0 to x = 10 in small moves: past
  // the coin at 3 and into the crate at 6. One large move could jump over both.
  for (int i = 0; i < 100; ++i) {
    runner->transform().Translate({0.1f, 0, 0});
    world.Step(kStep);
  }
  EXPECT_EQ(Count("coin.Enter(Magnet)"), 1);
  EXPECT_EQ(Count("coin.Enter(Runner)"), 1);
  // Once for its own box, once for the magnet (a part of its body).
  EXPECT_EQ(Count("runner.Enter(Coin)"), 2);
  EXPECT_EQ(Count("coin.Exit(Magnet)"), 1);
  EXPECT_EQ(Count("runner.Begin(Crate)"), 1);
  // The runner ends at x = 10 with its front face at 10.5, so a crate pushed ahead of it has its
  // centre near 11.
  EXPECT_GT(crate->transform().position().x, 10.0f) << "pushed along";
  EXPECT_EQ(magnet->GetComponent<Collider>()->attachedRigidbody(),
            runner->GetComponent<Rigidbody>());
}

TEST_F(Contacts, APartOfACompoundBodyReportsToItsOwnEntityAndToTheBodys) {
  Ground();
  Entity* cart = Make("Cart", {0, 3, 0});
  // The cart has a body but no collider: its shape is made of the two wheels below it. A wheel's
  // contact is told to the wheel and again to the cart, which is why the cart counts two.
  cart->AddComponent<Rigidbody>();
  Entity* wheel = Make("Wheel", {1, 2.5f, 0}, &cart->transform());
  wheel->AddComponent<SphereCollider>();
  Entity* other = Make("OtherWheel", {-1, 2.5f, 0}, &cart->transform());
  other->AddComponent<SphereCollider>();
  Record(cart, "cart");
  Record(wheel, "wheel");
  Frames(120);
  EXPECT_EQ(Count("wheel.Begin(Ground)"), 1);
  EXPECT_EQ(Count("cart.Begin(Ground)"), 2) << "once for each wheel";
  EXPECT_NEAR(wheel->transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(other->transform().position().y, 0.5f, 0.03f);
  EXPECT_EQ(wheel->GetComponent<Collider>()->attachedRigidbody(), cart->GetComponent<Rigidbody>());
}

TEST_F(Contacts, NotificationsComeInCreationOrderOfTheColliders) {
  Ground();
  std::vector<Entity*> boxes;
  for (int i = 0; i < 4; ++i)
    boxes.push_back(DynamicBox("B" + std::to_string(i), {i * 2.0f, 0.49f, 0}));
  for (Entity* b : boxes) Record(b, b->name());
  // The boxes start with their centres at 0.49 and so reach 0.01 into the ground. All four
  // contacts therefore begin in the same step, and the log shows the order of telling rather than
  // the order of landing.
  Frames(5);
  EXPECT_EQ(log, (std::vector<std::string>{"B0.Begin(Ground)", "B1.Begin(Ground)",
                                           "B2.Begin(Ground)", "B3.Begin(Ground)"}));
}

TEST_F(Contacts, TheLayerMatrixKeepsLayersApart) {
  Entity* ground = Ground();
  ground->SetLayer(9);
  Entity* ghost = DynamicBox("Ghost", {0, 1, 0});
  ghost->SetLayer(8);
  Entity* solid = DynamicBox("Solid", {3, 1, 0});
  solid->SetLayer(7);
  // Ghost and ground are on the two layers named here, while Solid on layer 7 still meets layer 9.
  // Solid serves as the control: it shows that the ground itself works.
  world.SetLayerCollision(8, 9, false);
  Record(ground, "ground");
  Frames(60);
  EXPECT_LT(ghost->transform().position().y, -2.0f) << "fell through";
  EXPECT_NEAR(solid->transform().position().y, 0.5f, 0.02f);
  EXPECT_EQ(log, (std::vector<std::string>{"ground.Begin(Solid)"}));
  EXPECT_FALSE(world.layerMatrix().Collides(8, 9));
  EXPECT_TRUE(world.layerMatrix().Collides(7, 9));

  // Changing an entity's layer applies at the next step.
  solid->SetLayer(8);
  // Solid was at rest on the ground, so the layer change has to end an existing contact and set
  // the body falling. In 0.6 s it drops about 1.8 units, from 0.5 to well below the limit.
  Frames(30);
  EXPECT_LT(solid->transform().position().y, -0.5f);
  EXPECT_EQ(Count("ground.End(Solid)"), 1);
}

TEST_F(Contacts, EachPartOfABodyMeetsOthersByItsOwnLayer) {
  Entity* ground = Ground();
  ground->SetLayer(9);
  world.SetLayerCollision(5, 9, false);
  world.SetLayerCollision(5, 6, false);
  // A body whose left wheel is on layer 5 (not meeting the ground) and whose
  // right wheel is on the default layer: it rests on the right wheel only.
  Entity* cart = Make("Cart", {0, 2, 0});
  // Axis 2 is z. With support under the right wheel alone the cart would tip over to the left, so
  // this rotation is frozen to keep the wheels level.
  cart->AddComponent<Rigidbody>()->SetFreezeRotation(2, true);
  Entity* left = Make("Left", {-1, 1.5f, 0}, &cart->transform());
  left->AddComponent<SphereCollider>();
  left->SetLayer(5);
  Entity* right = Make("Right", {1, 1.5f, 0}, &cart->transform());
  right->AddComponent<SphereCollider>();
  Record(left, "left");
  Record(right, "right");
  // A trigger on layer 6 does not see the left wheel either.
  Entity* zone = Make("Zone", {0, 0.5f, 0});
  // At 4 units wide the zone reaches from x = -2 to 2 and both wheels pass into it, so the left
  // wheel's silence is due to its layer and not to its position.
  zone->AddComponent<BoxCollider>()->SetSize({4, 1, 1});
  zone->GetComponent<Collider>()->SetTrigger(true);
  zone->SetLayer(6);
  Frames(60);
  // The right wheel's lower edge starts at y = 1, level with the top of the zone, and the ground
  // lies 1 unit further down. That is why Enter comes before Begin.
  EXPECT_EQ(log, (std::vector<std::string>{"right.Enter(Zone)", "right.Begin(Ground)"}));
  EXPECT_NEAR(right->transform().position().y, 0.5f, 0.05f);
}

TEST_F(Contacts, SettingsNameTheLayerPairsThatDoNotCollide) {
  PhysicsSettings settings;
  // The pairs listed here are the ones that do not collide. The box goes on layer 3 and the ground
  // on layer 4, so the box falls through.
  settings.ignoredLayerPairs = {{3, 4}};
  world.ApplySettings(settings);
  Entity* ground = Ground();
  ground->SetLayer(4);
  Entity* box = DynamicBox("Box", {0, 1, 0});
  box->SetLayer(3);
  Frames(50);
  EXPECT_LT(box->transform().position().y, -1.0f);
}

// A handler that fails on each contact it is told of. The test puts one on both parties to see
// that an exception stops neither the same entity's recorder nor the other side.
class Thrower : public Component, public CollisionHandler {
 public:
  void OnCollisionBegin(const Collision&) override { throw std::runtime_error("boom"); }
};

TEST_F(Contacts, AThrowingHandlerIsLoggedAndTheOtherHandlersStillRun) {
  TypeRegistry::Global().Register<Thrower, Component>("Thrower");
  ScopedConsoleCapture console;
  Entity* ground = Ground();
  Entity* box = DynamicBox("Box", {0, 0.49f, 0});
  // The thrower is added before the recorder on both entities, so the recorder is the later
  // component whose call the exception could have cut off.
  box->AddComponent<Thrower>();
  Record(box, "box");
  ground->AddComponent<Thrower>();
  Record(ground, "ground");
  Frames(3);
  // The ground was made first: its side is told first.
  EXPECT_EQ(log, (std::vector<std::string>{"ground.Begin(Box)", "box.Begin(Ground)"}));
  auto lines = console.texts();
  // Three frames run, but a contact begins once, so each of the two throwers leaves a single line.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "exception in OnCollisionBegin of Ground (Thrower): boom");
  EXPECT_EQ(lines[1], "exception in OnCollisionBegin of Box (Thrower): boom");
}

TEST_F(Contacts, AHandlerDestroysItsOwnEntityAndDeactivatesTheOtherParty) {
  // Made first, the box has the lowest serial: its side of each pair is told first.
  Entity* box = DynamicBox("Box", {0, 0.49f, 0});
  Entity* ground = Ground();
  Entity* bystander = DynamicBox("Bystander", {3, 0.49f, 0});
  Recorder* onBox = Record(box, "box");
  Record(ground, "ground");
  Record(bystander, "bystander");
  onBox->hook = [&](const std::string& kind, Collider& other) {
    if (kind != "Begin") return;
    // Destroy only marks the box, which stays in the world until RunDestructionPass, whereas
    // SetActive(false) takes the ground out at once. The collider count of 2 after this frame, the
    // box and the bystander, rests on that difference.
    scene.Destroy(box);
    other.entity().SetActive(false);
  };
  Frames(1);
  // The ground went inactive before its side was told: its handlers are off.
  // The bystander's contact with the ground happened all the same.
  EXPECT_EQ(log, (std::vector<std::string>{"box.Begin(Ground)", "bystander.Begin(Ground)"}));
  EXPECT_EQ(world.colliderCount(), 2u) << "the ground left at once, the box is still there";
  scene.RunDestructionPass();
  EXPECT_EQ(world.colliderCount(), 1u);  // the bystander
  EXPECT_EQ(world.bodyCount(), 1u);
  EXPECT_EQ(world.simulatedObjectCount(), 1);
  Frames(5);
  EXPECT_EQ(log, (std::vector<std::string>{"box.Begin(Ground)", "bystander.Begin(Ground)",
                                           "bystander.End(Ground)"}))
      << "the destroyed box ends silently; the inactive ground's contact ends for the other";
  EXPECT_EQ(world.touchingPairCount(), 0u);
  // Five steps of 0.02 s give a fall of roughly 0.05 to 0.06 from about 0.49, just enough to pass
  // the limit of 0.46.
  EXPECT_LT(bystander->transform().position().y, 0.46f) << "falls: the ground is inactive";
  // Back on: the world takes the ground in again; no ghost of the box.
  bystander->transform().SetPosition({3, 0.49f, 0});
  // Clears the speed gained in the fall, so that the bystander meets the returning ground at rest.
  bystander->GetComponent<Rigidbody>()->SetVelocity({});
  ground->SetActive(true);
  Frames(1);
  EXPECT_EQ(Count("ground.Begin(Bystander)"), 1);
  // One for the first frame and one for the ground's return, since the contact ended in between.
  EXPECT_EQ(Count("bystander.Begin(Ground)"), 2);
  EXPECT_EQ(Count("ground.Begin(Box)"), 0);
  EXPECT_EQ(world.touchingPairCount(), 1u);
}

TEST_F(Contacts, DestroyingImmediatelyInsideANotificationSkipsTheRestForIt) {
  Ground();
  Entity* a = DynamicBox("A", {0, 0.49f, 0});
  // A's top is at 0.99 and B's underside at 0.98, so A touches both the ground and B in the first
  // step. Both pairs are then waiting to be told when the hook runs.
  Entity* b = DynamicBox("B", {0, 1.48f, 0});  // rests on A
  Recorder* onA = Record(a, "a");
  Record(b, "b");
  onA->hook = [&](const std::string& kind, Collider& other) {
    // The pair with the ground is told first. Destroying B at this point, while its own pair is
    // still waiting, must drop that pair for both sides, so A hears nothing of B either.
    if (kind == "Begin" && other.entity().name() == "Ground") scene.DestroyImmediate(b);
  };
  Frames(3);
  EXPECT_EQ(Count("a.Begin(Ground)"), 1);
  EXPECT_EQ(Count("b.Begin(A)"), 0) << "B died before its turn";
  EXPECT_EQ(Count("a.Begin(B)"), 0);
  scene.RunDestructionPass();
  Frames(3);
  EXPECT_EQ(world.colliderCount(), 2u);
  EXPECT_EQ(world.touchingPairCount(), 1u);
}

TEST_F(Contacts, ADeactivatedPartyEndsItsContactsForTheOther) {
  Entity* ground = Ground();
  Entity* box = DynamicBox("Box", {0, 0.55f, 0});
  Record(ground, "ground");
  Frames(20);
  // Leaving the world and ending the contact are separate moments: the object count drops
  // immediately, but the ground is told End during the next step.
  box->SetActive(false);
  EXPECT_EQ(world.simulatedObjectCount(), 1) << "left at once";
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"ground.Begin(Box)", "ground.End(Box)"}));
}

TEST_F(Contacts, ABodyDeactivatedAndReactivatedKeepsItsPose) {
  Ground();
  Entity* box = DynamicBox("Box", {0, 4, 0});
  box->transform().SetRotation(Quat::AngleAxis(30, {0, 1, 0}));
  // After 0.4 s the box has fallen about 0.8 of the 3.5 units to its resting height, so it is
  // switched off in mid-air.
  Frames(20);  // falling
  Vec3 position = box->transform().position();
  Quat rotation = box->transform().rotation();
  box->SetActive(false);
  Frames(30);
  ExpectNear(box->transform().position(), position, 0, "still while inactive");
  box->SetActive(true);
  EXPECT_EQ(box->transform().position(), position);
  EXPECT_EQ(box->transform().rotation(), rotation);
  world.Step(kStep);
  // At its former fall speed of about 3.9 the box would move some 0.08 in one step. The limit of
  // 0.05 therefore holds only if the body starts again from near rest.
  EXPECT_NEAR(box->transform().position().y, position.y, 0.05f) << "goes on from where it was";
  Frames(100);
  EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
  // Resting, off and on: it stays where it rests.
  Vec3 resting = box->transform().position();
  // No step runs between off and on, so the body leaves and rejoins the world within one frame and
  // has to build its ground contact anew.
  box->SetActive(false);
  box->SetActive(true);
  Frames(20);
  // A fresh contact settles within a few millimetres.
  ExpectNear(box->transform().position(), resting, 5e-3f, "rests in place");
}

TEST_F(Contacts, AReparentedColliderMovesToItsNewBodyInTheSameFrame) {
  Entity* a = Make("A", {0, 10, 0});
  // With gravity off both bodies keep their places, so the part moves only by what the test does
  // to it.
  a->AddComponent<Rigidbody>()->SetUseGravity(false);
  Entity* b = Make("B", {5, 10, 0});
  b->AddComponent<Rigidbody>()->SetUseGravity(false);
  Entity* part = Make("Part", {0, 9, 0}, &a->transform());
  auto* collider = part->AddComponent<SphereCollider>();
  Frames(1);
  EXPECT_EQ(collider->attachedRigidbody(), a->GetComponent<Rigidbody>());
  part->transform().SetParent(&b->transform());
  // Brings the new parent into the world without a step, so the collider's body can be checked
  // before any simulation runs.
  world.SyncTransforms();
  EXPECT_EQ(collider->attachedRigidbody(), b->GetComponent<Rigidbody>());
  part->transform().SetParent(nullptr);
  Frames(1);
  EXPECT_EQ(collider->attachedRigidbody(), nullptr) << "static now";
  // The three are the bodies of A and B, which count although they are left without colliders, and
  // the part as a static object of its own.
  EXPECT_EQ(world.simulatedObjectCount(), 3);
  // A ray finds it where it is, as a static collider.
  auto hit = world.Raycast({0, 0, 0}, {0, 1, 0}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, collider);
  EXPECT_EQ(hit->rigidbody, nullptr);
  // Changing parents kept the part at y = 9, and its sphere has radius 0.5, so a ray going up from
  // the origin meets it at 9 - 0.5 = 8.5.
  EXPECT_NEAR(hit->distance, 8.5f, 1e-4f);
}

TEST_F(Contacts, RemovingTheRigidbodyLeavesItsCollidersStatic) {
  Ground();
  Entity* box = DynamicBox("Box", {0, 3, 0});
  Frames(5);
  float y = box->transform().position().y;
  // The body is removed in mid-fall. Its collider stays behind as a static one, so the height must
  // remain exactly the same and not merely close.
  scene.DestroyImmediate(box->GetComponent<Rigidbody>());
  EXPECT_EQ(world.bodyCount(), 0u);
  Frames(20);
  EXPECT_EQ(box->transform().position().y, y);
  EXPECT_EQ(box->GetComponent<Collider>()->attachedRigidbody(), nullptr);
}

TEST_F(Contacts, TheWorldTakesInWhatWasEnabledBeforeItAndLetsGoWhenItGoes) {
  // A scene apart from the fixture's, without a world at first, so the components are enabled
  // before there is anything to join.
  Scene other;
  Entity* box = other.CreateEntity("Box");
  box->AddComponent<BoxCollider>();
  auto* body = box->AddComponent<Rigidbody>();
  Entity* bare = other.CreateEntity("Bare");
  auto* lone = bare->AddComponent<SphereCollider>();
  EXPECT_EQ(lone->world(), nullptr) << "no world: nothing happens";
  {
    // The constructor makes the world the scene's PhysicsWorld service and takes in the components
    // already enabled. The end of this block destroys it, which must clear the service and each
    // component's pointer to it.
    PhysicsWorld late(other);
    EXPECT_EQ(other.Service<PhysicsWorld>(), &late);
    EXPECT_EQ(late.colliderCount(), 2u);
    EXPECT_EQ(late.bodyCount(), 1u);
    late.Step(kStep);
    EXPECT_LT(box->transform().position().y, 0);
    EXPECT_EQ(lone->world(), &late);
  }
  EXPECT_EQ(other.Service<PhysicsWorld>(), nullptr);
  EXPECT_EQ(lone->world(), nullptr);
  EXPECT_EQ(body->world(), nullptr);
  // The body was falling when its world went; without a world it reports zero velocity.
  EXPECT_EQ(body->velocity(), Vec3{});
  box->SetActive(false);  // no world to leave
  box->SetActive(true);
}

TEST_F(Contacts, BoundsFollowTheTransformAndTheShape) {
  Entity* e = Make("E", {1, 2, 3});
  e->transform().SetLocalScale({2, 2, 2});
  auto* box = e->AddComponent<BoxCollider>();
  box->SetCenter({0.5f, 0, 0});
  box->SetSize({1, 2, 3});
  Bounds b = box->bounds();
  // The scale applies to the offset and the size: the centre is 1 + 2 * 0.5 = 2 in x, and the
  // extents are half of {1, 2, 3} times 2.
  ExpectNear(b.center, {2, 2, 3}, 1e-5f);
  ExpectNear(b.extents, {1, 2, 3}, 1e-5f);
  e->transform().SetRotation(Quat::AngleAxis(90, {0, 0, 1}));
  b = box->bounds();
  // A quarter turn about z swings the offset of 1 from x to y, giving {1, 3, 3}, and swaps the x
  // and y extents.
  ExpectNear(b.center, {1, 3, 3}, 1e-5f);
  ExpectNear(b.extents, {2, 1, 3}, 1e-5f);
  auto* capsule = Make("C", {0, 0, 0})->AddComponent<CapsuleCollider>();
  // A capsule's height includes its round ends: the default one reaches 1 up and down and 0.5
  // sideways. Direction 0 lays the long side along x.
  ExpectNear(capsule->bounds().extents, {0.5f, 1, 0.5f}, 1e-5f);
  capsule->SetDirection(0);
  ExpectNear(capsule->bounds().extents, {1, 0.5f, 0.5f}, 1e-5f);
}

}  // namespace
}  // namespace engine::physics_test

namespace engine::physics_test {

// A box at rest falls asleep; a wall moved into it wakes it and pushes it
// instead of passing through.
TEST_F(Contacts, AMovedColliderWakesTheRestingBodyItTouches) {
  Ground();
  Entity* box = DynamicBox("Box", {0, 0.5f, 0});
  Entity* wall = Make("Wall", {-3, 1, 0});
  wall->AddComponent<BoxCollider>()->SetSize({1, 2, 4});
  Frames(200);  // 4 s: long enough to sleep
  const float restX = box->transform().position().x;
  for (int i = 0; i < 50; ++i) {
    // The wall has no Rigidbody and is moved through its transform alone. Its right face starts at
    // -2.5 and the box's left face is at -0.5, so at 0.06 a frame they meet around the 34th move.
    // The face ends at 0.5, which should carry the box about 1 unit.
    wall->transform().SetPosition({-3 + 0.06f * static_cast<float>(i + 1), 1, 0});
    Frames(1);
  }
  // The wall ends 3 units further right: the box goes with it.
  EXPECT_GT(box->transform().position().x, restX + 0.5f);
}

}  // namespace engine::physics_test

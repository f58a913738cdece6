// Joints and body parts: constraints made when both bodies are in the world,
// removed at once with the component; parts driven to their pose, and free
// once the drive and the joint are gone.
#include "tests/platform/physics/physics_fixture.h"

namespace engine::physics_test {
namespace {

class Joints : public PhysicsTest {
 protected:
  // A kinematic anchor at y = 5 and a dynamic part hanging 1 below it.
  void SetUp() override {
    PhysicsTest::SetUp();
    anchor = Make("Anchor", {0, 5, 0});
    anchor->AddComponent<SphereCollider>()->SetRadius(0.2f);
    anchorBody = anchor->AddComponent<Rigidbody>();
    anchorBody->SetKinematic(true);
    part = Make("Part", {0, 4, 0}, &anchor->transform());
    part->AddComponent<CapsuleCollider>()->SetHeight(1.0f);
    part->GetComponent<CapsuleCollider>()->SetRadius(0.2f);
    partBody = part->AddComponent<Rigidbody>();
  }

  Entity* anchor = nullptr;
  Rigidbody* anchorBody = nullptr;
  Entity* part = nullptr;
  Rigidbody* partBody = nullptr;
};

TEST_F(Joints, APartHeldByAFixedJointStaysAndFallsOnceTheJointIsDestroyed) {
  auto* joint = part->AddComponent<FixedJoint>();
  joint->connectedBody = anchorBody;
  Frames(50);
  EXPECT_TRUE(joint->IsConnected());
  EXPECT_EQ(world.constraintCount(), 1);
  ExpectNear(part->transform().position(), {0, 4, 0}, 0.02f, "held");
  EXPECT_GT(joint->appliedForce(), 0.5f * 9.81f) << "it carries the part's weight";

  scene.DestroyImmediate(joint);
  EXPECT_EQ(world.constraintCount(), 0) << "removed at once";
  Frames(25);  // half a second
  EXPECT_LT(part->transform().position().y, 4 - 0.5f * 9.81f * 0.25f + 0.1f);
}

TEST_F(Joints, AJointWaitsForItsConnectedBodyAndReconnectsWhenItComesBack) {
  auto* joint = part->AddComponent<FixedJoint>();
  joint->connectedBody = anchorBody;
  anchor->GetComponent<Rigidbody>()->SetEnabled(false);
  Frames(5);
  EXPECT_FALSE(joint->IsConnected());
  float fallen = part->transform().position().y;
  EXPECT_LT(fallen, 4.0f);
  part->transform().SetPosition({0, 4, 0});
  partBody->SetVelocity({});
  anchor->GetComponent<Rigidbody>()->SetEnabled(true);
  Frames(20);
  EXPECT_TRUE(joint->IsConnected());
  ExpectNear(part->transform().position(), {0, 4, 0}, 0.05f, "held again");
}

TEST_F(Joints, ACharacterJointKeepsThePivotAndLetsThePartSwing) {
  auto* joint = part->AddComponent<CharacterJoint>();
  joint->connectedBody = anchorBody;
  joint->anchor = {0, 1, 0};  // the pivot: the anchor's centre
  joint->axis = {0, 1, 0};
  joint->swingAxis = {1, 0, 0};
  joint->swing1Limit = 60;
  joint->swing2Limit = 60;
  partBody->AddImpulse({3, 0, 0});
  float widest = 0;
  for (int i = 0; i < 100; ++i) {
    world.Step(kStep);
    Vec3 tip = part->transform().position();
    EXPECT_NEAR(Vec3::Distance(tip, {0, 5, 0}), 1.0f, 0.05f) << "step " << i;
    widest = std::max(widest, std::fabs(tip.x));
  }
  EXPECT_GT(widest, 0.3f) << "it swung";
  EXPECT_LT(widest, std::sin(60 * Quat::kDegToRad) + 0.05f) << "within the swing limit";
}

TEST_F(Joints, AJointBrokenByTooMuchForceTellsItsEntityAndIsDestroyed) {
  auto* joint = part->AddComponent<FixedJoint>();
  joint->connectedBody = anchorBody;
  joint->breakForce = 1000;
  Record(part, "part");
  Frames(10);
  EXPECT_TRUE(joint->IsConnected());
  EXPECT_TRUE(log.empty());
  partBody->SetMass(500);  // far heavier than the joint can hold
  Frames(2);
  EXPECT_EQ(log, (std::vector<std::string>{"part.Break(Part)"}));
  EXPECT_TRUE(joint->broken());
  EXPECT_EQ(world.constraintCount(), 0);
  scene.RunDestructionPass();
  EXPECT_EQ(part->GetComponent<FixedJoint>(), nullptr);
  EXPECT_EQ(world.jointCount(), 0u);
}

TEST_F(Joints, ABodyPartFollowsItsPoseWobblesBackAndFallsFreeWithoutDriveAndJoint) {
  auto* joint = part->AddComponent<CharacterJoint>();
  joint->connectedBody = anchorBody;
  joint->anchor = {0, 1, 0};
  auto* bone = part->AddComponent<BonePhysics>();
  bone->spring = 200;
  bone->damper = 20;
  // The parent moves and turns: the part keeps its pose under it.
  for (int i = 0; i < 50; ++i) {
    anchor->transform().Translate({0.02f, 0, 0});
    world.Step(kStep);
  }
  Frames(50);
  ExpectNear(part->transform().position(), {1, 4, 0}, 0.05f, "follows its parent");
  // Knocked aside, it wobbles back to the pose.
  partBody->AddImpulse({2, 0, 0});
  Frames(3);
  EXPECT_GT(part->transform().position().x, 1.03f);
  Frames(100);
  ExpectNear(part->transform().position(), {1, 4, 0}, 0.05f, "back in pose");
  // Without the drive and the joint, it is a free body under gravity.
  scene.DestroyImmediate(bone);
  scene.DestroyImmediate(joint);
  Frames(25);
  EXPECT_LT(part->transform().position().y, 3.0f);
}

TEST_F(Joints, AChainOfNestedPartsHangsAndSwingsWithoutTearing) {
  // Three more parts, each the child of the one above (a limb), each joined
  // to its parent part: poses are written back parents first.
  std::vector<Entity*> chain{part};
  for (int i = 1; i <= 3; ++i) {
    Entity* link = Make("Link" + std::to_string(i), {0, 4.0f - i, 0}, &chain.back()->transform());
    link->AddComponent<CapsuleCollider>()->SetHeight(1.0f);
    link->GetComponent<CapsuleCollider>()->SetRadius(0.2f);
    link->AddComponent<Rigidbody>();
    auto* joint = link->AddComponent<CharacterJoint>();
    joint->connectedBody = chain.back()->GetComponent<Rigidbody>();
    joint->anchor = {0, 0.5f, 0};
    chain.push_back(link);
  }
  auto* top = part->AddComponent<CharacterJoint>();
  top->connectedBody = anchorBody;
  top->anchor = {0, 0.5f, 0};
  chain.back()->GetComponent<Rigidbody>()->AddImpulse({2, 0, 1});
  for (int i = 0; i < 150; ++i) {
    world.Step(kStep);
    for (size_t k = 1; k < chain.size(); ++k) {
      float gap =
          Vec3::Distance(chain[k]->transform().position(), chain[k - 1]->transform().position());
      ASSERT_NEAR(gap, 1.0f, 0.1f) << "link " << k << " at step " << i;
    }
  }
  EXPECT_GT(std::fabs(chain.back()->transform().position().x), 0.01f) << "it swung";
  EXPECT_EQ(world.constraintCount(), 4);
}

TEST_F(Joints, BodyPartsCollideAndArePushedBack) {
  part->AddComponent<BonePhysics>();
  // A ball thrown at the part pushes it; the part returns.
  Entity* ball = DynamicBall("Ball", {-3, 4, 0}, 0.3f);
  auto* ballBody = ball->GetComponent<Rigidbody>();
  ballBody->SetUseGravity(false);
  ballBody->SetMass(2);
  ballBody->SetVelocity({8, 0, 0});
  Record(part, "part");
  float pushed = 0;
  for (int i = 0; i < 40; ++i) {
    world.Step(kStep);
    pushed = std::max(pushed, part->transform().position().x);
  }
  EXPECT_EQ(Count("part.Begin(Ball)"), 1);
  EXPECT_GT(pushed, 0.05f) << "pushed";
  EXPECT_LT(ballBody->velocity().x, 8.0f) << "pushed back";
  Frames(100);
  ExpectNear(part->transform().position(), {0, 4, 0}, 0.05f, "back in pose");
}

}  // namespace
}  // namespace engine::physics_test

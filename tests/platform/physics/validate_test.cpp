// Content: the types are registered and authorable, their fields survive a
// write and read, and bad values are content errors naming the entity.
#include "platform/assets/asset_database.h"
#include "platform/assets/content_loader.h"
#include "tests/platform/physics/physics_fixture.h"

namespace engine::physics_test {
namespace {

class Validation : public PhysicsTest {
 protected:
  // Runs one component's own validation and keeps only the entries marked as errors, each as
  // "where: message", so faults of other components on the same entity do not show up.
  std::vector<std::string> Errors(const Component& c) {
    ContentReport report;
    c.Validate(report);
    std::vector<std::string> out;
    for (auto& e : report.entries())
      if (e.error) out.push_back(e.where + ": " + e.message);
    return out;
  }
  // No PhysicsWorld is built on this scene: its components are validated or written, never
  // stepped.
  Scene templates{false};
};

TEST_F(Validation, BadValuesAreContentErrorsNamingTheEntity) {
  Entity* root = templates.CreateEntity("Player");
  Entity* arm = templates.CreateEntity("Arm", &root->transform());
  auto* joint = arm->AddComponent<CharacterJoint>();
  auto* body = arm->AddComponent<Rigidbody>();
  // The arm already has a Rigidbody, so the missing connectedBody is the only error.
  EXPECT_EQ(Errors(*joint),
            (std::vector<std::string>{"Player/Arm: CharacterJoint needs its \"connectedBody\""}));
  // Three faults together: a joint connected to its own entity's body, a twist limit of 200 and a
  // negative break force. Each gets its own entry, so validation does not stop at the first.
  joint->connectedBody = body;
  joint->twistLimit = 200;
  joint->breakForce = -1;
  EXPECT_EQ(Errors(*joint).size(), 3u);
  // Replacing all three values clears the list; the parent's body is a valid partner.
  joint->connectedBody = root->AddComponent<Rigidbody>();
  joint->twistLimit = 20;
  joint->breakForce = 10;
  EXPECT_TRUE(Errors(*joint).empty());
  // This entity has neither a partner nor a body of its own, and both are reported, the partner
  // first.
  auto* fixed = templates.CreateEntity("Loose")->AddComponent<FixedJoint>();
  EXPECT_EQ(Errors(*fixed),
            (std::vector<std::string>{"Loose: FixedJoint needs its \"connectedBody\"",
                                      "Loose: FixedJoint needs a Rigidbody on its entity"}));

  body->SetMass(0);
  EXPECT_EQ(Errors(*body), (std::vector<std::string>{
                               "Player/Arm: Rigidbody: mass must be positive on a body that is "
                               "not kinematic, got 0.000000"}));
  body->SetKinematic(true);
  EXPECT_TRUE(Errors(*body).empty()) << "a kinematic body needs no mass";

  auto* box = arm->AddComponent<BoxCollider>();
  // One negative component is enough, and the message prints the whole size.
  box->SetSize({1, -2, 1});
  EXPECT_EQ(Errors(*box),
            (std::vector<std::string>{"Player/Arm: BoxCollider: size must not be negative, got "
                                      "(1.000000, -2.000000, 1.000000)"}));
  auto* sphere = arm->AddComponent<SphereCollider>();
  sphere->SetRadius(-0.5f);
  EXPECT_EQ(Errors(*sphere).size(), 1u);
  // Radius, height and direction are checked separately. The direction picks an axis, with 0 for
  // x, so 3 is one past the last.
  auto* capsule = arm->AddComponent<CapsuleCollider>();
  capsule->SetRadius(-1);
  capsule->SetHeight(-1);
  capsule->SetDirection(3);
  EXPECT_EQ(Errors(*capsule).size(), 3u);

  auto* bone = templates.CreateEntity("Bone")->AddComponent<BonePhysics>();
  EXPECT_EQ(Errors(*bone),
            (std::vector<std::string>{"Bone: BonePhysics needs a Rigidbody on its entity"}));
}

TEST_F(Validation, SettingsNameOnlyLayersWithinZeroToThirtyOne) {
  PhysicsSettingsAsset settings;
  settings.SetName("Physics");
  // The first pair is valid. The messages count from 0, so the two bad ones are reported as [1]
  // and [2].
  settings.ignoredLayerPairs = {{1, 2}, {3, 40}, {-1, 0}};
  settings.stepsPerSecond = 0;
  ContentReport report;
  settings.Validate(report);
  std::vector<std::string> messages;
  for (auto& e : report.entries()) messages.push_back(e.where + ": " + e.message);
  // The step rate is reported before the pairs, and the pairs follow in list order, whatever the
  // order of assignment above.
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "Physics: PhysicsSettings: stepsPerSecond must be at least 1, got 0",
                          "Physics: PhysicsSettings: ignoredLayerPairs[1] names layer 40, "
                          "outside 0..31",
                          "Physics: PhysicsSettings: ignoredLayerPairs[2] names layer -1, "
                          "outside 0..31"}));
  // The matrix can be built although two pairs are bad. The valid pair works in both orders, {3,
  // 40} leaves layer 3 colliding with itself, and a query about layer 40 answers false.
  LayerCollisionMatrix m = settings.LayerMatrix();
  EXPECT_FALSE(m.Collides(1, 2));
  EXPECT_FALSE(m.Collides(2, 1));
  EXPECT_TRUE(m.Collides(3, 3));
  EXPECT_FALSE(m.Collides(3, 40));
}

TEST_F(Validation, ContentAuthorsSettingsAndComponentsAndTheyRunInTheWorld) {
  AssetDatabase db;
  ContentLoader loader(db);
  // Arm and Anchor each hold a joint to the other, written as "entity:type". Arm names Anchor
  // before Anchor appears in the list, so loading has to resolve references that point forward.
  loader.Load({{"level.json", R"({
    "assets": [{"type": "PhysicsSettings", "name": "Physics", "stepsPerSecond": 100,
                "gravity": {"y": -20}, "ignoredLayerPairs": [{"layerA": 8, "layerB": 9}]}],
    "scene": [
      {"name": "Ground", "layer": 9, "transform": {"localPosition": {"y": -0.5}},
       "components": [{"type": "BoxCollider", "size": {"x": 20, "y": 1, "z": 20}}]},
      {"name": "Ghost", "layer": 8, "transform": {"localPosition": {"y": 2}},
       "components": [{"type": "SphereCollider", "radius": 0.5},
                      {"type": "Rigidbody", "mass": 2, "angularDrag": 0.1}]},
      {"name": "Arm", "transform": {"localPosition": {"x": 3, "y": 2}},
       "components": [{"type": "CapsuleCollider", "radius": 0.2, "height": 1, "direction": 0},
                      {"type": "Rigidbody"},
                      {"type": "BonePhysics", "spring": 100, "damper": 10},
                      {"type": "CharacterJoint", "connectedBody": "Anchor:Rigidbody",
                       "swing1Limit": 30, "breakForce": null}]},
      {"name": "Anchor", "transform": {"localPosition": {"x": 3, "y": 3}},
       "components": [{"type": "Rigidbody", "isKinematic": true},
                      {"type": "FixedJoint", "connectedBody": "Arm:Rigidbody", "breakForce": 500}]}
    ]})"}});
  ContentReport report;
  loader.Validate(report);
  EXPECT_FALSE(report.hasErrors());
  auto* settings = db.Find<PhysicsSettingsAsset>("Physics");
  ASSERT_TRUE(settings);
  // Applied before the scene is instantiated, so its bodies run from their first step under the
  // authored rate, gravity and layer pairs.
  world.ApplySettings(settings->settings());
  EXPECT_EQ(world.stepsPerSecond(), 100);
  // Authored as 8 and 9, asked as 9 and 8: the order of a pair does not matter.
  EXPECT_FALSE(world.layerMatrix().Collides(9, 8));
  loader.InstantiateScene(scene);
  // Ground, Ghost and Arm have one collider each; Anchor has a body and a joint but no collider.
  EXPECT_EQ(world.colliderCount(), 3u);
  EXPECT_EQ(world.jointCount(), 2u);
  Frames(10);  // 0.2 s at 100 steps per second: 20 steps
  EXPECT_EQ(world.StepCount(), 20u);
  Entity* ghost = scene.FindEntity("Ghost");
  // Free fall under the authored gravity: 2 - 0.5 * 20 * 0.04 = 1.6. Under 9.81 it would be about
  // 1.8, well outside the tolerance, which only has to absorb the error of stepping in 10 ms
  // pieces.
  EXPECT_NEAR(ghost->transform().position().y, 2 - 0.5f * 20 * 0.2f * 0.2f, 0.05f);
  auto* joint = scene.FindEntity("Anchor")->GetComponent<FixedJoint>();
  EXPECT_FLOAT_EQ(joint->breakForce, 500);
  // JSON has no number for infinity, so a null breakForce is read as infinite: a joint that does
  // not break.
  EXPECT_TRUE(std::isinf(scene.FindEntity("Arm")->GetComponent<CharacterJoint>()->breakForce));
  EXPECT_TRUE(joint->IsConnected());
}

TEST_F(Validation, EveryPhysicsTypeRoundTripsItsFieldsThroughJson) {
  const char* names[] = {"BoxCollider", "SphereCollider", "CapsuleCollider", "Rigidbody",
                         "FixedJoint",  "CharacterJoint", "BonePhysics",     "PhysicsSettings"};
  // The objects below are fresh and have no references set, so a request to resolve one counts as
  // a failure.
  struct NoReferences : ReadContext {
    Object* ResolveReference(const Json& value, const TypeInfo& t) override {
      Fail("unexpected reference " + value.dump() + " to " + t.name());
    }
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const TypeInfo* type = TypeRegistry::Global().Find(name);
    ASSERT_TRUE(type);
    ASSERT_TRUE(type->CanCreate());
    void* a;
    void* b;
    // These own the objects that are not components; a and b only point at them, so both must live
    // until the texts are compared.
    std::unique_ptr<Object> first, second;
    // A component is created on an entity, which the scene holds; other types are created on their
    // own.
    if (type->kind() == TypeKind::Component) {
      a = templates.CreateEntity("a")->AddComponent(*type);
      b = templates.CreateEntity("b")->AddComponent(*type);
    } else {
      first = type->Create();
      second = type->Create();
      a = first.get();
      b = second.get();
    }
    // Writes the first object, reads that text into the second and writes the second again.
    // Comparing the two texts covers the written fields without the test having to know the type.
    std::string once, twice;
    JsonWriter w1(once);
    type->WriteFields(a, w1);
    NoReferences ctx;
    ASSERT_NO_THROW(type->ReadFields(b, Json::parse(once), ctx)) << once;
    JsonWriter w2(twice);
    type->WriteFields(b, w2);
    EXPECT_EQ(once, twice);
  }
  // The base types can be found by name, but only their concrete kinds can be created.
  EXPECT_FALSE(TypeRegistry::Global().Find("Collider")->CanCreate());
  EXPECT_FALSE(TypeRegistry::Global().Find("Joint")->CanCreate());
}

}  // namespace
}  // namespace engine::physics_test

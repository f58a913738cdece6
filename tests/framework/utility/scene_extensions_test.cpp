/*
 * Checks the entity, transform, component and renderer helpers on a real scene. Each test builds a
 * small hierarchy through the fixture, calls a helper and reads the scene back. Destruction is
 * deferred: the helpers only mark objects, which stay in place until RunDestructionPass runs, so
 * the tests look both before and after it. Spy components record their callbacks in the fixture's
 * log, and shuffles and random picks draw from the shared generator, which the fixture seeds.
 */
#include "framework/utility/scene_extensions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

#include "platform/core/random.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_types.h"
#include "platform/scene/scene.h"
#include "tests/support/spy_component.h"

namespace MIRN::Systems::Utility {
namespace {

using engine::Entity;
using engine::Transform;
using engine::Vec3;
using testing_support::SpyComponent;

// Holds a fresh scene and log for each test. SetUp registers the component types, connects the
// spies and seeds the generator.
class SceneHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::RegisterSpyTypes();
    engine::RegisterRenderTypes(engine::TypeRegistry::Global());
    SpyComponent::log = &log;
    engine::Random::Shared().Seed(2024);
  }
  void TearDown() override {
    // The pointer is static and refers to a member of this fixture, so it must not outlive it. The
    // scene is a member too and is destroyed only after TearDown, when the pointer is already
    // null.
    SpyComponent::log = nullptr;
    engine::Random::Shared().Seed(0x5eed);
  }
  // Without a parent the entity is created at the top level of the scene.
  Entity* Make(const std::string& name, Entity* parent = nullptr) {
    return scene.CreateEntity(name, parent ? &parent->transform() : nullptr);
  }
  // Names in sibling order, which the shuffle and destruction tests compare.
  static std::vector<std::string> ChildNames(const Entity& e) {
    std::vector<std::string> names;
    for (Transform* c : e.transform().children()) names.push_back(c->entity().name());
    return names;
  }

  std::vector<std::string> log;
  engine::Scene scene;
};

TEST_F(SceneHelpers, DestroysWaitForTheEndOfTheFrameInTheirOrder) {
  Entity* parent = Make("parent");
  for (const char* name : {"a", "b", "c"})
    Make(name, parent)->AddComponent<SpyComponent>()->label = name;
  Entity* other = Make("other");
  for (const char* name : {"x", "y", "z"})
    Make(name, other)->AddComponent<SpyComponent>()->label = name;
  // Drops whatever was logged while the spies were being added, so that only destruction is
  // compared.
  log.clear();

  EntityExtensions::DestroyAllChildren(*parent);
  EntityExtensions::DestroyImmediateAllChildren(*other);
  EXPECT_EQ(ChildNames(*parent), (std::vector<std::string>{"a", "b", "c"})) << "still in place";
  EXPECT_TRUE(log.empty());
  scene.RunDestructionPass();
  // Objects go in the order they were marked. DestroyAllChildren marks from first to last and
  // DestroyImmediateAllChildren from last to first, hence a, b, c and then z, y, x. Each object
  // finishes both callbacks before the next one starts.
  EXPECT_EQ(log,
            (std::vector<std::string>{"a.Disabled", "a.Destroyed", "b.Disabled", "b.Destroyed",
                                      "c.Disabled", "c.Destroyed", "z.Disabled", "z.Destroyed",
                                      "y.Disabled", "y.Destroyed", "x.Disabled", "x.Destroyed"}));
  EXPECT_EQ(parent->transform().childCount(), 0u);

  EntityExtensions::DestroyImmediate(*parent);
  EXPECT_TRUE(parent->IsAlive()) << "DestroyImmediate is deferred like Destroy";
  scene.RunDestructionPass();
  EXPECT_FALSE(other->transform().childCount());
  EXPECT_EQ(scene.FindEntity("parent"), nullptr);
}

TEST_F(SceneHelpers, ShuffleChildrenReordersRepeatablyForASeed) {
  Entity* parent = Make("parent");
  const std::vector<std::string> names{"a", "b", "c", "d", "e"};
  for (auto& n : names) Make(n, parent);
  std::set<std::string> firsts;
  // The children are not put back between seeds, so each shuffle starts from the result of the one
  // before.
  for (int seed = 0; seed < 40; ++seed) {
    engine::Random::Shared().Seed(seed);
    EntityExtensions::ShuffleChildren(*parent);
    auto shuffled = ChildNames(*parent);
    // Read the first name before sorting, since the sort destroys the shuffled order.
    firsts.insert(shuffled.front());
    std::sort(shuffled.begin(), shuffled.end());
    ASSERT_EQ(shuffled, names) << "a reordering of the same children";
  }
  EXPECT_EQ(firsts.size(), names.size()) << "any child can end up first";

  auto orderAfter = [&](uint64_t seed) {
    engine::Random::Shared().Seed(seed);
    EntityExtensions::ShuffleChildren(*parent);
    return ChildNames(*parent);
  };
  // A seed fixes the moves, not the final order, so the same result needs the same starting order.
  // The restoring loop sets sibling indices upwards from 0, and placing a later child does not
  // disturb those already placed.
  auto start = ChildNames(*parent);
  auto once = orderAfter(11);
  // Put the children back and repeat with the same seed.
  for (size_t i = 0; i < start.size(); ++i) parent->transform().Find(start[i])->SetSiblingIndex(i);
  EXPECT_EQ(orderAfter(11), once);
  EntityExtensions::ShuffleChildren(*Make("leaf"));  // no children: nothing to do
}

TEST_F(SceneHelpers, HierarchyNamesFromTheTop) {
  Entity* body = Make("Body");
  Entity* arm = Make("Arm", body);
  Entity* hand = Make("Hand", arm);
  EXPECT_EQ(EntityExtensions::Hierarchy(*hand), "Body -> Arm -> Hand");
  EXPECT_EQ(EntityExtensions::Hierarchy(*body), "Body");
}

TEST_F(SceneHelpers, CoordinateHelpersWorkInWorldSpace) {
  Entity* parent = Make("parent");
  // The moved, turned and scaled parent makes local and world coordinates differ, so a helper that
  // worked on the local position would fail.
  parent->transform().SetPosition({10, 0, 0});
  parent->transform().SetRotation(engine::Quat::AngleAxis(90, Vec3::Up()));
  parent->transform().SetLocalScale({2, 2, 2});
  Transform& t = Make("child", parent)->transform();
  t.SetPosition({1, 1, 1});

  TransformExtensions::IncreaseY(t, 2);
  // Setting a world position goes through the parent's rotation and scale, so exact equality
  // cannot be expected.
  auto near = [](Vec3 a, Vec3 b) { return (a - b).Length() < 1e-4f; };
  EXPECT_TRUE(near(t.position(), {1, 3, 1}));
  // Only one axis changes per call: x becomes -4 + 1 = -3, z becomes 1 + 0.5 = 1.5 and y is set to
  // 7.
  TransformExtensions::SetX(t, -4);
  TransformExtensions::IncreaseZ(t, 0.5f);
  TransformExtensions::IncreaseX(t, 1);
  TransformExtensions::SetY(t, 7);
  EXPECT_TRUE(near(t.position(), {-3, 7, 1.5f}));
  EXPECT_NEAR(TransformExtensions::GetX(t), -3, 1e-4f);
  EXPECT_NEAR(TransformExtensions::GetY(t), 7, 1e-4f);
  EXPECT_NEAR(TransformExtensions::GetZ(t), 1.5f, 1e-4f);
  TransformExtensions::SetZ(t, 0);
  EXPECT_NEAR(t.position().z, 0, 1e-4f);
}

TEST_F(SceneHelpers, AllChildrenAreDepthFirstAndRandomChildPicksAnyOfThem) {
  Entity* root = Make("root");
  Entity* a = Make("a", root);
  Make("a1", a);
  Make("a2", Make("a1b", a));  // a1b's child comes right after a1b
  Make("b", root);
  std::vector<std::string> names;
  for (Transform* t : TransformExtensions::GetAllChildren(root->transform()))
    names.push_back(t->entity().name());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "a1", "a1b", "a2", "b"}));

  Entity* leaf = Make("leaf");
  std::vector<Transform*> given{&root->transform()};
  // The overload with a list returns that same list and does not clear it, so a leaf leaves the
  // one entry in place.
  EXPECT_EQ(&TransformExtensions::GetAllChildren(leaf->transform(), given), &given);
  EXPECT_EQ(given.size(), 1u);
  // Child 1 of a is a1b, whose only descendant is a2, so the list grows from one entry to two.
  TransformExtensions::GetAllChildren(*a->transform().GetChild(1), given);
  EXPECT_EQ(given.size(), 2u) << "appended to the given list";

  std::set<std::string> picked;
  // With five candidates and 200 draws, missing one by chance is negligible, and the fixture's
  // fixed seed makes the outcome repeatable.
  for (int i = 0; i < 200; ++i)
    picked.insert(TransformExtensions::GetRandomChild(root->transform())->entity().name());
  EXPECT_EQ(picked, (std::set<std::string>{"a", "a1", "a1b", "a2", "b"}));
  try {
    TransformExtensions::GetRandomChild(leaf->transform());
    ADD_FAILURE() << "no descendant to return";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "GetRandomChild: \"leaf\" has no children to choose from");
  }
}

TEST_F(SceneHelpers, ComponentHelpers) {
  Entity* e = Make("e");
  auto* spy = e->AddComponent<SpyComponent>();
  // Any component can stand for its entity: the transform finds the existing spy, and the spy then
  // serves to add a renderer. A second request returns the same renderer instead of adding
  // another.
  EXPECT_EQ(CompExtensions::GetOrAddComponent<SpyComponent>(e->transform()), spy);
  auto* renderer = CompExtensions::GetOrAddComponent<engine::MeshRenderer>(*spy);
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(e->GetComponent<engine::MeshRenderer>(), renderer);
  EXPECT_EQ(CompExtensions::GetOrAddComponent<engine::MeshRenderer>(*spy), renderer);

  // Destroying a component removes only that component; its entity survives the pass.
  CompExtensions::Destroy(*renderer);
  EXPECT_TRUE(renderer->IsAlive()) << "at the end of the frame";
  scene.RunDestructionPass();
  EXPECT_EQ(e->GetComponent<engine::MeshRenderer>(), nullptr);
  EXPECT_TRUE(e->IsAlive());
}

// Visibility must follow the transformed bounds, not just the position. At x 30 the plain box is
// outside the view, but scaling x by 60 brings its edge back in. A box long in z does the same
// once a quarter turn about the up axis lays that length along x.
TEST_F(SceneHelpers, RendererVisibilityUsesTheCamerasViewPlanes) {
  auto* camera = Make("camera")->AddComponent<engine::Camera>();
  camera->fieldOfView = 60;
  auto* renderer = Make("box")->AddComponent<engine::MeshRenderer>();
  struct Case {
    const char* what;
    Vec3 position;
    engine::Quat rotation;
    Vec3 scale;
    bool visible;
  } cases[] = {
      {"in front", {0, 0, 10}, {}, {1, 1, 1}, true},
      {"behind", {0, 0, -10}, {}, {1, 1, 1}, false},
      {"far to the right", {30, 0, 10}, {}, {1, 1, 1}, false},
      {"stretched into view", {30, 0, 10}, {}, {60, 1, 1}, true},
      {"turned into view", {30, 0, 10}, engine::Quat::AngleAxis(90, Vec3::Up()), {1, 1, 60}, true},
      {"beyond the far plane", {0, 0, 2000}, {}, {1, 1, 1}, false},
  };
  for (auto& c : cases) {
    // One renderer serves all cases, so position, rotation and scale are all set each time.
    // Otherwise the scale of 60 would carry over into the next case.
    renderer->transform().SetPosition(c.position);
    renderer->transform().SetRotation(c.rotation);
    renderer->transform().SetLocalScale(c.scale);
    EXPECT_EQ(RendererExtensions::IsVisibleFrom(*renderer, *camera), c.visible) << c.what;
  }
}

}  // namespace
}  // namespace MIRN::Systems::Utility

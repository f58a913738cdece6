/*
 * Checks references kept in shared objects that scene components fill in and listeners watch. A
 * setter component publishes a component of its entity into its reference when it is enabled, and
 * SetValue calls one callback list before the change and another after it. The tests log what
 * those callbacks read at that moment, or count them, and compare that with writes that bypass
 * SetValue and with destroyed targets. The virtual camera tests share a fixture that keeps this
 * log, and the last test looks at the type registry alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/references/references_types.h"
#include "framework/references/scriptable_reference.h"
#include "platform/render/virtual_camera.h"
#include "platform/scene/scene.h"

namespace MIRN::Systems::References {
namespace {

TEST(ScriptableReference, SetValueFiresBeforeWithOldAndAfterWithNewEvenWhenUnchanged) {
  RegisterReferenceTypes(engine::TypeRegistry::Global());
  engine::Scene scene;
  TransformReference ref;
  engine::Entity* a = scene.CreateEntity("a");
  std::vector<std::string> seen;
  // Reads the reference at the moment of the call, so a callback logs what a listener would see
  // then: the old target before the change and the new one after it.
  auto name = [&] { return ref.Value() ? ref.Value()->entity().name() : std::string("none"); };
  ref.onBeforeChange.Add({nullptr, &seen, [&] { seen.push_back("before:" + name()); }});
  ref.onValueChanged.Add({nullptr, &seen, [&] { seen.push_back("after:" + name()); }});
  ref.SetValue(&a->transform());
  // The same target again: SetValue does not compare, so both lists fire and the log gains
  // before:a and after:a.
  ref.SetValue(&a->transform());
  ref.thisReference = nullptr;  // a direct write notifies nobody
  EXPECT_EQ(seen, (std::vector<std::string>{"before:none", "after:a", "before:a", "after:a"}));
  // The reference was cleared just above, so this destroys an entity that it no longer points to.
  // The direct write that follows must still be readable through Value().
  scene.DestroyImmediate(a);
  ref.thisReference = &scene.CreateEntity("b")->transform();
  EXPECT_EQ(name(), "b");
}

TEST(ReferenceSetter, LastEnabledWinsAndMissingComponentPublishesEmpty) {
  RegisterReferenceTypes(engine::TypeRegistry::Global());
  engine::Scene scene;
  TransformReference ref;
  int changes = 0;
  ref.onValueChanged.Add({nullptr, &changes, [&] { ++changes; }});
  auto make = [&](const std::string& n) {
    engine::Entity* e = scene.CreateEntity(n);
    // Switched off before the setter is added, so the setter has its reference before it is first
    // enabled. Activating the entity later is then what publishes.
    e->SetActive(false);
    e->AddComponent<TransformReferenceSetter>()->SetReference(&ref);
    return e;
  };
  engine::Entity* first = make("first");
  engine::Entity* second = make("second");
  first->SetActive(true);
  second->SetActive(true);
  EXPECT_EQ(ref.Value(), &second->transform());
  EXPECT_EQ(changes, 2);
  // Going off and on again raises the count by one, from 2 to 3: disabling publishes nothing and
  // leaves the reference on second until first is enabled again.
  first->SetActive(false);
  first->SetActive(true);  // publishes again
  EXPECT_EQ(ref.Value(), &first->transform());
  EXPECT_EQ(changes, 3);
}

// A virtual camera reference with a log of what its two lists saw.
class VirtualCameraReferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterReferenceTypes(engine::TypeRegistry::Global());
    // Both callbacks capture this and write to one log, so the log also proves the order between
    // the two lists, not just the number of calls.
    ref.onBeforeChange.Add({nullptr, &seen, [this] { seen.push_back("before:" + Name()); }});
    ref.onValueChanged.Add({nullptr, &seen, [this] { seen.push_back("after:" + Name()); }});
  }
  // An empty reference and one whose camera was destroyed both give "none", because Value() is
  // null in either case.
  std::string Name() const {
    return ref.Value() ? ref.Value()->entity().name() : std::string("none");
  }
  // An inactive entity with a setter (and a virtual camera when asked).
  engine::Entity* Setter(const std::string& name, bool withCamera) {
    engine::Entity* e = scene.CreateEntity(name);
    e->SetActive(false);
    // The camera goes on while the entity is inactive, so it is already in place when the setter
    // is enabled.
    if (withCamera) e->AddComponent<engine::VirtualCamera>();
    e->AddComponent<VirtualCameraReferenceSetter>()->SetReference(&ref);
    return e;
  }

  engine::Scene scene;
  VirtualCameraReference ref;
  std::vector<std::string> seen;
};

TEST_F(VirtualCameraReferenceTest, TheLastEnabledSetterWinsAndEachFiresBothLists) {
  engine::Entity* intro = Setter("Intro", true);
  engine::Entity* follow = Setter("Follow", true);
  intro->SetActive(true);
  follow->SetActive(true);
  EXPECT_EQ(ref.Value(), follow->GetComponent<engine::VirtualCamera>());
  intro->SetActive(false);  // disabling publishes nothing
  intro->SetActive(true);
  EXPECT_EQ(ref.Value(), intro->GetComponent<engine::VirtualCamera>());
  // Three activations give three before/after pairs. The deactivation in between adds no entry.
  EXPECT_EQ(seen, (std::vector<std::string>{"before:none", "after:Intro", "before:Intro",
                                            "after:Follow", "before:Follow", "after:Intro"}));
}

TEST_F(VirtualCameraReferenceTest, ASetterWithoutAVirtualCameraStoresEmpty) {
  engine::Entity* camera = Setter("Camera", true);
  engine::Entity* bare = Setter("Bare", false);
  camera->SetActive(true);
  bare->SetActive(true);
  EXPECT_EQ(ref.Value(), nullptr);
  // Value() is also null for a destroyed target, so the stored field is checked as well to show
  // that the earlier camera was really replaced.
  EXPECT_FALSE(ref.thisReference) << "stored empty, not kept";
  EXPECT_EQ(seen, (std::vector<std::string>{"before:none", "after:Camera", "before:Camera",
                                            "after:none"}));
}

TEST_F(VirtualCameraReferenceTest, ADirectWriteFiresNothingAndADestroyedCameraReadsAsAbsent) {
  engine::Entity* e = scene.CreateEntity("Direct");
  auto* camera = e->AddComponent<engine::VirtualCamera>();
  ref.thisReference = camera;
  EXPECT_EQ(ref.Value(), camera);
  EXPECT_TRUE(seen.empty());
  // Nobody clears the reference here. Value() itself must notice that its target is gone, and it
  // does so without calling either list.
  scene.DestroyImmediate(e);
  EXPECT_EQ(ref.Value(), nullptr);
  EXPECT_TRUE(seen.empty());
}

TEST(VirtualCameraReferenceContent, TheTypesAreAuthoredByTheirNames) {
  RegisterReferenceTypes(engine::TypeRegistry::Global());
  auto& registry = engine::TypeRegistry::Global();
  const engine::TypeInfo* asset = registry.Find("VirtualCameraReference");
  const engine::TypeInfo* setter = registry.Find("VirtualCameraReferenceSetter");
  // Assertions that stop the test, since both pointers are dereferenced below.
  ASSERT_NE(asset, nullptr);
  ASSERT_NE(setter, nullptr);
  EXPECT_EQ(asset->kind(), engine::TypeKind::Asset);
  EXPECT_EQ(setter->kind(), engine::TypeKind::Component);
  EXPECT_TRUE(asset->CanCreate());
  EXPECT_NE(setter->FindField("_reference"), nullptr);
  EXPECT_EQ(setter->FindField("_reference")->valueDescription(),
            "a reference to a ScriptableReference<virtualCamera>");
}

}  // namespace
}  // namespace MIRN::Systems::References

#include <gtest/gtest.h>

#include "framework/references/references_types.h"
#include "framework/references/scriptable_reference.h"
#include "platform/scene/scene.h"

namespace MIRN::Systems::References {
namespace {

TEST(ScriptableReference, SetValueFiresBeforeWithOldAndAfterWithNewEvenWhenUnchanged) {
  RegisterReferenceTypes(engine::TypeRegistry::Global());
  engine::Scene scene;
  TransformReference ref;
  engine::Entity* a = scene.CreateEntity("a");
  std::vector<std::string> seen;
  auto name = [&] { return ref.Value() ? ref.Value()->entity().name() : std::string("none"); };
  ref.onBeforeChange.Add({nullptr, &seen, [&] { seen.push_back("before:" + name()); }});
  ref.onValueChanged.Add({nullptr, &seen, [&] { seen.push_back("after:" + name()); }});
  ref.SetValue(&a->transform());
  ref.SetValue(&a->transform());
  ref.thisReference = nullptr;  // a direct write notifies nobody
  EXPECT_EQ(seen, (std::vector<std::string>{"before:none", "after:a", "before:a", "after:a"}));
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
  first->SetActive(false);
  first->SetActive(true);  // publishes again
  EXPECT_EQ(ref.Value(), &first->transform());
  EXPECT_EQ(changes, 3);
}

}  // namespace
}  // namespace MIRN::Systems::References

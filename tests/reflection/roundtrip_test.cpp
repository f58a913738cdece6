// Every registered type that content can create survives a write of its
// described fields to JSON and a read back: the one description serves the
// loader, template copying and the save file alike.
#include <gtest/gtest.h>

#include "game/registration/game_types.h"
#include "platform/core/reflection.h"
#include "platform/scene/scene.h"

namespace {

// References written by WriteFields are names or null; default objects hold
// none, so any name met here is a fault.
struct NoReferences : engine::ReadContext {
  engine::Object* ResolveReference(const engine::Json& value, const engine::TypeInfo& t) override {
    Fail("unexpected reference " + value.dump() + " to " + t.name());
  }
};

TEST(Reflection, EveryCreatableTypeRoundTripsItsFieldsThroughJson) {
  runner::RegisterGameTypes();
  engine::Scene scene(false);
  size_t checked = 0;
  for (const engine::TypeInfo* type : engine::TypeRegistry::Global().All()) {
    if (!type->CanCreate()) continue;
    SCOPED_TRACE(type->name());
    std::unique_ptr<engine::Object> first, second;
    void* a;
    void* b;
    engine::Entity* host = nullptr;
    if (type->kind() == engine::TypeKind::Component) {
      // Components live on an entity; the Transform forms are the entity's own.
      host = scene.CreateEntity("host");
      engine::Component* ca = host->AddComponent(*type);
      engine::Component* cb = scene.CreateEntity("other")->AddComponent(*type);
      a = ca;
      b = cb;
    } else {
      first = type->Create();
      second = type->Create();
      a = first.get();
      b = second.get();
    }
    std::string once, twice;
    engine::JsonWriter w1(once);
    type->WriteFields(a, w1);
    NoReferences ctx;
    ASSERT_NO_THROW(type->ReadFields(b, engine::Json::parse(once), ctx)) << once;
    engine::JsonWriter w2(twice);
    type->WriteFields(b, w2);
    EXPECT_EQ(once, twice);
    ++checked;
  }
  EXPECT_GT(checked, 10u);
}

}  // namespace

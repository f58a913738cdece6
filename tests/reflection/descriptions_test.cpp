// Every type content can name carries what authors read in `runner --types`
// and in the content schema: a description of the type, of each field and of
// each operation, a schema for each field's value, and its default values.
#include <gtest/gtest.h>

#include <set>

#include "game/registration/game_types.h"
#include "platform/core/reflection.h"

namespace {

// Creatable asset and component types (transforms included) and records.
std::vector<const engine::TypeInfo*> AuthorableTypes() {
  runner::RegisterGameTypes();
  std::vector<const engine::TypeInfo*> types;
  for (const engine::TypeInfo* t : engine::TypeRegistry::Global().All())
    if ((t->CanCreate() &&
         (t->kind() == engine::TypeKind::Asset || t->kind() == engine::TypeKind::Component)) ||
        t->kind() == engine::TypeKind::Record)
      types.push_back(t);
  return types;
}

TEST(Reflection, EveryAuthorableTypeFieldAndOperationHasADescriptionAndASchema) {
  std::vector<std::string> missing;
  for (const engine::TypeInfo* type : AuthorableTypes()) {
    if (type->doc().empty()) missing.push_back(type->name() + ": no description");
    for (const engine::FieldInfo* f : type->AllFields()) {
      if (f->doc.empty()) missing.push_back(type->name() + "." + f->name + ": no description");
      if (!f->schema) missing.push_back(type->name() + "." + f->name + ": no schema");
    }
    for (const engine::MethodInfo* m : type->AllMethods()) {
      if (m->doc.empty()) missing.push_back(type->name() + "." + m->name + "(): no description");
      if (m->takesArg() && !m->argSchema)
        missing.push_back(type->name() + "." + m->name + "(): no schema for its argument");
    }
  }
  std::string list;
  for (auto& m : missing) list += "\n  " + m;
  EXPECT_TRUE(missing.empty()) << missing.size() << " missing:" << list;
}

TEST(Reflection, DefaultsHoldEveryFieldOfADefaultMadeInstance) {
  for (const engine::TypeInfo* type : AuthorableTypes()) {
    SCOPED_TRACE(type->name());
    nlohmann::ordered_json defaults = type->DefaultFields();
    ASSERT_TRUE(defaults.is_object());
    std::set<std::string> names;
    for (const engine::FieldInfo* f : type->AllFields()) names.insert(f->name);
    std::set<std::string> written;
    for (auto& [key, value] : defaults.items()) written.insert(key);
    EXPECT_EQ(written, names);
  }
  // A value set by the type's own initialiser shows, not a zero.
  const engine::TypeInfo* level = engine::TypeRegistry::Global().Find("LevelsHandler");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->DefaultFields()["_debugLevel"], -1);
}

TEST(Reflection, AnOperationADerivedTypeDescribesAgainIsListedOnceAsTheDerivedOne) {
  runner::RegisterGameTypes();
  const engine::TypeInfo* track = engine::TypeRegistry::Global().Find("IntUpgradeSystem");
  ASSERT_NE(track, nullptr);
  std::vector<const engine::MethodInfo*> resets;
  for (const engine::MethodInfo* m : track->AllMethods())
    if (m->name == "ResetValue") resets.push_back(m);
  ASSERT_EQ(resets.size(), 1u);
  EXPECT_EQ(resets[0], track->FindMethod("ResetValue"));
}

}  // namespace

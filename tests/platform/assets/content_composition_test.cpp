// Templates built from templates: basedOn, additions, removals and
// overrides, and the errors an author meets with them.
#include <gtest/gtest.h>

#include "platform/assets/content_loader.h"
#include "platform/scene/scene.h"
#include "tests/support/spy_component.h"

namespace engine {
namespace {

using testing_support::SpyComponent;

// Loads JSON templates and inspects the entity trees they produce. Tests of valid content load
// into the fixture's database and look up template roots and their spy components by path; tests
// of faulty content go through ErrorsOf, which uses a database of its own and returns the error
// texts. The spy's label shows which layer of changes won, and its otherEntity shows which copy a
// reference points into.
class Composition : public ::testing::Test {
 protected:
  // The content names component types as text, so the types must be in the global registry before
  // a load. This runs before each test, so registration is repeated within one process.
  void SetUp() override {
    testing_support::RegisterSpyTypes();
    RegisterAssetTypes(TypeRegistry::Global());
  }
  // Gives the error texts in the order the loader collected them, or an empty list when the load
  // succeeds. Exceptions other than ContentErrors pass through to the test.
  std::vector<std::string> ErrorsOf(std::vector<ContentFile> files) {
    try {
      AssetDatabase other;
      ContentLoader l(other);
      l.Load(files);
    } catch (const ContentErrors& e) {
      std::vector<std::string> lines;
      for (auto& error : e.errors()) lines.push_back(error.what());
      return lines;
    }
    return {};
  }
  // Gives the root that belongs to the template in the database, not a copy, or null when no
  // template has that name.
  Entity* Template(const std::string& name) {
    auto* t = db.Find<EntityTemplate>(name);
    return t ? t->root() : nullptr;
  }
  // An empty path means the root itself. The result is null when the path or the component isn't
  // found, but the root must not be null, as it is dereferenced at once.
  static SpyComponent* SpyAt(Entity* root, std::string_view path) {
    Transform* t = path.empty() ? &root->transform() : root->transform().Find(path);
    return t ? t->entity().GetComponent<SpyComponent>() : nullptr;
  }

  // Must stay above the loader, which is constructed with a reference to it.
  AssetDatabase db;
  ContentLoader loader{db};
};

// A runner template, a level that holds a copy of it, and a level based on
// that level which changes, adds and removes.
constexpr const char* kLevels = R"({"templates": [
  {"name": "Runner", "components": [{"type": "SpyComponent", "label": "runner", "otherEntity": "Runner/Body/Arm"}],
   "children": [{"name": "Body", "children": [{"name": "Arm", "components": [{"type": "SpyComponent", "label": "arm"}]}]},
                {"name": "Muzzle", "components": [{"type": "SpyComponent", "label": "muzzle"}]}]},
  {"name": "Level", "children": [
    {"basedOn": "Runner", "overrides": [{"path": "Body/Arm", "component": "SpyComponent", "field": "label", "value": "level arm"}]},
    {"name": "Course", "transform": {"localPosition": {"z": 1}}, "components": [{"type": "SpyComponent", "label": "course", "otherEntity": "Level/Runner"}]}]},
  {"name": "Fast", "basedOn": "Level", "tag": "Fast",
   "components": [{"type": "SpyComponent", "label": "fast"}],
   "remove": [{"path": "Runner/Muzzle"}],
   "add": [{"path": "Runner/Body", "children": [{"name": "Hat"}]}],
   "overrides": [
     {"path": "Course", "component": "SpyComponent", "fields": {"label": "fast course"}},
     {"path": "Course", "component": "Transform", "field": "localPosition", "value": {"x": 0, "y": 0, "z": 5}},
     {"path": "Runner", "field": "active", "value": false}]}]})";

// Fast is a copy of Level, which holds a copy of Runner, so a value may pass through two copies.
// Most checks look at the source template too, since a change that leaked from a copy into its
// source would otherwise go unnoticed.
TEST_F(Composition, ACopyIsTheTemplateWithItsChangesAndItsReferencesPointIntoTheCopy) {
  loader.Load({{"levels.json", kLevels}});
  Entity* level = Template("Level");
  Entity* fast = Template("Fast");
  ASSERT_TRUE(level && fast);

  EXPECT_EQ(SpyAt(level, "Runner/Body/Arm")->label, "level arm");
  EXPECT_EQ(SpyAt(Template("Runner"), "Body/Arm")->label, "arm") << "the template is unchanged";
  // Inner overrides hold in the copy of the copy; the outer ones come after.
  EXPECT_EQ(SpyAt(fast, "Runner/Body/Arm")->label, "level arm");
  EXPECT_EQ(SpyAt(fast, "Course")->label, "fast course");
  EXPECT_EQ(SpyAt(level, "Course")->label, "course");
  // Fast's override of the Transform sets z to 5, while Level keeps the 1 it was written with.
  EXPECT_FLOAT_EQ(fast->transform().Find("Course")->localPosition().z, 5);
  EXPECT_FLOAT_EQ(level->transform().Find("Course")->localPosition().z, 1);
  EXPECT_EQ(SpyAt(fast, "")->label, "fast") << "components are added to the copy's root";
  EXPECT_EQ(fast->tag(), "Fast");
  // This override names no component, so its field belongs to the entity itself. Find still
  // reaches the entity while it is inactive, which the reference checks below rely on.
  EXPECT_FALSE(fast->transform().Find("Runner")->entity().activeSelf());
  EXPECT_EQ(fast->transform().Find("Runner/Muzzle"), nullptr);
  EXPECT_NE(level->transform().Find("Runner/Muzzle"), nullptr);
  EXPECT_NE(fast->transform().Find("Runner/Body/Hat"), nullptr);

  // "Runner/Body/Arm" written in the runner, "Level/Runner" in the level:
  // each copy's own entity.
  EXPECT_EQ(SpyAt(fast, "Runner")->otherEntity.get(),
            &fast->transform().Find("Runner/Body/Arm")->entity());
  // The path was written as "Level/Runner", starting with the name of the template it stands in.
  // In Fast it must lead to Fast's Runner, not back into Level.
  EXPECT_EQ(SpyAt(fast, "Course")->otherEntity.get(), &fast->transform().Find("Runner")->entity());
  EXPECT_EQ(SpyAt(level, "Course")->otherEntity.get(),
            &level->transform().Find("Runner")->entity());

  Scene live;
  // Instantiating makes one more copy, this time in a live scene, and the reference has to move
  // along again rather than keep pointing into the template.
  Entity* played = live.Instantiate(*fast);
  EXPECT_EQ(SpyAt(played, "Course")->otherEntity.get(),
            &played->transform().Find("Runner")->entity());
}

// The last value of each file is its layer. The Level of layer 1 is based on its own name, which
// here means the Level of layer 0, and takes that one's place.
TEST_F(Composition, ALaterLayerChangesATemplateByBeingBasedOnIt) {
  loader.Load({{"base/levels.json", kLevels, 0},
               {"mod/level.json",
                R"({"templates": [{"name": "Level", "replace": true, "basedOn": "Level",
                   "overrides": [{"path": "Course", "component": "SpyComponent", "field": "label", "value": "modded"}]}]})",
                1}});
  EXPECT_EQ(SpyAt(Template("Level"), "Course")->label, "modded");
  // Fast sets this label itself, so its value wins over that of the Level it is based on.
  EXPECT_EQ(SpyAt(Template("Fast"), "Course")->label, "fast course");
  // The mod's Level lists no children of its own, so this value can only come from the Level it
  // replaced.
  EXPECT_EQ(SpyAt(Template("Level"), "Runner/Body/Arm")->label, "level arm");
}

TEST_F(Composition, MistakesAreErrorsAtTheirPlaceWithASuggestion) {
  // Comes first in each document, so a case's own templates start at index 1. The expected columns
  // depend on its length: 15 characters of opening, 92 of this text and 2 of separator put the
  // case at column 110, and the value of its basedOn at 135. Changing this text shifts them all.
  const std::string base =
      R"({"name": "Runner", "children": [{"name": "Body", "components": [{"type": "SpyComponent"}]}]})";
  struct Case {
    const char* what;
    std::string templates;
    std::string expected;
  } cases[] = {
      {"an unknown template", R"({"name": "L", "basedOn": "Runer"})",
       R"(f.json:1:135: /templates/1/basedOn: no template named "Runer" (did you mean "Runner"?))"},
      {"a cycle", R"({"name": "A", "basedOn": "B"}, {"name": "B", "basedOn": "A"})",
       R"(f.json:1:135: /templates/1/basedOn: templates based on each other in a cycle: "B" is based on "A" is based on "B")"},
      {"a path that names nothing",
       R"({"name": "L", "basedOn": "Runner", "overrides": [{"path": "Bdy", "component": "SpyComponent", "field": "label", "value": "x"}]})",
       R"(f.json:1:168: /templates/1/overrides/0/path (L): no entity at path "Bdy" in this copy of "L": "L" has the children Body (did you mean "Body"?))"},
      {"a component the entity lacks",
       R"({"name": "L", "basedOn": "Runner", "overrides": [{"path": "Body", "component": "Transfrom", "field": "x", "value": 1}]})",
       R"(f.json:1:189: /templates/1/overrides/0/component (L): unknown component type "Transfrom" (did you mean "Transform"?))"},
      {"a field the component lacks",
       R"({"name": "L", "basedOn": "Runner", "overrides": [{"path": "Body", "component": "SpyComponent", "field": "lable", "value": "x"}]})",
       R"(f.json:1:214: /templates/1/overrides/0/field (L): unknown field "lable" of SpyComponent (did you mean "label"?))"},
      {"a value of the wrong type",
       R"({"name": "L", "basedOn": "Runner", "overrides": [{"path": "Body", "component": "SpyComponent", "field": "label", "value": 5}]})",
       R"(f.json:1:232: /templates/1/overrides/0/value (L/Body): expected a text, got an integer)"},
      {"overrides without basedOn", R"({"name": "L", "overrides": []})",
       R"(f.json:1:137: /templates/1/overrides (L): "overrides" changes a copy of a template: it needs "basedOn")"},
      {"a template based on its own name that replaces none", R"({"name": "L", "basedOn": "L"})",
       R"(f.json:1:135: /templates/1/basedOn: a template based on its own name changes the one an earlier layer has)"},
      {"the copy-paste trap",
       R"({"name": "Gap", "children": [{"name": "Target"}]}, {"name": "Wall", "components": [{"type": "SpyComponent", "otherEntity": "Gap/Target"}]})",
       R"(/templates/2/components/0/otherEntity (Wall): the path "Gap/Target" reaches into the template "Gap", not into this one: a copy of this template would point into that template (a path into this template starts with "Wall/"))"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto errors = ErrorsOf({{"f.json", R"({"templates": [)" + base + ", " + c.templates + "]}"}});
    // Stops the test here, because the checks below read the first and the last error.
    ASSERT_FALSE(errors.empty());
    // Searches for a part of the message, as the last case gives its expected text without file
    // and position.
    EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
    // A cycle is reported at each template in it; any other mistake once.
    EXPECT_EQ(errors.size(), c.what == std::string("a cycle") ? 2u : 1u) << errors.back();
  }
}

TEST_F(Composition, AnErrorInATemplateIsReportedOnceForAllItsCopies) {
  auto errors = ErrorsOf({{"f.json", R"({"templates": [
    {"name": "Runner", "components": [{"type": "SpyComponent", "label": 3}]},
    {"name": "A", "basedOn": "Runner"}, {"name": "B", "basedOn": "Runner"}]})"}});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("f.json:2:73: /templates/0/components/0/label"), std::string::npos)
      << errors[0];
}

}  // namespace
}  // namespace engine

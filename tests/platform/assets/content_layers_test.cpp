// Content layers: what a later layer may add and replace, and the "lint"
// member the loader reads for the content lint.
#include <gtest/gtest.h>

#include "platform/scene/scene_types.h"

#include "platform/assets/content_loader.h"

namespace engine {
namespace {

// The value shows which layer's definition won, and the reference shows whether links made by name
// reach the winner.
struct LayerItem : AssetObject {
  static void Describe(TypeBuilder<LayerItem>& t) {
    t.Field("value", &LayerItem::value);
    t.Field("other", &LayerItem::other);
  }
  int value = 0;
  Ref<LayerItem> other;
};

// Gives a scene root something to refer with, so a test can tell a replaced root from the earlier
// one.
struct LayerUser : Component {
  static void Describe(TypeBuilder<LayerUser>& t) { t.Field("item", &LayerUser::item); }
  Ref<LayerItem> item;
};

class ContentLayers : public ::testing::Test {
 protected:
  // Runs before each test on the one global registry, so the same types are registered again
  // whenever tests share a process.
  void SetUp() override {
    auto& r = TypeRegistry::Global();
    RegisterSceneTypes(r);
    RegisterAssetTypes(r);
    r.Register<LayerItem, AssetObject>("LayerItem");
    r.Register<LayerUser, Component>("LayerUser");
  }
  static ContentFile File(std::string name, std::string text, int layer) {
    return {std::move(name), std::move(text), layer};
  }
  // Loads into a database of its own, so a load that fails halfway leaves nothing in the fixture's
  // db. Exceptions other than ContentError are not caught and fail the test.
  std::string ErrorOf(const std::vector<ContentFile>& files) {
    try {
      // The loader is built on the database, so the database is declared first and is destroyed
      // last.
      AssetDatabase other;
      ContentLoader l(other);
      l.Load(files);
    } catch (const ContentError& e) {
      return e.what();
    }
    return "no error";
  }
  static std::vector<std::string> RootNames(const ContentLoader& l) {
    std::vector<std::string> names;
    for (Entity* e : l.sceneRoots()) names.push_back(e->name());
    return names;
  }

  AssetDatabase db;
  // Initialised from db, so it has to stay declared after it.
  ContentLoader loader{db};
};

TEST_F(ContentLayers, ALaterLayerAddsAndReplacesOnlyWhatSaysReplace) {
  // Layer 1 replaces the asset A, the template T and the root First, each marked "replace". C and
  // Third carry new names and need no mark. B exists in layer 0 alone, and its "other" names an A
  // that layer 1 later redefines.
  loader.Load({
      File("base/items.json", R"({"assets": [
          {"type": "LayerItem", "name": "A", "value": 1},
          {"type": "LayerItem", "name": "B", "value": 2, "other": "A"}],
        "templates": [{"name": "T", "children": [{"name": "Old"}]}],
        "scene": [{"name": "First", "components": [{"type": "LayerUser", "item": "A"}]},
                  {"name": "Second"}]})",
           0),
      File("mod/more.json", R"({"assets": [
          {"type": "LayerItem", "name": "A", "value": 10, "replace": true},
          {"type": "LayerItem", "name": "C", "value": 3}],
        "templates": [{"name": "T", "replace": true, "children": [{"name": "New"}]}],
        "scene": [{"name": "First", "replace": true,
                   "components": [{"type": "LayerUser", "item": "C"}]},
                  {"template": "T", "name": "Third"}]})",
           1),
  });
  ASSERT_NE(db.Find<LayerItem>("A"), nullptr);
  EXPECT_EQ(db.Find<LayerItem>("A")->value, 10);
  // References of the earlier layer reach the replacement.
  EXPECT_EQ(db.Find<LayerItem>("B")->other.get(), db.Find<LayerItem>("A"));
  EXPECT_EQ(db.Find<LayerItem>("C")->value, 3);
  // A replacement is taken whole and not merged: the new child is there and the child of the
  // earlier T is gone.
  Entity* tmpl = db.Find<EntityTemplate>("T")->root();
  EXPECT_NE(tmpl->transform().Find("New"), nullptr);
  EXPECT_EQ(tmpl->transform().Find("Old"), nullptr);
  // A replaced scene root keeps its place; added roots come after.
  EXPECT_EQ(RootNames(loader), (std::vector<std::string>{"First", "Second", "Third"}));
  // In layer 0 this component referred to A, so finding C shows that the root's components came
  // from the later layer.
  EXPECT_EQ(loader.sceneRoots()[0]->GetComponent<LayerUser>()->item.get(), db.Find<LayerItem>("C"));
  // The layer reported is that of the definition in force: 1 for the replaced A, 0 for the
  // untouched B.
  EXPECT_EQ(loader.LayerOf(*db.Find<LayerItem>("A")), 1);
  EXPECT_EQ(loader.LayerOf(*db.Find<LayerItem>("B")), 0);
}

// Positions are line and column, both from 1, followed by the JSON pointer. They mark the start of
// the value at fault: in the first text the quote that opens "A" is column 43, and the value of a
// "replace" after it starts at column 59.
TEST_F(ContentLayers, SameNamesAndBadReplacesAreErrorsNamingBothFiles) {
  const std::string item = R"({"assets": [{"type": "LayerItem", "name": "A"}]})";
  // A replacement needs a lower layer to replace from, the same kind of thing under that name, and
  // a bool as its mark. Besides that, one layer may hold a single "scene" member, even when both
  // are empty lists, and a child entity cannot be replaced by itself, only with its whole template
  // or scene root.
  struct Case {
    std::vector<ContentFile> files;
    std::string expected;
  } cases[] = {
      {{File("a.json", item, 0), File("b.json", item, 1)},
       R"(b.json:1:43: /assets/0/name: duplicate name "A": also the asset at a.json:/assets/0 )"
       R"((a later content layer replaces it only with "replace": true))"},
      // Within one layer, "replace" does not help.
      {{File("a.json", item, 0),
        File("b.json", R"({"assets": [{"type": "LayerItem", "name": "A", "replace": true}]})", 0)},
       R"(b.json:1:43: /assets/0/name: duplicate name "A": also the asset at a.json:/assets/0)"},
      {{File("b.json", R"({"assets": [{"type": "LayerItem", "name": "Z", "replace": true}]})", 1)},
       R"(b.json:1:59: /assets/0/replace: "replace": true, but no earlier layer has an asset or )"
       R"(template named "Z")"},
      {{File("a.json", item, 0),
        File("b.json", R"({"templates": [{"name": "A", "replace": true}]})", 1)},
       R"(b.json:1:41: /templates/0/replace: a template cannot replace the asset "A" at a.json:/assets/0)"},
      {{File("b.json", R"({"assets": [{"type": "LayerItem", "name": "A", "replace": "yes"}]})", 0)},
       "b.json:1:59: /assets/0/replace: expected a bool, got a text"},
      {{File("a.json", R"({"scene": [{"name": "Root"}]})", 0),
        File("b.json", R"({"scene": [{"name": "Root"}]})", 1)},
       R"(b.json:1:21: /scene/0/name: duplicate name "Root": also the scene root at a.json:/scene/0 )"
       R"((a later content layer replaces it only with "replace": true))"},
      {{File("a.json", R"({"scene": []})", 0), File("b.json", R"({"scene": []})", 0)},
       "b.json:1:11: /scene: a second scene in this layer (the first is in a.json)"},
      {{File("a.json",
             R"({"scene": [{"name": "R", "children": [{"name": "C", "replace": true}]}]})", 0)},
       R"(a.json:1:64: /scene/0/children/0/replace (R/C): "replace" belongs on a template or a scene root, )"
       R"(not on a child entity)"},
  };
  for (auto& c : cases) {
    // Lists the files with their layers, as in "a.json@0 b.json@1", to tell the cases apart when
    // one fails.
    std::string names;
    for (auto& f : c.files) names += f.name + "@" + std::to_string(f.layer) + " ";
    EXPECT_EQ(ErrorOf(c.files), c.expected) << names;
  }
  // Each layer may hold its own scene; scene roots of one layer may share a name.
  EXPECT_EQ(ErrorOf({File("a.json", R"({"scene": [{"name": "R"}, {"name": "R"}]})", 0),
                     File("b.json", R"({"scene": [{"name": "S"}]})", 1)}),
            "no error");
}

TEST_F(ContentLayers, LintMemberNamesKnownWarningsOnAssetsAndEntities) {
  // The "reason" is accepted but is for readers of the content: the lists compared below hold the
  // ignored ids alone.
  loader.Load({File("a.json", R"({"assets": [
      {"type": "LayerItem", "name": "A",
       "lint": {"ignore": ["unheard-event"], "reason": "raised for whoever wants it"}}],
    "scene": [{"name": "R", "lint": {"ignore": ["unopened-screen"]}}]})",
                    0)});
  EXPECT_EQ(loader.LintIgnores(*db.Find("A")), (std::vector<std::string>{"unheard-event"}));
  EXPECT_EQ(loader.LintIgnores(*loader.sceneRoots()[0]),
            (std::vector<std::string>{"unopened-screen"}));

  // Each text becomes the value of "lint" on one asset, which starts at column 56. An unknown id
  // is reported at its place in the list, column 68, while an unknown member is reported where its
  // value starts, column 65, not at its key. A bare list is refused, since the ids must stand
  // under "ignore".
  struct Case {
    std::string lint, expected;
  } cases[] = {
      {R"({"ignore": ["unheard-evnt"]})",
       R"(a.json:1:68: /assets/0/lint/ignore/0 (asset A): unknown lint warning "unheard-evnt" (did you mean )"
       R"("unheard-event"?) (the warnings are unheard-event, unraised-event, unsaved-variable, )"
       R"(unwritten-variable, unopened-screen, uncopied-template, missing-string))"},
      {R"({"skip": []})",
       R"(a.json:1:65: /assets/0/lint/skip (asset A): unknown member "skip" of "lint" (expected ignore, reason))"},
      {R"(["unheard-event"])",
       R"(a.json:1:56: /assets/0/lint (asset A): expected {"ignore": [warning ids]})"},
  };
  for (auto& c : cases)
    EXPECT_EQ(
        ErrorOf({File("a.json",
                      R"({"assets": [{"type": "LayerItem", "name": "A", "lint": )" + c.lint + "}]}",
                      0)}),
        c.expected)
        << c.lint;
}

}  // namespace
}  // namespace engine

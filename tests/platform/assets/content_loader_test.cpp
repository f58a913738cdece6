#include "platform/assets/content_loader.h"

#include <gtest/gtest.h>

#include "platform/core/editor_event.h"
#include "tests/support/spy_component.h"

namespace engine {
namespace {

struct Counter : AssetObject {
  static void Describe(TypeBuilder<Counter>& t) {
    t.Field("start", &Counter::start);
    t.Field("step", &Counter::step);
    t.Field("label", &Counter::label);
    t.Field("next", &Counter::next);
    t.Method("Bump", &Counter::Bump);
    t.Method("Add", &Counter::Add);
  }
  void Bump() { start += 1; }
  void Add(int n) { start += n; }
  int start = 0;
  float step = 1;
  std::string label;
  Ref<Counter> next;
};

struct Clicker : Component {
  static void Describe(TypeBuilder<Clicker>& t) {
    t.Field("onClick", &Clicker::onClick);
    t.Field("target", &Clicker::target);
    t.Field("prefab", &Clicker::prefab);
  }
  EditorEvent<> onClick;
  Ref<Transform> target;
  Ref<Entity> prefab;
};

class ContentLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::RegisterSpyTypes();
    auto& r = TypeRegistry::Global();
    RegisterAssetTypes(r);
    r.Register<Counter, AssetObject>("Counter");
    r.Register<Clicker, Component>("Clicker");
  }
  void Load(std::vector<ContentFile> files) { loader.Load(files); }
  std::string ErrorOf(std::vector<ContentFile> files) {
    try {
      AssetDatabase other;
      ContentLoader l(other);
      l.Load(files);
    } catch (const ContentError& e) {
      return e.what();
    }
    return "no error";
  }

  AssetDatabase db;
  ContentLoader loader{db};
};

TEST_F(ContentLoading, ReadsAssetsTemplatesAndSceneWithReferencesInAnyOrder) {
  Load({{"b.json", R"({"scene": [
          {"name": "UI", "children": [
            {"name": "Button", "components": [
              {"type": "Clicker", "target": "UI/Panel", "prefab": "Level",
               "onClick": [{"target": "Coins", "method": "Add", "arg": 5},
                           {"target": "Coins", "method": "Bump"}]}]},
            {"name": "Panel", "transform": {"localPosition": {"x": 3}}}]}]})"},
        {"a.json", R"({"assets": [
          {"type": "Counter", "name": "Coins", "start": 10, "step": 0.5, "next": "Gems"},
          {"type": "Counter", "name": "Gems", "label": "g\u00e9m"}],
         "templates": [{"name": "Level", "active": false, "children": [{"name": "Finish"}]}]})"}});
  auto* coins = db.Find<Counter>("Coins");
  ASSERT_NE(coins, nullptr);
  EXPECT_EQ(coins->start, 10);
  EXPECT_EQ(coins->step, 0.5f);
  EXPECT_EQ(coins->next.get(), db.Find<Counter>("Gems"));
  EXPECT_EQ(db.Find<Counter>("Gems")->label, "g\xc3\xa9m");
  ASSERT_EQ(loader.sceneRoots().size(), 1u);

  Scene live;
  Entity* ui = loader.InstantiateScene(live).front();
  auto* clicker = ui->transform().Find("Button")->entity().GetComponent<Clicker>();
  ASSERT_NE(clicker, nullptr);
  EXPECT_EQ(clicker->target.get(), ui->transform().Find("Panel")) << "remapped into the copy";
  EXPECT_EQ(clicker->target->localPosition().x, 3.0f);
  EXPECT_EQ(clicker->prefab.get(), db.Find<EntityTemplate>("Level")->root());
  EXPECT_FALSE(clicker->prefab->activeSelf());
  clicker->onClick.Invoke();
  EXPECT_EQ(coins->start, 16);
}

TEST_F(ContentLoading, SceneRootsMayBeCopiesOfTemplatesThatTheRestOfTheSceneRefersInto) {
  Load({{"a.json", R"({"scene": [
          {"template": "Hud", "name": "HudCopy"},
          {"name": "Logic", "components": [{"type": "Clicker", "target": "HudCopy/Panel"}]}]})"},
        {"b.json", R"({"templates": [{"name": "Hud", "children": [
          {"name": "Panel", "transform": {"localPosition": {"y": 7}},
           "components": [{"type": "Clicker", "target": "Hud/Panel"}]}]}]})"}});
  Scene live;
  auto roots = loader.InstantiateScene(live);
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(roots[0]->name(), "HudCopy");
  Transform* panel = roots[0]->transform().Find("Panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->localPosition().y, 7.0f) << "the copy has the template's read fields";
  EXPECT_EQ(panel->entity().GetComponent<Clicker>()->target.get(), panel)
      << "references inside the template point into the copy";
  EXPECT_EQ(roots[1]->GetComponent<Clicker>()->target.get(), panel);
  EXPECT_EQ(ErrorOf({{"f.json", R"({"scene": [{"template": "Hdu"}]})"}}),
            R"(f.json:/scene/0/template: no template named "Hdu")");
}

TEST_F(ContentLoading, ErrorsNameTheFileThePointerAndWhatWasExpected) {
  struct Case {
    std::string text, expected;
  } cases[] = {
      {R"({"assets": [{"type": "Countr", "name": "A"}]})",
       R"(f.json:/assets/0/type: unknown asset type "Countr" (did you mean "Counter"?))"},
      {R"({"assets": [{"type": "Counter", "name": "A", "strat": 1}]})",
       R"(f.json:/assets/0/strat: unknown field "strat" of Counter)"},
      {R"({"assets": [{"type": "Counter", "name": "A", "start": "ten"}]})",
       "f.json:/assets/0/start: expected an integer, got a text"},
      {R"({"assets": [{"type": "Counter", "name": "A", "start": 3000000000}]})",
       "f.json:/assets/0/start: integer 3000000000 out of range -2147483648..2147483647"},
      {R"({"assets": [{"type": "Counter", "name": "A", "next": "Nobody"}]})",
       R"(f.json:/assets/0/next: no asset named "Nobody")"},
      {R"({"assets": [{"type": "Counter", "name": "A"}, {"type": "Counter", "name": "A"}]})",
       R"(f.json:/assets/1/name: duplicate name "A": also the asset at f.json:/assets/0)"},
      {R"({"scene": [{"name": "X", "components": [{"type": "Clicker", "target": "X/Nope"}]}]})",
       R"(f.json:/scene/0/components/0/target: no entity at path "X/Nope" in this tree (roots: X) or templates)"},
      {R"({"scene": [{"name": "X", "components": [{"type": "Clicker",
            "onClick": [{"target": "X", "method": "Fly"}]}]}]})",
       R"(f.json:/scene/0/components/0/onClick/0/method: Entity has no operation "Fly" (it has none))"},
      {R"({"assets": [)",
       "f.json:/: not valid JSON: parse error at line 1, column 13: syntax error "
       "while parsing value - unexpected end of input; expected '[', '{', or a "
       "literal"},
      {R"({"asets": []})",
       R"(f.json:/asets: unknown member "asets" (expected assets, templates, scene) (did you mean "assets"?))"},
      {std::string(100, '[') + std::string(100, ']'), "f.json:/: nesting deeper than 64 levels"},
  };
  for (auto& c : cases) EXPECT_EQ(ErrorOf({{"f.json", c.text}}), c.expected) << c.text;
}

}  // namespace
}  // namespace engine

/*
 * Loads content given as text and checks what it builds or the exact errors it reports. A load
 * fills a database with assets and templates and keeps the scene roots in the loader, and
 * InstantiateScene then copies those roots into a live scene. References are written as names or
 * entity paths and may point forward, even into a later file. Texts that fail are loaded into a
 * separate database, and the errors are compared word for word with file, line, column and JSON
 * pointer, so a change of wording in the loader shows up here.
 */
#include "platform/assets/content_loader.h"

#include <gtest/gtest.h>

#include "platform/core/editor_event.h"
#include "tests/support/spy_component.h"

namespace engine {
namespace {

// Content writes these by their registered names, and case counts: "fast" is refused with "Fast"
// as the suggestion.
enum class Pace { Slow, Fast };

// Has one field for each kind of value the loader has to read: integer, decimal, text, reference
// and enum. Its two methods are operations that onClick entries call by name.
struct Counter : AssetObject {
  static void Describe(TypeBuilder<Counter>& t) {
    t.Field("start", &Counter::start);
    t.Field("step", &Counter::step);
    t.Field("label", &Counter::label);
    t.Field("next", &Counter::next);
    t.Field("pace", &Counter::pace);
    t.Method("Bump", &Counter::Bump);
    t.Method("Add", &Counter::Add);
  }
  void Bump() { start += 1; }
  // Takes the entry's "arg", which must be an integer; a text there is an error at load, not at
  // the click.
  void Add(int n) { start += n; }
  // The field's own type sets the accepted range, so 3000000000 is refused rather than wrapped.
  int start = 0;
  float step = 1;
  std::string label;
  Ref<Counter> next;
  Pace pace = Pace::Slow;
};

// A second asset type with no fields, there to be the wrong target for a reference that expects a
// Counter.
struct IntBox : AssetObject {};

// Refers in three ways: target by an entity path such as "UI/Panel", prefab by a template's name,
// and onClick by a target with the name of a method on it.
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
  // The registry is global and this runs before each test, so registering the same types again has
  // to be harmless.
  void SetUp() override {
    testing_support::RegisterSpyTypes();
    auto& r = TypeRegistry::Global();
    RegisterAssetTypes(r);
    r.RegisterEnum<Pace>("Pace", {{"Slow", Pace::Slow}, {"Fast", Pace::Fast}});
    r.Register<Counter, AssetObject>("Counter");
    r.Register<IntBox, AssetObject>("IntBox");
    r.Register<Clicker, Component>("Clicker");
  }
  // A ContentError is not caught here, so content that should load fails the test when it does
  // not.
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
  // Every error of one load, each as its line.
  std::vector<std::string> ErrorsOf(std::vector<ContentFile> files, size_t* more = nullptr) {
    try {
      AssetDatabase other;
      ContentLoader l(other);
      l.Load(files);
    } catch (const ContentErrors& e) {
      std::vector<std::string> lines;
      for (auto& error : e.errors()) lines.push_back(error.what());
      // Counts the errors that were found but not kept in the list.
      if (more) *more = e.more();
      return lines;
    }
    return {};
  }

  AssetDatabase db;
  ContentLoader loader{db};
};

TEST_F(ContentLoading, ReadsAssetsTemplatesAndSceneWithReferencesInAnyOrder) {
  // The file with the references comes first: Coins and Level are defined only in the second one,
  // and Button names Panel before Panel appears. This works only if references are resolved after
  // everything has been read.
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
  // Makes a copy of the loaded roots, so references between scene entities must be moved to the
  // copy, while those to assets and templates stay as they are.
  Entity* ui = loader.InstantiateScene(live).front();
  auto* clicker = ui->transform().Find("Button")->entity().GetComponent<Clicker>();
  ASSERT_NE(clicker, nullptr);
  EXPECT_EQ(clicker->target.get(), ui->transform().Find("Panel")) << "remapped into the copy";
  EXPECT_EQ(clicker->target->localPosition().x, 3.0f);
  // The template is not copied along with the scene: the field still points at the root that the
  // database holds.
  EXPECT_EQ(clicker->prefab.get(), db.Find<EntityTemplate>("Level")->root());
  EXPECT_FALSE(clicker->prefab->activeSelf());
  clicker->onClick.Invoke();
  // Starts at 10, Add brings 5 and Bump 1. The copied button acts on the Counter in the database,
  // so the change is seen through the pointer taken before the copy.
  EXPECT_EQ(coins->start, 16);
}

TEST_F(ContentLoading, SceneRootsMayBeCopiesOfTemplatesThatTheRestOfTheSceneRefersInto) {
  // The copy is called HudCopy, and the path from Logic goes through that name. Inside the
  // template the path starts with the template's own name, Hud, and still has to end up in the
  // copy. The template is defined in the second file, after its use.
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
  // Logic lies outside the template, yet its path leads to the same Panel of the live copy.
  EXPECT_EQ(roots[1]->GetComponent<Clicker>()->target.get(), panel);
  // There is no template at all to compare with, so the message suggests no close name.
  EXPECT_EQ(ErrorOf({{"f.json", R"({"scene": [{"template": "Hdu"}]})"}}),
            R"(f.json:1:25: /scene/0/template: no template named "Hdu")");
}

TEST_F(ContentLoading, ErrorsNameTheFileThePlaceThePointerAndWhatWasExpected) {
  struct Case {
    std::string text, expected;
  } cases[] = {
      {R"({"assets": [{"type": "Countr", "name": "A"}]})",
       R"(f.json:1:22: /assets/0/type (asset A): unknown asset type "Countr" (did you mean "Counter"?))"},
      {R"({"assets": [{"type": "Counter", "name": "A", "strat": 1}]})",
       R"(f.json:1:55: /assets/0/strat (asset A): unknown field "strat" of Counter (did you mean "start"?))"},
      {R"({"assets": [{"type": "Counter", "name": "A", "start": "ten"}]})",
       "f.json:1:55: /assets/0/start (asset A): expected an integer, got a text"},
      {R"({"assets": [{"type": "Counter", "name": "A", "start": 3000000000}]})",
       "f.json:1:55: /assets/0/start (asset A): integer 3000000000 out of range "
       "-2147483648..2147483647"},
      {R"({"assets": [{"type": "Counter", "name": "A", "next": "Nobody"}]})",
       R"(f.json:1:54: /assets/0/next (asset A): no asset named "Nobody")"},
      {R"({"assets": [{"type": "Counter", "name": "A", "next": "B"}, {"type": "IntBox", "name": "B"}]})",
       R"(f.json:1:54: /assets/0/next (asset A): asset "B" is an IntBox, expected a Counter)"},
      {R"({"assets": [{"type": "Counter", "name": "A", "pace": "fast"}]})",
       R"(f.json:1:54: /assets/0/pace (asset A): expected one of Slow, Fast, got "fast" (did you mean "Fast"?))"},
      {R"({"assets": [{"type": "Counter", "name": "A"}, {"type": "Counter", "name": "A"}]})",
       R"(f.json:1:75: /assets/1/name (asset A): duplicate asset name "A" (first defined in f.json:1:41))"},
      {R"({"scene": [{"name": "X", "components": [{"type": "Clicker", "target": "X/Nope"}]}]})",
       R"(f.json:1:71: /scene/0/components/0/target (X): no entity at path "X/Nope" in this tree (roots: X) or templates)"},
      {R"({"scene": [{"name": "X", "components": [{"type": "Clicker",
            "onClick": [{"target": "X", "method": "Fly"}]}]}]})",
       R"(f.json:2:51: /scene/0/components/0/onClick/0/method (X): Entity has no operation "Fly" (it has none))"},
      {R"({"asets": []})",
       R"(f.json:1:11: /asets: unknown member "asets" (expected assets, templates, scene) (did you mean "assets"?))"},
  };
  for (auto& c : cases) EXPECT_EQ(ErrorOf({{"f.json", c.text}}), c.expected) << c.text;

  // A template cannot hold a copy of itself (nor of any template): only
  // scene roots are copies.
  EXPECT_EQ(
      ErrorsOf({{"f.json", R"({"templates": [{"name": "A", "children": [{"template": "A"}]}]})"}}),
      (std::vector<std::string>{
          R"(f.json:1:43: /templates/0/children/0 (A): an entity needs a "name" text)",
          R"(f.json:1:56: /templates/0/children/0/template (A): unknown member "template" of an entity (expected name, tag, layer, active, transformType, transform, components, children, basedOn, add, remove, overrides, replace, lint) (did you mean "replace"?))"}));
}

TEST_F(ContentLoading, ADuplicateNameNamesBothFilesAndASchemaMemberIsIgnored) {
  EXPECT_EQ(
      ErrorOf({{"a.json", "{\"assets\": [\n  {\"type\": \"Counter\", \"name\": \"A\"}]}"},
               {"b.json", R"({"$schema": "content.schema.json", "templates": [{"name": "A"}]})"}}),
      R"(b.json:1:59: /templates/0/name: duplicate asset name "A" (first defined in a.json:2:31))");
  // "$schema" is skipped when it holds a text, but its kind is still checked, as the next case
  // shows.
  EXPECT_NO_THROW(Load({{"s.json", R"({"$schema": "content.schema.json", "assets": []})"}}));
  EXPECT_EQ(ErrorOf({{"s.json", R"({"$schema": 3})"}}),
            "s.json:1:13: /$schema: expected the schema's address (a text)");
}

// Everything JSON allows but content must not hold, and numbers no double
// can hold: each an error at its place, not an abort or a silent loss.
TEST_F(ContentLoading, TheReaderIsStrict) {
  // Built with a length, because "\0" taken as a C string would be empty. Joined as std::string,
  // the texts below keep the bytes that follow the NUL.
  const std::string nul(1, '\0');
  // For a fault inside a text the column is that of the bad byte or escape, not of the opening
  // quote: the name opens at column 41, A is at 42 and the NUL at 43. A duplicate key is reported
  // at its second appearance, a trailing comma at the comma, and a text that ends too early one
  // column past its end.
  struct Case {
    std::string text, expected;
  } cases[] = {
      {R"({"assets": [], "assets": []})",
       R"(f.json:1:16: /assets: duplicate key "assets" (each key may appear once in an object))"},
      {R"({"assets": []})" + nul + " garbage {{{{",
       "f.json:1:15: /: a NUL byte (content files are text)"},
      {R"({"assets": [{"type": "Counter", "name": "A)" + nul + R"("}]})",
       "f.json:1:43: /assets/0/name: a NUL byte in a text"},
      {R"({"assets": [{"type": "Counter", "name": "A\u0000B"}]})",
       R"(f.json:1:43: /assets/0/name: \u0000 (a NUL character) in a text)"},
      {"{\"assets\": [{\"type\": \"Counter\", \"name\": \"A\xff\"}]}",
       "f.json:1:43: /assets/0/name: ill-formed UTF-8 in a text"},
      {"{\"assets\": [{\"type\": \"Counter\", \"name\": \"A\", \"label\": \"\xc0\xaf\"}]}",
       "f.json:1:56: /assets/0/label: ill-formed UTF-8 in a text"},
      {R"({"assets": [{"type": "Counter", "name": "A", "label": "\ud800"}]})",
       R"(f.json:1:56: /assets/0/label: a lone high surrogate in a text)"},
      {"{\"scene\": [{\"name\": \"A\tB\"}]}",
       R"(f.json:1:23: /scene/0/name: a raw control character in a text (write it as an escape such as \n))"},
      {"1e999", "f.json:1:1: /: the number 1e999 is beyond the range of numbers"},
      {R"({"assets": [{"type": "Counter", "name": "A", "step": -1e999}]})",
       "f.json:1:54: /assets/0/step: the number -1e999 is beyond the range of numbers"},
      {R"([1E400])", "f.json:1:2: /0: the number 1E400 is beyond the range of numbers"},
      {R"({"scene": [01]})",
       "f.json:1:12: /scene/0: a number may not start with 0 (no leading zeros)"},
      {R"({"scene": [1,]})",
       "f.json:1:13: /scene/1: a trailing comma before ']': JSON allows none (remove the ',')"},
      {"{\"scene\": [] // a note\n}",
       "f.json:1:14: /: a comment: JSON has no comments (a \"reason\" or \"lint\" member can say "
       "why)"},
      {R"({"assets": [)",
       "f.json:1:13: /assets/0: unexpected end of the text where a value was expected"},
      {std::string(100, '[') + std::string(100, ']'), "f.json:1:65: /" +
                                                          [] {
                                                            std::string p;
                                                            // The 65th bracket is the first one too deep, hence
                                                            // column 65. The outermost array has an empty
                                                            // pointer and each level adds one "0", so the 65th
                                                            // has 64 of them: 63 from this loop and one appended
                                                            // after it.
                                                            for (int i = 0; i < 63; ++i) p += "0/";
                                                            return p + "0";
                                                          }() +
                                                          ": nesting deeper than 64 levels"},
  };
  for (auto& c : cases) EXPECT_EQ(ErrorOf({{"f.json", c.text}}), c.expected) << c.text;

  // A number too small for a double is zero, as in any JSON reader.
  Load({{"f.json", R"({"assets": [{"type": "Counter", "name": "A", "step": 1e-400}]})"}});
  // The default step is 1, so a 0 shows that the number was read and not skipped.
  EXPECT_EQ(db.Find<Counter>("A")->step, 0.0f);
}

TEST_F(ContentLoading, OneLoadReportsEveryErrorWithItsEntityPathAndSkipsWhatFollowsFromThem) {
  // Five errors are expected, in file order. A could not be made, so B's reference to it is left
  // out. C has a bad "start" but still exists for the reference from b.json, which is why the
  // wrong "arg" of its Add can be found as an error of its own.
  auto errors = ErrorsOf({
      {"a.json", R"({"assets": [
  {"type": "Countr", "name": "A"},
  {"type": "Counter", "name": "B", "strat": 1, "next": "A"},
  {"type": "Counter", "name": "C", "start": "ten"}]})"},
      {"b.json", R"({"scene": [{"name": "Canvas", "children": [{"name": "Shop", "children": [
  {"name": "Label", "components": [{"type": "Clicker", "target": "Canvas/Shpo/Label",
    "onClick": [{"target": "C", "method": "Add", "arg": "x"}]}]}]}]}]})"},
  });
  EXPECT_EQ(
      errors,
      (std::vector<std::string>{
          R"(a.json:2:12: /assets/0/type (asset A): unknown asset type "Countr" (did you mean "Counter"?))",
          R"(a.json:3:45: /assets/1/strat (asset B): unknown field "strat" of Counter (did you mean "start"?))",
          "a.json:4:45: /assets/2/start (asset C): expected an integer, got a text",
          R"(b.json:2:66: /scene/0/children/0/children/0/components/0/target (Canvas/Shop/Label): no entity at path "Canvas/Shpo/Label" in this tree (roots: Canvas) or templates (did you mean "Canvas/Shop/Label"?))",
          "b.json:3:57: /scene/0/children/0/children/0/components/0/onClick/0/arg "
          "(Canvas/Shop/Label): expected an integer, got a text",
      }))
      << "B's reference to A, which could not be made, is not a second error";
}

TEST_F(ContentLoading, ErrorsBeyondTheLimitAreCounted) {
  std::string text = R"({"assets": [)";
  // Each name is different, so every entry has exactly one error, its "start", and no duplicate
  // names add to the count.
  for (int i = 0; i < 60; ++i)
    text += std::string(i ? "," : "") + R"({"type": "Counter", "name": "A)" + std::to_string(i) +
            R"(", "start": "x"})";
  size_t more = 0;
  auto errors = ErrorsOf({{"f.json", text + "]}"}}, &more);
  EXPECT_EQ(errors.size(), ContentLoader::kMaxErrors);
  // The errors kept and those only counted must add up to the 60 entries.
  EXPECT_EQ(more, 60 - ContentLoader::kMaxErrors);
}

// A megabyte-long name or key is cut in the message, and looking for a
// close name to suggest stays cheap.
TEST_F(ContentLoading, HugeNamesAreCutInMessages) {
  // 1 << 20 is 1048576 bytes. The second asset's name is one letter longer, close enough to be
  // suggested, so the message has to cut both the missing name and the suggestion.
  const std::string huge(1 << 20, 'x');
  std::string error =
      ErrorOf({{"f.json", R"({"assets": [{"type": "Counter", "name": "A", "next": ")" + huge +
                              R"("}, {"type": "Counter", "name": ")" + huge + R"(y"}]})"}});
  EXPECT_NE(error.find("no asset named \"" + std::string(kShownNameLength, 'x') +
                       "...\" (1048576 bytes) (did you mean \"" +
                       std::string(kShownNameLength, 'x') + "...\" (1048577 bytes)?)"),
            std::string::npos)
      << error.substr(0, 300);
  // Each name alone is over a megabyte, so this bound fails if even one of them gets into the
  // message uncut.
  EXPECT_LT(error.size(), 600u);
  // Here the huge text is a field name, which would appear in the pointer as well as in the
  // message, so both have to be cut.
  error = ErrorOf(
      {{"f.json", R"({"assets": [{"type": "Counter", "name": "A", ")" + huge + R"(": 1}]})"}});
  EXPECT_LT(error.size(), 600u) << error.substr(0, 300);
  EXPECT_NE(error.find("(1048576 bytes)"), std::string::npos) << error.substr(0, 300);
}

TEST_F(ContentLoading, AFileLargerThanTheLimitIsRefusedByItsSize) {
  // One byte over the limit: 16777216 + 1 = 16777217. With the braces set below, the text is a
  // valid empty object, so nothing but its size can be the reason it is refused.
  std::string big(ContentLoader::kMaxFileBytes + 1, ' ');
  big[0] = '{';
  big[big.size() - 1] = '}';
  EXPECT_EQ(ErrorOf({{"big.json", big}}),
            "big.json:1:1: /: the file is 16777217 bytes, more than a content file may hold "
            "(16777216 bytes)");
}

}  // namespace
}  // namespace engine

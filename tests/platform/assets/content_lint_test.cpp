// The content lint: warnings read from the roles fields and operations declare.
#include "platform/assets/content_lint.h"

#include <gtest/gtest.h>

#include "platform/scene/scene_types.h"

#include "platform/core/editor_event.h"

namespace engine {
namespace {

// Content raises this event by naming Invoke in an onClick list; the role on the method makes that
// count. The body is empty because the lint reads declarations and no test here calls it.
struct LintEvent : AssetObject {
  static void Describe(TypeBuilder<LintEvent>& t) {
    t.Method("Invoke", &LintEvent::Invoke, ReferenceRole::Raises);
  }
  void Invoke() {}
};

// Add carries the Writes role, so an onClick entry that names it counts as a write to the
// variable.
struct LintVar : AssetObject {
  static void Describe(TypeBuilder<LintVar>& t) {
    t.Method("Add", &LintVar::Add, ReferenceRole::Writes);
  }
  void Add(int n) { value += n; }
  int value = 0;
};

// Has no fields or roles of its own; what matters is who opens it and which screens list it.
struct LintState : AssetObject {
  static void Describe(TypeBuilder<LintState>&) {}
};

// A storage: its list is saved.
struct LintStorage : AssetObject {
  static void Describe(TypeBuilder<LintStorage>& t) {
    t.Field("saved", &LintStorage::saved, ReferenceRole::Saves);
  }
  std::vector<Ref<LintVar>> saved;
};

// One component for every other role; a field without a role names nothing
// the lint counts.
struct LintUser : Component {
  // The role sits on the field, so whatever asset the field names is counted under that role.
  // onClick has none, because there the role comes from the method each entry names.
  static void Describe(TypeBuilder<LintUser>& t) {
    t.Field("raises", &LintUser::raises, ReferenceRole::Raises);
    t.Field("hears", &LintUser::hears, ReferenceRole::Hears);
    t.Field("displays", &LintUser::displays, ReferenceRole::Displays);
    t.Field("opens", &LintUser::opens, ReferenceRole::Opens);
    t.Field("copies", &LintUser::copies, ReferenceRole::Copies);
    t.Field("plain", &LintUser::plain);
    t.Field("onClick", &LintUser::onClick);
  }
  Ref<LintEvent> raises, hears, plain;
  Ref<LintVar> displays;
  Ref<LintState> opens;
  Ref<Entity> copies;
  EditorEvent<> onClick;
};

// A screen counts as reachable when at least one of the states it lists is opened somewhere.
struct LintScreen : Component {
  static void Describe(TypeBuilder<LintScreen>& t) {
    t.Field("states", &LintScreen::states, ReferenceRole::ShownIn);
  }
  std::vector<Ref<LintState>> states;
};

class ContentLint : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& r = TypeRegistry::Global();
    RegisterSceneTypes(r);
    RegisterAssetTypes(r);
    r.Register<LintEvent, AssetObject>("LintEvent");
    r.Register<LintVar, AssetObject>("LintVar");
    r.Register<LintState, AssetObject>("LintState");
    r.Register<LintStorage, AssetObject>("LintStorage");
    r.Register<LintUser, Component>("LintUser");
    r.Register<LintScreen, Component>("LintScreen");
  }
  // The lint's warnings, "where: message" each.
  std::vector<std::string> Lint(const std::string& text) {
    // The database is declared before the loader built on it, and both outlive the lint, which
    // reads them.
    AssetDatabase db;
    ContentLoader loader(db);
    // No layer is given here, so the file gets the default one. Its name becomes the start of
    // every "where" below.
    loader.Load({{"c.json", text}});
    ContentReport report;
    LintContent(loader, db, report);
    std::vector<std::string> out;
    for (auto& e : report.entries()) {
      // The planted content loads without errors, so whatever the report holds must be marked as a
      // warning.
      EXPECT_FALSE(e.error) << e.message;
      out.push_back(e.where + ": " + e.message);
    }
    return out;
  }
};

// Every asset below has one planted problem except those named Ok*.
const char* kPlanted = R"({
  "assets": [
    {"type": "LintEvent", "name": "OkEvent"},
    {"type": "LintEvent", "name": "Shouted"},
    {"type": "LintEvent", "name": "Awaited"},
    {"type": "LintEvent", "name": "Unused"},
    {"type": "LintVar", "name": "OkCoins"},
    {"type": "LintVar", "name": "Gems"},
    {"type": "LintVar", "name": "Shown"},
    {"type": "LintVar", "name": "Frozen"},
    {"type": "LintStorage", "name": "Storage", "saved": ["OkCoins", "Frozen"]},
    {"type": "LintState", "name": "OkState"},
    {"type": "LintState", "name": "Closed"}
  ],
  "templates": [{"name": "OkPrefab"}, {"name": "Orphan"}],
  "scene": [
    {"name": "A", "components": [
      {"type": "LintUser", "raises": "OkEvent", "hears": "Awaited", "displays": "Shown",
       "opens": "OkState", "copies": "OkPrefab", "plain": "Unused",
       "onClick": [{"target": "OkCoins", "method": "Add", "arg": 1},
                   {"target": "Gems", "method": "Add", "arg": 1},
                   {"target": "Shouted", "method": "Invoke"}]},
      {"type": "LintUser", "hears": "OkEvent"}]},
    {"name": "Screens", "children": [
      {"name": "OkScreen", "components": [{"type": "LintScreen", "states": ["Closed", "OkState"]}]},
      {"name": "Shut", "components": [{"type": "LintScreen", "states": ["Closed"]}]},
      {"name": "Nowhere", "components": [{"type": "LintScreen"}]}]}
  ]
})";

// Compares the order as well as the spelling. The loader's message about an unknown id lists them
// in this same order.
TEST(ContentLintIds, AreTheDocumentedOnes) {
  std::vector<std::string> ids(LintWarningIds().begin(), LintWarningIds().end());
  EXPECT_EQ(ids, (std::vector<std::string>{"unheard-event", "unraised-event", "unsaved-variable",
                                           "unwritten-variable", "unopened-screen",
                                           "uncopied-template", "missing-string"}));
}

// The pointers count from 0, so "Shouted" is /assets/1. "Unused" is named only through the field
// without a role, is thus neither raised nor heard, and draws no warning. "OkScreen" lists
// "Closed" too, but its "OkState" is opened, and one opened state is enough. The order of the
// warnings is part of what is compared.
TEST_F(ContentLint, FindsEachPlantedProblemFromTheDeclaredRoles) {
  EXPECT_EQ(
      Lint(kPlanted),
      (std::vector<std::string>{
          R"(c.json:/assets/1: event "Shouted" is raised (by A:LintUser) but nothing hears it )"
          R"([unheard-event])",
          R"(c.json:/assets/2: event "Awaited" is heard (by A:LintUser) but nothing raises it )"
          R"([unraised-event])",
          R"(c.json:/assets/5: variable "Gems" is written (by A:LintUser) but no storage saves )"
          R"(it, so its value is lost at exit [unsaved-variable])",
          R"(c.json:/assets/6: variable "Shown" is displayed (by A:LintUser) but no storage )"
          R"(saves it, so its value is lost at exit [unsaved-variable])",
          R"(c.json:/assets/7: variable "Frozen" is saved (by "Storage") but nothing writes it )"
          R"([unwritten-variable])",
          R"(c.json:/scene/1/children/1/components/0: screen Screens/Shut:LintScreen is shown )"
          R"(only in UI states that nothing opens ("Closed") [unopened-screen])",
          R"(c.json:/scene/1/children/2/components/0: screen Screens/Nowhere:LintScreen is )"
          R"(shown in no UI state [unopened-screen])",
          R"(c.json:/templates/1: template "Orphan" is copied by nothing (no field that copies )"
          R"(templates names it, and the scene does not copy it) [uncopied-template])",
      }));
}

TEST_F(ContentLint, LintIgnoreSilencesOnlyTheNamedWarningOfItsOwnObject) {
  std::string text = kPlanted;
  // Adds a "lint" member right after the given name, so "name": "Gems" becomes "name": "Gems",
  // "lint": {"ignore": ["unsaved-variable"]}. The entry includes the "name" key so that the search
  // finds the definition and not a reference such as "hears": "Awaited".
  auto silence = [&](const std::string& entry, const std::string& ids) {
    const size_t at = text.find(entry);
    // A failed assertion leaves only this lambda, and the test goes on with the text as it was.
    ASSERT_NE(at, std::string::npos) << entry;
    text.insert(at + entry.size(), R"(, "lint": {"ignore": [)" + ids + "]}");
  };
  silence(R"("name": "Shouted")", R"("unheard-event")");
  silence(R"("name": "Awaited")", R"("unheard-event")");  // not its warning: still reported
  silence(R"("name": "Gems")", R"("unsaved-variable")");
  silence(R"("name": "Frozen")", R"("unwritten-variable")");
  // The warning is about the component, but the member stands on the entity that holds it, so an
  // entity's "lint" covers its components.
  silence(R"("name": "Shut")", R"("unopened-screen")");
  silence(R"("name": "Orphan")", R"("uncopied-template")");
  auto warnings = Lint(text);
  // Eight problems are planted and five of the six calls name the right warning, which leaves
  // three. The size is asserted because the lines below index into the list.
  ASSERT_EQ(warnings.size(), 3u) << ::testing::PrintToString(warnings);
  EXPECT_NE(warnings[0].find("\"Awaited\""), std::string::npos);
  EXPECT_NE(warnings[1].find("\"Shown\""), std::string::npos);
  EXPECT_NE(warnings[2].find("Screens/Nowhere"), std::string::npos);
}

// Score is both displayed and written, which draws a warning in the planted content, where Storage
// has a "saved" list. With no storage at all, a warning for every variable would say nothing, so
// none is given.
TEST_F(ContentLint, UnsavedVariablesAreReportedOnlyWhenTheContentSavesSomething) {
  EXPECT_EQ(Lint(R"({"assets": [{"type": "LintVar", "name": "Score"}],
                     "scene": [{"name": "A", "components": [{"type": "LintUser",
                       "displays": "Score",
                       "onClick": [{"target": "Score", "method": "Add", "arg": 1}]}]}]})"),
            std::vector<std::string>{});
}

}  // namespace
}  // namespace engine

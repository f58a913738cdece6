// The canvas shipped in content/ui, played through the pointer: the state
// buttons switch screens, the popup opens over gameplay and its button closes
// it, and the currency display follows the variable.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "framework/core/events.h"
#include "framework/ui/ui_behaviour.h"
#include "framework/variables/typed_variables.h"
#include "platform/assets/entity_template.h"
#include "platform/ui/pointer_driver.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_event_system.h"
#include "tests/framework/ui/ui_fixture.h"

namespace MIRN::Systems::UI::testing {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ShippedCanvas : public ::testing::Test {
 protected:
  ShippedCanvas() {
    RegisterUiFrameworkTypes(engine::TypeRegistry::Global());
    std::vector<engine::ContentFile> files;
    for (const char* f :
         {"content/core/lifecycle.json", "content/ui/ui_states.json", "content/ui/canvas.json"})
      files.push_back({f, ReadFile(f)});
    // The currency lives with the saved progress; only the variable is needed here.
    files.push_back({"coins.json", R"({"assets": [{"type": "IntVariable", "name": "Coins"}]})"});
    loader.Load(files);
    assets.EnableAll();
    auto* events = engine.scene().CreateEntity("Events")->AddComponent<engine::ui::UiEventSystem>();
    finger = std::make_unique<engine::ui::PointerDriver>(*events);
    canvas = engine.scene().Instantiate(*assets.Find<engine::EntityTemplate>("Canvas")->root());
    engine.Tick();
    assets.Find<Core::Events::SimpleEvent>("AppStart")->Invoke();
    engine.Tick(40);  // the buttons have popped in
  }
  // Taps a point given from the top-left of a 1080 x 1920 screen, then lets
  // the transition finish.
  void Tap(float x, float yFromTop) {
    finger->Tap(x, 1920 - yFromTop);
    engine.Tick(40);
  }
  std::string Current() {
    auto* s = assets.Find<UISystem>("UISystem")->CurrentState.get();
    return s ? s->name() : "-";
  }
  std::string OpenScreens() {
    std::string open;
    for (auto* screen : canvas->GetComponentsInChildren<UIBehaviour>())
      if (screen->IsOpen()) open += (open.empty() ? "" : " ") + screen->entity().name();
    return open;
  }

  engine::ScopedConsoleCapture console;
  engine::Engine engine;
  engine::AssetDatabase assets{&engine};
  engine::ContentLoader loader{assets};
  std::unique_ptr<engine::ui::PointerDriver> finger;
  engine::Entity* canvas = nullptr;
};

TEST_F(ShippedCanvas, ChecksCleanAndItsButtonsSwitchScreensAndThePopup) {
  engine::ContentReport report;
  loader.Validate(report);
  EXPECT_TRUE(report.entries().empty());
  EXPECT_EQ(Current(), "Gameplay");
  EXPECT_EQ(OpenScreens(), "Gameplay");
  struct Step {
    float x, y;
    const char* state;
    const char* open;
  } steps[] = {
      {290, 1660, "LevelComplete", "LevelComplete"},  // Complete
      {540, 1580, "LevelFailed", "LevelFailed"},      // Other result
      {540, 1360, "Gameplay", "Gameplay"},            // Retry
      {940, 110, "Popup", "Gameplay Popup"},          // Menu: the popup over gameplay
      {290, 1660, "Popup", "Gameplay Popup"},         // the backdrop keeps Complete from a tap
      {540, 1150, "Gameplay", "Gameplay"},            // the popup's Close button
  };
  for (auto& s : steps) {
    SCOPED_TRACE(s.state);
    Tap(s.x, s.y);
    EXPECT_EQ(Current(), s.state);
    EXPECT_EQ(OpenScreens(), s.open);
  }
  auto* coins = canvas->transform().Find("Gameplay/Content/CoinsBar/Coins");
  assets.Find<Core::ReactiveVariables::IntVariable>("Coins")->SetValue(25);
  EXPECT_EQ(coins->entity().GetComponent<engine::ui::Text>()->text(), "Coins: 25");
}

}  // namespace
}  // namespace MIRN::Systems::UI::testing

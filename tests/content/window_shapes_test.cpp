// The shipped UI on every window shape, from a tall phone to a wide desktop
// window: each element of each screen (the HUD, the result screens, the
// popups) lies inside the window, and the UI's scale follows the window's
// shorter side, so texts are as large in a landscape window as in a
// portrait one of the same shorter side.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "framework/core/events.h"
#include "framework/storage/app_data_folder.h"
#include "framework/ui/ui_behaviour.h"
#include "game/registration/game_types.h"
#include "platform/assets/content_loader.h"
#include "platform/core/console.h"
#include "platform/engine/engine.h"
#include "platform/io/data_folder.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event_system.h"
#include "tests/content/shipped_content_fixture.h"

namespace {

class WindowShapes : public testing_support::ShippedContentTest {
 protected:
  void Raise(const char* event) {
    assets.Find<MIRN::Systems::Core::Events::SimpleEvent>(event)->Invoke();
    engine.Tick(60);
  }
};

std::string PathOf(const engine::Entity& e) {
  std::string path = e.name();
  for (auto* t = e.transform().parent(); t; t = t->parent()) path = t->entity().name() + "/" + path;
  return path;
}

// Whether the element belongs to a screen that is open now.
bool OnAnOpenScreen(const engine::Entity& e) {
  for (const engine::Entity* at = &e; at;
       at = at->transform().parent() ? &at->transform().parent()->entity() : nullptr)
    if (auto* screen = at->GetComponent<MIRN::Systems::UI::UIBehaviour>()) return screen->IsOpen();
  return true;
}

void ExpectInsideOnEveryShape(engine::Scene& scene, engine::ui::UiEventSystem& events,
                              const std::string& what) {
  const engine::Vec2 shapes[] = {{540, 960},   {960, 540},   {1280, 720},  {1080, 2400},
                                 {2560, 1080}, {1000, 1000}, {1170, 2532}, {1080, 1920}};
  for (engine::Vec2 screen : shapes) {
    SCOPED_TRACE(what + " at " + std::to_string(static_cast<int>(screen.x)) + "x" +
                 std::to_string(static_cast<int>(screen.y)));
    events.SetScreenSize(screen);
    int checked = 0;
    for (auto* graphic : scene.FindAll<engine::ui::Graphic>()) {
      const auto* rect = dynamic_cast<const engine::ui::RectTransform*>(&graphic->transform());
      engine::ui::Canvas* canvas = engine::ui::Canvas::RootOf(graphic->entity());
      if (!rect || !canvas || !OnAnOpenScreen(graphic->entity())) continue;
      EXPECT_FLOAT_EQ(canvas->scaleFactor(), std::min(screen.x, screen.y) / 1080);
      const engine::ui::Rect r = canvas->GetScreenRect(*rect);
      const float slack = 0.5f;
      EXPECT_TRUE(r.xMin() >= -slack && r.yMin() >= -slack && r.xMax() <= screen.x + slack &&
                  r.yMax() <= screen.y + slack)
          << PathOf(graphic->entity()) << " is at " << r.xMin() << ".." << r.xMax() << " x "
          << r.yMin() << ".." << r.yMax();
      ++checked;
    }
    EXPECT_GE(checked, 4) << "the screen's elements were found";
  }
}

TEST_F(WindowShapes, EveryElementOfEveryScreenLiesInsideTheWindowAtAReadableScale) {
  auto& scene = engine.scene();
  auto click = [&](const char* name) {
    engine::Entity* e = scene.FindEntity(name);
    ASSERT_NE(e, nullptr) << name;
    e->GetComponent<engine::ui::Button>()->Click();
    engine.Tick(60);
  };
  ExpectInsideOnEveryShape(scene, *events, "the gameplay screen");
  events->PressBack();  // the pause popup
  engine.Tick(60);
  ExpectInsideOnEveryShape(scene, *events, "the pause popup");
  click("SettingsButton");
  ExpectInsideOnEveryShape(scene, *events, "the settings");
  click("BackButton");
  click("ResumeButton");
  Raise("LevelFailedEvent");
  ExpectInsideOnEveryShape(scene, *events, "the level failed screen");
  click("RestartButton");
  Raise("LevelCompleteEvent");
  ExpectInsideOnEveryShape(scene, *events, "the level complete screen");
}

}  // namespace

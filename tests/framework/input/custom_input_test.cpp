/*
 * Checks how the input hub turns presses, releases and drags into a touch count, a drag flag and
 * double taps. The fixture loads the hub from content, and most tests fire its callbacks by hand
 * while stepping the clock frame by frame. The last test takes the longer path, where a finger on
 * a canvas drives the event system and the input area passes the pointer on to the hub. Results
 * are read from the hub's own fields or from a log in which the order of entries counts.
 */
#include "framework/input/custom_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/input/input_area.h"
#include "framework/input/input_types.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/content_loader.h"
#include "platform/core/console.h"
#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_driver.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event_system.h"
#include "tests/fixtures/core_fixture.h"
#include "tests/fixtures/input_rig.h"

namespace MIRN::Systems::Input {
namespace {

using Log = std::vector<std::string>;

class CustomInputTest : public testing_support::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    // The types are registered before the load and the assets enabled after it; the hub can be
    // looked up only once it has been loaded.
    RegisterInputTypes(engine::TypeRegistry::Global());
    loader.Load({{"input.json", testing_support::kInputHubContent}});
    assets.EnableAll();
    hub = assets.Find<CustomInput>("CustomInput");
    hub->onDoubleTap.Add({nullptr, this, [this] { log.push_back("double"); }});
  }
  // A press as the input area forwards it, after `frames` frames of game
  // time (1/60 s each).
  void PressAfter(int frames) {
    Frames(frames);
    Utility::CallbackExtensions::Fire(hub->onPointerDown);
    log.push_back("press");
  }
  void Release() { Utility::CallbackExtensions::Fire(hub->onPointerUp); }

  engine::ContentLoader loader{assets};
  CustomInput* hub = nullptr;
  Log log;
};

// At 60 frames a second, 12 frames are 0.2 s and 15 are exactly 0.25 s, which already counts as
// too late. In the row of four, the second press completes a pair and the third starts a new one,
// so the third logs no double tap although it follows by 0.1 s.
TEST_F(CustomInputTest, ADoubleTapIsAPressWithinAQuarterSecondOfThePreviousOne) {
  struct Case {
    const char* name;
    std::vector<int> framesBefore;  // frames between presses
    Log expected;
  } cases[] = {
      {"0.2 s apart", {0, 12}, {"press", "double", "press"}},
      {"0.3 s apart", {0, 18}, {"press", "press"}},
      {"exactly 0.25 s: the reset ran first", {0, 15}, {"press", "press"}},
      {"four 0.1 s apart: the 2nd and 4th",
       {0, 6, 6, 6},
       {"press", "double", "press", "press", "double", "press"}},
  };
  for (const Case& c : cases) {
    log.clear();
    // 30 frames are 0.5 s, twice the window; the cases share one hub, so a tap left pending would
    // pair with the next case's first press.
    Frames(30);  // the previous case's series has ended
    for (int frames : c.framesBefore) {
      PressAfter(frames);
      Release();
    }
    // The fire happens inside the press: "double" is logged before "press".
    EXPECT_EQ(log, c.expected) << c.name;
  }
}

TEST_F(CustomInputTest, CountsPressesAndReleasesUntilTheAwakeEventResetsThem) {
  PressAfter(0);
  Release();
  PressAfter(5);
  // Two presses less one release leave 1.
  EXPECT_EQ(hub->touchCount, 1);
  EXPECT_TRUE(hub->IsPointerDown());
  assets.Find<Core::Events::SimpleEvent>("Awake")->Invoke();
  EXPECT_EQ(hub->touchCount, 0);
  Release();
  EXPECT_EQ(hub->touchCount, -1) << "a release after a reset goes below zero";
  EXPECT_FALSE(hub->IsPointerDown());
}

TEST_F(CustomInputTest, DragsSetAndClearTheFlagAndUnloadingStopsCounting) {
  Utility::CallbackExtensions::Fire(hub->onBeginDrag);
  EXPECT_TRUE(hub->isDragging);
  Utility::CallbackExtensions::Fire(hub->onEndDrag);
  EXPECT_FALSE(hub->isDragging);

  PressAfter(0);
  assets.DisableAll();
  // 20 frames are 0.33 s, longer than the quarter second after which the tap count would be reset,
  // so a count still at 1 shows that the reset did not run.
  Frames(20);  // the pending reset was killed with the unload
  EXPECT_EQ(hub->consecutiveTapCount, 1);
  Release();
  EXPECT_EQ(hub->touchCount, 1) << "its own handlers are gone";
}

TEST_F(CustomInputTest, TheInputAreaForwardsThePointerAndAsksForTheDeviceSettings) {
  // Each setting starts at a value other than the one expected below, so every check proves a
  // change.
  engine.deviceSettings() = {.targetFrameRate = 30, .neverSleep = false, .multiTouch = true};
  auto& scene = engine.scene();
  const auto* rect = engine::TypeRegistry::Global().Find<engine::ui::RectTransform>();
  auto* events = scene.CreateEntity("EventSystem")->AddComponent<engine::ui::UiEventSystem>();
  engine::Entity* canvas = scene.CreateEntity("Canvas", nullptr, rect);
  canvas->AddComponent<engine::ui::Canvas>();
  engine::Entity* area = scene.CreateEntity("Area", &canvas->transform(), rect);
  engine::ui::GetRectTransform(*area)->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  area->AddComponent<engine::ui::Image>()->SetRaycastTarget(true);
  // Kept inactive until the hub is assigned, because enabling the area is what puts it to work.
  area->SetActive(false);
  area->AddComponent<InputArea>()->_customInput = hub;
  area->SetActive(true);
  EXPECT_EQ(engine.deviceSettings().targetFrameRate, 60);
  EXPECT_TRUE(engine.deviceSettings().neverSleep);
  EXPECT_FALSE(engine.deviceSettings().multiTouch);

  hub->onBeginDrag.Add({nullptr, &log, [this] { log.push_back("begin"); }});
  hub->onDrag.Add(
      {nullptr, &log, [this](engine::ui::PointerEventData&) { log.push_back("drag"); }});
  hub->onEndDrag.Add({nullptr, &log, [this] { log.push_back("end"); }});
  hub->onPointerUp.Add({nullptr, &log, [this] { log.push_back("up"); }});
  hub->onClick.Add({nullptr, &log, [this] { log.push_back("click"); }});
  engine::ui::PointerDriver finger(*events, {1080, 1920}, engine::ui::ScreenOrigin::TopLeft);
  finger.Press(540, 960);
  // Moving 260 pixels makes this a drag: the release logs "up" and then "end", but no click.
  finger.MoveTo(540, 700);
  finger.Release();
  finger.Tap(100, 100);
  // The tap's press comes in the same frame as the first: a double tap.
  EXPECT_EQ(log, (Log{"begin", "drag", "up", "end", "double", "up", "click"}));
  EXPECT_EQ(hub->touchCount, 0);
}

}  // namespace
}  // namespace MIRN::Systems::Input

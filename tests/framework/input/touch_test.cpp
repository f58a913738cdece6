// Fingers on the SDL window (SDL_VIDEODRIVER=offscreen, the tests'
// environment) reach the input hub as on a phone: SDL's own finger events
// are pushed, read by the window's PollEvents in the frame's input stage and
// played through the window's pointer input, the UI event system and the
// input area. A tap, a hold, a drag, a double tap and a second finger; the
// trace lines they write. Skipped where no GL window can be made.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "framework/input/custom_input.h"
#include "framework/input/input_types.h"
#include "platform/app/sdl_window.h"
#include "platform/app/window_pointer_input.h"
#include "platform/assets/content_loader.h"
#include "platform/core/trace.h"
#include "tests/fixtures/core_fixture.h"
#include "tests/fixtures/input_rig.h"

namespace MIRN::Systems::Input {
namespace {

using Log = std::vector<std::string>;

// One 200 x 400 window for the whole process, never closed (tearing Mesa's
// GL down leaks inside Mesa).
engine::SdlWindow* SharedWindow(std::string& whyNot) {
  static std::string reason;
  static engine::SdlWindow* shared = [] {
    engine::WindowSettings settings;
    settings.width = 200;
    settings.height = 400;
    return engine::SdlWindow::Open(settings, reason).release();
  }();
  whyNot = reason;
  return shared;
}

class TouchTest : public testing_support::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    std::string whyNot;
    window = SharedWindow(whyNot);
    if (!window) GTEST_SKIP() << "no GL window here: " << whyNot;
    window->PollEvents();  // whatever opening it or an earlier test queued
    RegisterInputTypes(engine::TypeRegistry::Global());
    loader.Load({{"input.json", testing_support::kInputHubContent}});
    assets.EnableAll();
    hub = assets.Find<CustomInput>("CustomInput");
    rig.emplace(engine, *hub);
    pointer.emplace(*rig->events, window->windowSize(), window->drawableSize());
    engine.AddStage(engine::FrameStage::Input, [this] {
      for (const engine::WindowEvent& e : window->PollEvents()) pointer->Handle(e);
    });
    hub->onPointerDown.Add({nullptr, this, [this] { log.push_back("press"); }});
    hub->onPointerUp.Add({nullptr, this, [this] { log.push_back("release"); }});
    hub->onClick.Add({nullptr, this, [this] { log.push_back("click"); }});
    hub->onBeginDrag.Add({nullptr, this, [this] { log.push_back("drag start"); }});
    hub->onDrag.Add({nullptr, this, [this](engine::ui::PointerEventData&) { Drag(); }});
    hub->onEndDrag.Add({nullptr, this, [this] { log.push_back("drag end"); }});
    hub->onDoubleTap.Add({nullptr, this, [this] { log.push_back("double tap"); }});
  }
  void TearDown() override { engine::Trace::SetSink(nullptr); }

  // Consecutive drag movements are logged once.
  void Drag() {
    if (log.empty() || log.back() != "drag") log.push_back("drag");
  }

  // A finger as SDL reports it, at fractions of the window; it is read in
  // the next frame.
  void Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.windowID = window->windowId();
    e.tfinger.x = x;
    e.tfinger.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  void Down(SDL_FingerID f, float x, float y) { Finger(SDL_FINGERDOWN, f, x, y); }
  void Motion(SDL_FingerID f, float x, float y) { Finger(SDL_FINGERMOTION, f, x, y); }
  void Up(SDL_FingerID f, float x, float y) { Finger(SDL_FINGERUP, f, x, y); }
  Log TakeLog() { return std::exchange(log, {}); }

  engine::SdlWindow* window = nullptr;
  engine::ContentLoader loader{assets};
  CustomInput* hub = nullptr;
  std::optional<testing_support::InputRig> rig;
  std::optional<engine::WindowPointerInput> pointer;
  Log log;
};

TEST_F(TouchTest, ATapPressesReleasesAndClicksAndAHoldStaysDown) {
  Down(7, 0.5f, 0.5f);
  Up(7, 0.5f, 0.5f);
  Frames(1);
  EXPECT_EQ(TakeLog(), (Log{"press", "release", "click"}));
  EXPECT_EQ(hub->touchCount, 0);

  Frames(30);  // past the double tap's window
  Down(7, 0.5f, 0.5f);
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    ASSERT_TRUE(hub->IsPointerDown()) << "frame " << i;
  }
  Up(7, 0.5f, 0.5f);
  Frames(1);
  EXPECT_EQ(TakeLog(), (Log{"press", "release", "click"}));
  EXPECT_FALSE(hub->IsPointerDown());
}

TEST_F(TouchTest, ADragSteersWithTheFingerAndReleasesWithoutAClick) {
  Down(3, 0.5f, 0.8f);
  Frames(1);
  for (float x : {0.55f, 0.6f, 0.7f}) {
    Motion(3, x, 0.8f);
    Frames(1);
  }
  EXPECT_TRUE(hub->isDragging);
  // The pointer the game steers by: the finger's place, in the UI's pixels
  // (origin bottom-left).
  EXPECT_NEAR(rig->events->pointerData().position.x, 140, 0.01);
  EXPECT_NEAR(rig->events->pointerData().position.y, 80, 0.01);
  Up(3, 0.7f, 0.8f);
  Frames(1);
  EXPECT_EQ(TakeLog(), (Log{"press", "drag start", "drag", "release", "drag end"}));
  EXPECT_FALSE(hub->isDragging);
}

TEST_F(TouchTest, TwoQuickTapsAreADoubleTapButTwoFingersAtOnceAreNot) {
  Down(1, 0.5f, 0.5f);
  Up(1, 0.5f, 0.5f);
  Frames(6);  // 0.1 s
  Down(2, 0.5f, 0.5f);
  Up(2, 0.5f, 0.5f);
  Frames(1);
  EXPECT_EQ(TakeLog(),
            (Log{"press", "release", "click", "double tap", "press", "release", "click"}));

  Frames(30);
  Down(1, 0.3f, 0.5f);
  Down(2, 0.7f, 0.5f);
  Up(2, 0.7f, 0.5f);
  Up(1, 0.3f, 0.5f);
  Frames(1);
  EXPECT_EQ(TakeLog(), (Log{"press", "release", "click"}));
}

TEST_F(TouchTest, ASecondFingerIsCountedAndMovesPressesAndReleasesNothing) {
  Down(11, 0.5f, 0.8f);
  Frames(1);
  Down(12, 0.2f, 0.2f);
  Frames(1);
  EXPECT_EQ(hub->touchCount, 2);
  EXPECT_FALSE(hub->IsPointerDown()) << "two fingers are not the pointer held";
  Motion(12, 0.9f, 0.9f);
  Frames(1);
  EXPECT_FALSE(hub->isDragging);
  EXPECT_NEAR(rig->events->pointerData().position.x, 100, 0.01) << "the first finger steers";
  Up(12, 0.9f, 0.9f);
  Frames(1);
  EXPECT_EQ(hub->touchCount, 1);
  EXPECT_TRUE(hub->IsPointerDown()) << "the run goes on";
  EXPECT_EQ(TakeLog(), (Log{"press"}));

  // The first finger lifted while a second is down: that is the release.
  Down(13, 0.2f, 0.2f);
  Up(11, 0.5f, 0.8f);
  Frames(1);
  EXPECT_EQ(TakeLog(), (Log{"release", "click"}));
  EXPECT_EQ(hub->touchCount, 1);
  Up(13, 0.2f, 0.2f);
  Frames(1);
  EXPECT_EQ(hub->touchCount, 0);
  EXPECT_EQ(TakeLog(), Log{});
}

TEST_F(TouchTest, TheHubTracesPressesDragsDoubleTapsAndTheTouchCount) {
  std::vector<std::string> lines;
  engine::Trace::SetSink([&](std::string_view line) {
    // Without the frame number, which the frame loop's source would give.
    std::string_view text = line.substr(line.find("] ") + 2);
    if (text.starts_with("input: ")) lines.emplace_back(text);
  });
  // The window is 200 x 400: positions are those pixels, from the top left.
  Down(1, 0.5f, 0.25f);
  Up(1, 0.5f, 0.25f);
  Frames(1);
  Down(1, 0.5f, 0.75f);
  Frames(1);
  Down(2, 0.1f, 0.1f);
  Motion(1, 0.6f, 0.75f);
  Frames(1);
  Up(2, 0.1f, 0.1f);
  Up(1, 0.6f, 0.75f);
  Frames(1);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "input: press 100 100 touches 1",
                       "input: release 100 100 touches 0",
                       "input: press 100 300 touches 1",
                       "input: double tap 100 300",
                       "input: extra finger down 20 40 touches 2",
                       "input: drag start 120 300",
                       "input: drag 120 300",
                       "input: extra finger up 20 40 touches 1",
                       "input: release 120 300 touches 0",
                       "input: drag end 120 300",
                   }));
}

}  // namespace
}  // namespace MIRN::Systems::Input

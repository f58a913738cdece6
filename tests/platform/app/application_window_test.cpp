// The application with a window backend: the window's events in the frame
// loop, pause while the window is inactive, quit on close, drawing each frame.
#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/application.h"
#include "platform/scene/entity.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// A window whose events are scripted per poll; it writes what the app does
// with it into the log. It reports no real window, so frames are not paced.
class ScriptedWindow final : public WindowBackend {
 public:
  explicit ScriptedWindow(Log& log) : log_(log) {}
  std::deque<std::vector<WindowEvent>> polls;  // one entry per PollEvents call

  const char* name() const override { return "scripted"; }
  bool hasWindow() const override { return false; }
  std::vector<WindowEvent> PollEvents() override {
    log_.push_back("poll");
    if (polls.empty()) return {};
    auto events = polls.front();
    polls.pop_front();
    return events;
  }
  SafeAreaInsets insets;  // what the "platform" says of its safe area

  Vec2 windowSize() const override { return {100, 200}; }
  Vec2 drawableSize() const override { return {100, 200}; }
  SafeAreaInsets safeAreaInsets() const override { return insets; }
  RenderBackend& renderer() override { return renderer_; }
  void Present() override {
    log_.push_back("present " + std::to_string(renderer_.framesRendered()));
  }

 private:
  Log& log_;
  NullRenderBackend renderer_;
};

class Spy : public Component {
 public:
  Log* log = nullptr;
  void OnUpdate() override { log->push_back("update"); }
  void OnApplicationPause(bool paused) override { log->push_back(paused ? "pause" : "resume"); }
  void OnApplicationQuit() override { log->push_back("quit"); }
};

class ApplicationWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.scene().CreateEntity("spy")->AddComponent<Spy>()->log = &log;
    app.UseWindow(window);
    app.SetWindowInputHandler([this](const WindowEvent& e) {
      static const char* kinds[] = {"close", "active", "resized", "down", "move", "up"};
      log.push_back(std::string("input ") + kinds[static_cast<int>(e.kind)]);
    });
  }
  Log log;
  Engine engine;
  Application app{engine};
  ScriptedWindow window{log};
};

TEST_F(ApplicationWindowTest, EachFramePollsInInputThenDrawsAndPresents) {
  app.Run(2);
  EXPECT_EQ(log, (Log{"poll", "update", "present 1", "poll", "update", "present 2"}));
}

TEST_F(ApplicationWindowTest, ClosingEndsTheLoopAfterTheFrameWithOneQuit) {
  window.polls = {{}, {WindowEvent::Close(), WindowEvent::Close()}};
  EXPECT_EQ(app.Run(10), 2u);
  app.Quit();  // what the runner does after the loop: no second notification
  EXPECT_EQ(log, (Log{"poll", "update", "present 1", "poll", "update", "present 2", "quit"}));
}

TEST_F(ApplicationWindowTest, AnInactiveWindowPausesTheGameButKeepsPollingAndShowing) {
  WindowEvent press = WindowEvent::Pointer(WindowEvent::Kind::PointerDown, {5, 5});
  window.polls = {{WindowEvent::Active(false)}, {press}, {WindowEvent::Active(true)}};
  app.Run(4);
  EXPECT_EQ(log, (Log{"poll", "input active", "pause", "update", "present 1",  // frame 1
                      "poll", "present 2",                                     // paused: no input
                      "poll", "input active", "resume", "present 3",           // between frames
                      "poll", "update", "present 4"}));
}

TEST_F(ApplicationWindowTest, ACallersPauseOutlastsTheWindowComingBack) {
  window.polls = {{WindowEvent::Active(false)}, {}, {WindowEvent::Active(true)}};
  app.At(2, [&] { app.SetPaused(true); });
  app.At(4, [&] { app.SetPaused(false); });
  app.Run(4);
  EXPECT_EQ(log, (Log{"poll", "input active", "pause", "update", "present 1",  // frame 1
                      "poll", "present 2",                                     // paused twice
                      "poll", "input active", "present 3",                     // still paused
                      "resume", "poll", "update", "present 4"}));
  EXPECT_FALSE(app.paused());
}

TEST_F(ApplicationWindowTest, PointerAndResizeEventsReachTheHandlerInOrder) {
  using Kind = WindowEvent::Kind;
  window.polls = {{WindowEvent::Pointer(Kind::PointerDown, {1, 2}),
                   WindowEvent::Resize({10, 20}, {20, 40}),
                   WindowEvent::Pointer(Kind::PointerMove, {3, 4}),
                   WindowEvent::Pointer(Kind::PointerUp, {3, 4})}};
  app.Run(1);
  EXPECT_EQ(log, (Log{"poll", "input down", "input resized", "input move", "input up", "update",
                      "present 1"}));
}

// The display's safe area comes from the window's insets, from the window's
// coordinates (origin top left) to the drawable's pixels (origin bottom left).
TEST(SafeAreaInPixels, TurnsWindowInsetsIntoTheDisplaysRectangle) {
  struct Case {
    const char* what;
    SafeAreaInsets insets;
    Vec2 window, drawable;
    std::optional<ui::Rect> safe;
  };
  const Case cases[] = {
      {"no insets", {}, {100, 200}, {100, 200}, std::nullopt},
      {"a notch above", {0, 30, 0, 0}, {100, 200}, {100, 200}, ui::Rect{0, 0, 100, 170}},
      {"a bar below", {0, 0, 0, 20}, {100, 200}, {100, 200}, ui::Rect{0, 20, 100, 180}},
      {"a notch at the left of a landscape window",
       {44, 0, 10, 21},
       {200, 100},
       {200, 100},
       ui::Rect{44, 21, 146, 79}},
      {"a high-density drawable",
       {0, 30, 0, 10},
       {100, 200},
       {200, 400},
       ui::Rect{0, 20, 200, 320}},
      {"negative insets count as none",
       {-5, 30, -5, -5},
       {100, 200},
       {100, 200},
       ui::Rect{0, 0, 100, 170}},
      {"insets that cover the window", {60, 0, 60, 0}, {100, 200}, {100, 200}, std::nullopt},
      {"no window size", {0, 30, 0, 0}, {0, 0}, {100, 200}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(SafeAreaInPixels(c.insets, c.window, c.drawable), c.safe);
  }
}

TEST_F(ApplicationWindowTest, TheDisplayTakesTheWindowsSafeAreaAtTheStartAndAtEachResize) {
  Engine fresh;
  Application other(fresh);
  window.insets = {0, 50, 0, 0};
  other.UseWindow(window);
  EXPECT_EQ(fresh.display().safeArea(), (ui::Rect{0, 0, 100, 150}));
  // Turned to landscape: the notch is at the left now.
  window.insets = {40, 0, 0, 0};
  window.polls = {{WindowEvent::Resize({200, 100}, {200, 100})}};
  other.Run(1);
  EXPECT_EQ(fresh.display().size(), (Vec2{200, 100}));
  EXPECT_EQ(fresh.display().safeArea(), (ui::Rect{40, 0, 160, 100}));
}

}  // namespace
}  // namespace engine

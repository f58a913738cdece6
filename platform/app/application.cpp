/*
 * Drives the engine frame by frame: Run repeats Step, and Step runs the actions due, then ticks
 * the engine. Window input and drawing are stages of that tick; while paused, Step calls them
 * directly instead. Signals and close requests only set flags, which Step turns into a Quit at its
 * next start.
 */
#include "platform/app/application.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/render/camera.h"

namespace engine {
namespace {
std::atomic<bool> g_signalled{false};
// Only stores a flag, since very little is allowed inside a signal handler; Step polls it.
void OnSignal(int) {
  g_signalled = true;
}
}  // namespace

// Scales insets from window units to drawable pixels, with the rectangle's y measured from the
// bottom. For a 400x800 window drawn at 800x1600 with insets of 50 on top and 20 below, the scale
// is 2 and the result is {0, 40, 800, 1460}. Negative insets count as zero, and an area under one
// pixel either way gives no value.
std::optional<ui::Rect> SafeAreaInPixels(const SafeAreaInsets& insets, Vec2 windowSize,
                                         Vec2 drawableSize) {
  if (insets.none() || !(windowSize.x > 0 && windowSize.y > 0)) return std::nullopt;
  const float sx = drawableSize.x / windowSize.x, sy = drawableSize.y / windowSize.y;
  const float left = std::max(insets.left, 0.0f) * sx, right = std::max(insets.right, 0.0f) * sx;
  const float top = std::max(insets.top, 0.0f) * sy, bottom = std::max(insets.bottom, 0.0f) * sy;
  const ui::Rect safe{left, bottom, drawableSize.x - left - right, drawableSize.y - top - bottom};
  if (!(safe.width >= 1 && safe.height >= 1)) return std::nullopt;
  return safe;
}

Application::Application(Engine& engine) : engine_(engine) {}

// Keyed by Step's own count, which also advances while paused. An action for a frame already
// passed never runs, as Step looks up only the frame it has just entered.
void Application::At(uint64_t frame, std::function<void()> action) {
  actions_.emplace(frame, std::move(action));
}

// Keyed by the engine clock's frame count, unlike At, and run from the tick's input stage, so not
// during a paused step. The stage is added once, on first use.
void Application::InputAt(uint64_t frame, std::function<void()> action) {
  inputActions_.emplace(frame, std::move(action));
  if (inputStageAdded_) return;
  inputStageAdded_ = true;
  engine_.AddStage(FrameStage::Input, [this] {
    auto [first, last] = inputActions_.equal_range(engine_.clock().frameCount());
    for (auto it = first; it != last; ++it) it->second();
  });
}

// Callers read paused() before changing a flag, so the engine hears only of a real change in the
// combined state.
void Application::ApplyPause(bool wasPaused) {
  if (paused() != wasPaused) engine_.Pause(paused());
}

void Application::SetPaused(bool paused) {
  bool was = this->paused();
  pausedByCaller_ = paused;
  ApplyPause(was);
}

void Application::Quit() {
  quitRequested_ = true;
  if (quitDelivered_) return;
  // Set before the call, so a Quit made from within engine_.Quit() returns early.
  quitDelivered_ = true;
  engine_.Quit();
}

void Application::UseWindow(WindowBackend& window) {
  // Stored first because ResizeDisplay reads the window's insets. The window is held by pointer
  // and must outlive its use here.
  window_ = &window;
  ResizeDisplay(window.windowSize(), window.drawableSize());
  engine_.display().SetFontMetrics(window.renderer().fontMetrics());
  engine_.AddStage(FrameStage::Input, [this] { PumpWindow(); });
  engine_.AddStage(FrameStage::Render, [this] { DrawWindow(); });
}

void Application::ResizeDisplay(Vec2 windowSize, Vec2 drawableSize) {
  // A headless or minimised window reports no size; the last one stays.
  if (!(drawableSize.x >= 1 && drawableSize.y >= 1)) return;
  engine_.display().SetSize(drawableSize);
  engine_.display().SetSafeArea(
      SafeAreaInPixels(window_->safeAreaInsets(), windowSize, drawableSize));
}

void Application::SetWindowInputHandler(std::function<void(const WindowEvent&)> handler) {
  windowInput_ = std::move(handler);
}

void Application::PumpWindow() {
  window_->KeepScreenAwake(engine_.deviceSettings().neverSleep);
  window_->SetMultiTouch(engine_.deviceSettings().multiTouch);
  using Kind = WindowEvent::Kind;
  for (const WindowEvent& e : window_->PollEvents()) {
    switch (e.kind) {
      case Kind::CloseRequested:
        closeRequested_ = true;
        break;
      case Kind::ActiveChanged: {
        if (windowInput_) windowInput_(e);
        bool was = paused();
        windowInactive_ = !e.active;
        ApplyPause(was);
        break;
      }
      case Kind::Resized:
        ResizeDisplay(e.windowSize, e.drawableSize);
        if (windowInput_) windowInput_(e);
        break;
      case Kind::PointerDown:
      case Kind::PointerMove:
      case Kind::PointerUp:
      case Kind::Back:
      case Kind::KeyDown:
      case Kind::KeyUp:
        // Pointer and key events are dropped while paused, whereas activity and resize events
        // still reach the handler.
        if (windowInput_ && !paused()) windowInput_(e);
        break;
    }
  }
}

void Application::DrawWindow() {
  window_->renderer().RenderFrame(engine_.scene(), Camera::Main(engine_.scene()));
  window_->Present();
}

void Application::InstallSignalHandlers() {
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
}

bool Application::Step() {
  if (finished()) return false;
  if (g_signalled || closeRequested_) {
    Quit();
    return false;
  }
  ++frame_;
  auto [first, last] = actions_.equal_range(frame_);
  for (auto it = first; it != last; ++it) it->second();
  // An action may have called Quit; the engine is then not ticked, though the frame is already
  // counted.
  if (quitRequested_) return false;
  if (!paused()) {
    engine_.Tick();
  } else if (window_) {
    // The window stages run only within Tick, so without this a paused application would never
    // receive the event that makes its window active again.
    PumpWindow();
    DrawWindow();
  }
  return true;
}

void Application::WaitForNextFrame() {
  using WallClock = std::chrono::steady_clock;
  const int rate =
      engine_.deviceSettings().targetFrameRate > 0 ? engine_.deviceSettings().targetFrameRate : 60;
  // Each deadline builds on the previous one, so oversleeping does not add up. At a rate of 60 the
  // step is 16,666,666 ns.
  nextFrame_ += std::chrono::nanoseconds(1'000'000'000 / rate);
  const auto now = WallClock::now();
  if (nextFrame_ > now)
    std::this_thread::sleep_until(nextFrame_);
  else
    nextFrame_ = now;  // running behind: do not try to catch up
}

uint64_t Application::Run(std::optional<uint64_t> frames) {
  // The limit counts from the frames already stepped: after 100 frames, Run(50) sets it to 150.
  if (frames) frameLimit_ = frame_ + *frames;
  const bool paced = realtime_ || (window_ && window_->hasWindow());
  nextFrame_ = std::chrono::steady_clock::now();
  const uint64_t start = frame_;
  while (Step())
    if (paced) WaitForNextFrame();
  // Covers a close request that came in during the last step, when the loop may end before Step
  // looks at the flag. A Quit already delivered is not repeated.
  if (closeRequested_) Quit();
  return frame_ - start;
}

}  // namespace engine

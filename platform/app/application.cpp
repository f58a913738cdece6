#include "platform/app/application.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace engine {
namespace {
std::atomic<bool> g_signalled{false};
void OnSignal(int) {
  g_signalled = true;
}
}  // namespace

Application::Application(Engine& engine) : engine_(engine) {}

void Application::At(uint64_t frame, std::function<void()> action) {
  actions_.emplace(frame, std::move(action));
}

void Application::InputAt(uint64_t frame, std::function<void()> action) {
  inputActions_.emplace(frame, std::move(action));
  if (inputStageAdded_) return;
  inputStageAdded_ = true;
  engine_.AddStage(FrameStage::Input, [this] {
    auto [first, last] = inputActions_.equal_range(engine_.clock().frameCount());
    for (auto it = first; it != last; ++it) it->second();
  });
}

void Application::SetPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  engine_.Pause(paused);
}

void Application::Quit() {
  quitRequested_ = true;
  if (quitDelivered_) return;
  quitDelivered_ = true;
  engine_.Quit();
}

void Application::InstallSignalHandlers() {
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
}

uint64_t Application::Run(std::optional<uint64_t> frames) {
  using Clock = std::chrono::steady_clock;
  const bool paced = !frames.has_value();
  auto next = Clock::now();
  uint64_t frame = 0;
  while (!quitRequested_ && (!frames || frame < *frames)) {
    if (g_signalled) {
      Quit();
      break;
    }
    ++frame;
    auto [first, last] = actions_.equal_range(frame);
    for (auto it = first; it != last; ++it) it->second();
    if (quitRequested_) break;
    if (!paused_) engine_.Tick();
    if (paced) {
      int rate = engine_.deviceSettings().targetFrameRate > 0
                     ? engine_.deviceSettings().targetFrameRate
                     : 60;
      next += std::chrono::nanoseconds(1'000'000'000 / rate);
      auto now = Clock::now();
      if (next > now)
        std::this_thread::sleep_until(next);
      else
        next = now;  // running behind: do not try to catch up
    }
  }
  return frame;
}

}  // namespace engine

// Application: runs an engine's frames the way an app does.
//
// Headless runs use the hand-driven clock (60 frames per second of game
// time, as fast as the machine goes) when the number of frames is bounded,
// and real time otherwise; with a window, frames are always paced to the
// target frame rate. Actions can be scheduled before a given frame
// (command-line pause and resume, taps); frames count from 1. Pausing
// delivers the application-pause notification once per change and stops the
// game's frames until resumed; quitting delivers the quit notification once.
// SIGINT and SIGTERM, and closing the window, ask the loop to quit at the end
// of the current frame.
//
// With a window (UseWindow): its events are read in the input stage of each
// frame, and between frames while paused so that the app can resume. Each
// frame is drawn through the main camera and shown after the render stage
// callbacks added before UseWindow; the engine's display takes the window's
// drawable size (now and at each resize) and the renderer's font metrics; a paused app keeps
// showing its last state. The window going inactive (minimised, focus lost) pauses the app until it
// is active again; the app stays paused while either SetPaused(true) or an
// inactive window holds it. The input handler gets the pointer events (not
// while paused), resizes and activity changes (before the app pauses).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/app/window_backend.h"
#include "platform/engine/engine.h"

namespace engine {

class Application {
 public:
  explicit Application(Engine& engine);

  // Runs `action` just before frame `frame` (1 = the first frame).
  void At(uint64_t frame, std::function<void()> action);
  // Runs `action` in the input stage of game frame `frame` (1 = the first
  // frame the engine ticks), as input from a device arrives.
  void InputAt(uint64_t frame, std::function<void()> action);
  void SetPaused(bool paused);
  bool paused() const { return pausedByCaller_ || windowInactive_; }
  // Delivers the quit notification (once) and ends the loop.
  void Quit();

  // Plays in `window` (which must outlive the application); see the header comment.
  void UseWindow(WindowBackend& window);
  void SetWindowInputHandler(std::function<void(const WindowEvent&)> handler);

  // Runs until `frames` frames have run (or forever when not given), or
  // until Quit. Returns the number of loop iterations run.
  uint64_t Run(std::optional<uint64_t> frames);

  // Installs SIGINT/SIGTERM handlers that ask the running loop to quit.
  static void InstallSignalHandlers();

 private:
  void ApplyPause(bool wasPaused);
  void PumpWindow();
  void DrawWindow();
  void ResizeDisplay(Vec2 drawableSize);

  Engine& engine_;
  std::multimap<uint64_t, std::function<void()>> actions_;
  std::multimap<uint64_t, std::function<void()>> inputActions_;
  bool inputStageAdded_ = false;
  WindowBackend* window_ = nullptr;
  std::function<void(const WindowEvent&)> windowInput_;
  bool pausedByCaller_ = false;
  bool windowInactive_ = false;
  bool closeRequested_ = false;
  bool quitDelivered_ = false;
  bool quitRequested_ = false;
};

}  // namespace engine

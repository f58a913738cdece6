// Application: runs an engine's frames the way an app does.
//
// Frames run one at a time through Step, which a loop of the app's own (Run)
// or a host's (a browser's animation frames) calls. Run paces its frames to
// the target frame rate when they are shown in a window or when SetRealtime
// asks for it; otherwise (headless, on the hand-driven clock at 60 frames per
// second of game time) they run as fast as the machine goes. Actions can be scheduled before a
// given frame (command-line pause and resume, taps); frames count from 1. Pausing delivers the
// application-pause notification once per change and stops the game's frames until resumed;
// quitting delivers the quit notification once. SIGINT and SIGTERM, and closing the window, ask the
// loop to quit at the end of the current frame.
//
// With a window (UseWindow): its events are read in the input stage of each
// frame, and between frames while paused so that the app can resume. Each
// frame is drawn through the main camera and shown after the render stage
// callbacks added before UseWindow; the engine's display takes the window's
// drawable size and safe area (now and at each resize) and the renderer's font metrics; a paused
// app keeps showing its last state. The window going inactive (minimised, focus lost) pauses the
// app until it is active again; the app stays paused while either SetPaused(true) or an inactive
// window holds it. The input handler gets the pointer and key events (not while paused), resizes
// and activity changes (before the app pauses).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/app/window_backend.h"
#include "platform/engine/engine.h"

namespace engine {

// The display's safe area (drawable pixels, origin bottom left) for a
// window's safe-area insets (window coordinates, from its top left); none
// when the insets are none or leave no part of the window.
std::optional<ui::Rect> SafeAreaInPixels(const SafeAreaInsets& insets, Vec2 windowSize,
                                         Vec2 drawableSize);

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

  // Ends the run after `frames` frames (none: no limit).
  void SetFrameLimit(std::optional<uint64_t> frames) { frameLimit_ = frames; }
  // Paces Run's frames to real time even without a window.
  void SetRealtime(bool realtime) { realtime_ = realtime; }
  // Runs one frame (a paused app reads and shows its window instead). False
  // when no frame ran because the run is over: the frame limit is reached,
  // Quit was called, the window was closed or a signal asked to quit.
  bool Step();
  // Whether the run is over (Step runs no more frames).
  bool finished() const { return quitRequested_ || (frameLimit_ && frame_ >= *frameLimit_); }
  // Steps until the run is over, paced as the header comment says, with at
  // most `frames` frames when given. Returns the number of frames run.
  uint64_t Run(std::optional<uint64_t> frames);
  uint64_t framesRun() const { return frame_; }

  // Installs SIGINT/SIGTERM handlers that ask the running loop to quit.
  static void InstallSignalHandlers();

 private:
  void ApplyPause(bool wasPaused);
  void PumpWindow();
  void DrawWindow();
  // Takes the window's drawable size and its safe area.
  void ResizeDisplay(Vec2 windowSize, Vec2 drawableSize);
  void WaitForNextFrame();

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
  bool realtime_ = false;
  std::optional<uint64_t> frameLimit_;
  uint64_t frame_ = 0;
  std::chrono::steady_clock::time_point nextFrame_ = std::chrono::steady_clock::now();
};

}  // namespace engine

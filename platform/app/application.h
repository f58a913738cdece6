// Application: runs an engine's frames the way an app does.
//
// Headless runs use the hand-driven clock (60 frames per second of game
// time, as fast as the machine goes) when the number of frames is bounded,
// and real time otherwise. Actions can be scheduled before a given frame
// (command-line pause and resume, taps); frames count from 1. Pausing
// delivers the application-pause notification once per change and stops the
// game's frames until resumed; quitting delivers the quit notification once.
// SIGINT and SIGTERM ask the loop to quit at the end of the current frame.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/time/engine.h"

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
  bool paused() const { return paused_; }
  // Delivers the quit notification (once) and ends the loop.
  void Quit();

  // Runs until `frames` frames have run (or forever when not given), or
  // until Quit. Returns the number of loop iterations run.
  uint64_t Run(std::optional<uint64_t> frames);

  // Installs SIGINT/SIGTERM handlers that ask the running loop to quit.
  static void InstallSignalHandlers();

 private:
  Engine& engine_;
  std::multimap<uint64_t, std::function<void()>> actions_;
  std::multimap<uint64_t, std::function<void()>> inputActions_;
  bool inputStageAdded_ = false;
  bool paused_ = false;
  bool quitDelivered_ = false;
  bool quitRequested_ = false;
};

}  // namespace engine

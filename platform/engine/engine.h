// Engine: the composition root. It owns the live scene, the clock, the
// routine scheduler, the tween engine, the physics world, the audio device
// and the display, and runs the frame
// loop. There is no current engine: the scene knows its engine, so a
// component reaches `scene().engine().tweens()`, and an asset object reaches
// it through the asset database the app hands the engine to. Subsystems of
// the engine layer itself (the display, ...) are provided to the scene as its
// services.
//
// One Tick advances the clock by one frame and then runs, in this order:
//   0. audio playback advances by the frame    (AudioDevice::Update)
//   1. input and application notifications   (FrameStage::Input callbacks)
//   2. physics step, collision and trigger     (PhysicsWorld::Step, then
//      notifications                            FrameStage::Physics callbacks)
//   3. first-frame notifications               (Scene::DeliverFirstFrames)
//   4. every-frame notifications               (Scene::DeliverUpdates)
//   5. per-frame routines and delayed calls    (Scheduler::RunUpdate)
//   6. the slow-update segment, when due       (Scheduler::RunSlowUpdate)
//   7. tweens                                  (TweenEngine::UpdateTicks)
//   8. the end-of-frame destruction pass       (Scene::RunDestructionPass)
//   9. render                                  (FrameStage::Render callbacks)
// Each notification, routine resume, tween callback and stage callback runs
// under the notification guard: an exception is logged and the frame goes on.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "platform/audio/audio_device.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/scene.h"
#include "platform/time/clock.h"
#include "platform/time/scheduler.h"
#include "platform/time/tween_engine.h"
#include "platform/ui/display.h"

namespace engine {

enum class FrameStage : uint8_t { Input, Physics, Render };

// Device behaviour asked for by the game; the app layer applies it.
struct DeviceSettings {
  int targetFrameRate = -1;  // -1: the platform's default
  bool neverSleep = false;   // keep the screen awake
  bool multiTouch = true;
};

struct EngineSettings {
  bool realTime = false;                // false: the clock is driven by hand
  Ticks fixedStep = kDefaultFrameStep;  // the hand-driven frame step
  Ticks slowUpdateInterval = kDefaultFrameStep;
  // Silent by default, so that tests and tools open no sound device; the
  // game asks for the system's output.
  AudioDeviceSettings audio = {.output = AudioDeviceSettings::Output::None};
  PhysicsSettings physics = {};
};

class Engine {
 public:
  explicit Engine(const EngineSettings& settings = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Scene& scene() { return scene_; }
  Clock& clock() { return clock_; }
  Scheduler& scheduler() { return scheduler_; }
  TweenEngine& tweens() { return tweens_; }
  AudioDevice& audio() { return audio_; }
  PhysicsWorld& physics() { return physics_; }
  DeviceSettings& deviceSettings() { return device_; }
  ui::Display& display() { return display_; }

  // Runs one frame (see the order above).
  void Tick();
  void Tick(int frames) {
    for (int i = 0; i < frames; ++i) Tick();
  }

  // Callbacks of the app layer for a stage, called in the order added. Added
  // during a stage: first called in the next frame. Removed: not called again.
  using StageId = uint32_t;
  StageId AddStage(FrameStage stage, std::function<void()> callback);
  void RemoveStage(StageId id);

  // How often the slow-update segment runs; checked at each frame.
  Ticks slowUpdateInterval;

  // Broadcast the application pause (with the flag) and quit notifications to
  // every enabled component. Quit also raises quitRequested for the app loop.
  void Pause(bool paused);
  void Quit();
  bool paused() const { return paused_; }
  bool quitRequested() const { return quitRequested_; }

 private:
  struct StageCallback {
    StageId id;
    FrameStage stage;
    std::function<void()> callback;
  };
  void RunStage(FrameStage stage);

  // The scene is declared first so that it is destroyed last: routine frames
  // and tween callbacks may still name its objects while they are torn down.
  Scene scene_{true};
  Clock clock_;
  Scheduler scheduler_;
  TweenEngine tweens_;
  PhysicsWorld physics_;  // after the scene: destroyed before it
  AudioDevice audio_;
  DeviceSettings device_;
  ui::Display display_;
  std::deque<StageCallback> stages_;  // stable while a callback adds more
  StageId nextStageId_ = 1;
  Ticks nextSlowUpdate_ = 0;
  bool slowUpdateStarted_ = false;
  bool paused_ = false;
  bool quitRequested_ = false;
};

}  // namespace engine

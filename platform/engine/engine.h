// Engine: the composition root. It owns the live scene, the clock, the
// routine scheduler, the tween engine, the physics world, the audio device,
// the particle simulation, the camera rig and the display, and runs the frame
// loop. There is no current engine: the scene knows its engine, so a
// component reaches `scene().engine().tweens()`, and an asset object reaches
// it through the asset database the app hands the engine to. Subsystems of
// the engine layer itself (the display, ...) are provided to the scene as its
// services; the clock, schedulers, tweens and device settings are also
// provided together as FrameServices, for modules that need no more.
//
// One Tick runs the FrameStage::Start callbacks, advances the clock by one
// frame and then runs, in this order:
//   0. audio playback advances by the frame's  (AudioDevice::Update)
//      unscaled time
//   1. input and application notifications   (FrameStage::Input callbacks)
//   2. physics step, collision and trigger     (PhysicsWorld::Step, then
//      notifications                            FrameStage::Physics callbacks)
//   3. first-frame notifications               (Scene::DeliverFirstFrames)
//   4. every-frame notifications               (Scene::DeliverUpdates)
//   5. per-frame routines and delayed calls    (Scheduler::RunUpdate), then
//      the interface's                          (uiScheduler)
//   6. the slow-update segment, when due       (Scheduler::RunSlowUpdate)
//   7. tweens, then the interface's            (TweenEngine::UpdateTicks)
//   8. particle effects, then their stopped    (ParticleSimulation::Update)
//      notifications
//   9. the camera rig: virtual cameras, then   (CameraRig::Update)
//      the real cameras take their pose
//  10. the end-of-frame destruction pass       (Scene::RunDestructionPass)
//  11. render                                  (FrameStage::Render callbacks)
// Each notification, routine resume, tween callback and stage callback runs
// under the notification guard: an exception is logged and the frame goes on.
//
// Game time is the clock's scaled time: a clock.timeScale of 0 stops the game
// (physics, movement, routines, tweens, particles). The interface keeps its
// own tweens and scheduler on unscaled time (uiTweens, uiScheduler), so that
// screens still open and close while the game is stopped behind a popup.
// Audio plays on unscaled time too, as its output does: a pause screen's
// sounds play and end, and music goes on.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "platform/audio/audio_device.h"
#include "platform/core/callback_list.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera_rig.h"
#include "platform/render/particle_simulation.h"
#include "platform/scene/scene.h"
#include "platform/time/clock.h"
#include "platform/time/frame_services.h"
#include "platform/time/scheduler.h"
#include "platform/time/tween_engine.h"
#include "platform/ui/display.h"

namespace engine {

// Start runs first, before the clock advances (the frame number is still the
// last frame's); the others run where the frame order above says.
enum class FrameStage : uint8_t { Start, Input, Physics, Render };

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
  // Tweens and delayed calls of the interface: advanced by unscaled time.
  TweenEngine& uiTweens() { return uiTweens_; }
  Scheduler& uiScheduler() { return uiScheduler_; }
  AudioDevice& audio() { return audio_; }
  PhysicsWorld& physics() { return physics_; }
  ParticleSimulation& particles() { return particles_; }
  CameraRig& cameraRig() { return cameraRig_; }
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
  // A pause also holds the audio output (AudioDevice::SetPaused). onPause
  // hears each change, after the components (a recorder of the run).
  void Pause(bool paused);
  CallbackList<bool> onPause;
  void Quit();
  bool paused() const { return paused_; }
  // True while Tick runs its frame, from the clock's advance on.
  bool inFrame() const { return inFrame_; }
  bool quitRequested() const { return quitRequested_; }

 private:
  struct StageCallback {
    StageId id;
    FrameStage stage;
    std::function<void()> callback;
  };
  void RunStage(FrameStage stage);

  // The scene is declared next so that it is destroyed late: routine frames
  // and tween callbacks may still name its objects while they are torn down.
  Scene scene_{true};
  Clock clock_;
  Scheduler scheduler_;
  TweenEngine tweens_;
  Scheduler uiScheduler_;
  TweenEngine uiTweens_;
  PhysicsWorld physics_;  // after the scene: destroyed before it
  AudioDevice audio_;
  ParticleSimulation particles_{scene_};
  CameraRig cameraRig_{scene_};
  DeviceSettings device_;
  ui::Display display_;
  FrameServices frameServices_{clock_, scheduler_, tweens_, uiScheduler_, uiTweens_, device_};
  std::deque<StageCallback> stages_;  // stable while a callback adds more
  StageId nextStageId_ = 1;
  Ticks nextSlowUpdate_ = 0;
  bool slowUpdateStarted_ = false;
  bool paused_ = false;
  bool inFrame_ = false;
  bool quitRequested_ = false;
};

}  // namespace engine

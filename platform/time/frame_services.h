// FrameServices: what an engine's frames offer code that only times things:
// the clock, the game's and the interface's schedulers and tweens, and the
// device settings the app applies. The engine (platform/engine) provides it
// to its live scene as a service (Scene::Service<FrameServices>), so that a
// module which runs routines or sets the frame rate needs this layer only,
// not the engine with its physics, rendering and audio. The members are the
// engine's own and live as long as it does. Main thread only.
#pragma once

#include "platform/time/clock.h"
#include "platform/time/scheduler.h"
#include "platform/time/tween_engine.h"

namespace engine {

// Device behaviour asked for by the game; the app layer applies it.
struct DeviceSettings {
  int targetFrameRate = -1;  // -1: the platform's default
  bool neverSleep = false;   // keep the screen awake
  bool multiTouch = true;    // several fingers may drive the UI (see WindowBackend)
};

struct FrameServices {
  Clock& clock;
  Scheduler& scheduler;  // game time: stops with clock.timeScale 0
  TweenEngine& tweens;
  Scheduler& uiScheduler;  // the interface's, on unscaled time
  TweenEngine& uiTweens;
  DeviceSettings& device;
};

}  // namespace engine

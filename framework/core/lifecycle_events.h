// LifecycleEvents: turns the application's notifications into event assets
// so that asset objects (the systems handler above all) can react to them.
// Created: sets 60 frames per second, runs the singleton steps, raises the
// awake event; first frame: the start event; pause/resume: the pause or
// resume event, then the pause event with the flag; quit: the quit event.
// Each step writes its log line. A component whose entity is being destroyed
// (a duplicate, above all) raises nothing. All six events are required.
#pragma once

#include "framework/core/events.h"
#include "framework/core/singleton.h"

namespace MIRN::Systems::Core::Events {

class LifecycleEvents : public Utility::Singleton<LifecycleEvents> {
 public:
  static void Describe(engine::TypeBuilder<LifecycleEvents>& t);

  void OnCreated() override;
  void OnFirstFrame() override;
  void OnApplicationPause(bool pause) override;
  void OnApplicationQuit() override;
  void Validate(engine::ContentReport& report) const override;

 private:
  bool Leaving() const;

  engine::Ref<BoolEvent> _pauseEvent;
  engine::Ref<SimpleEvent> _pauseEv;
  engine::Ref<SimpleEvent> _resumeEv;
  engine::Ref<SimpleEvent> _quitEvent;
  engine::Ref<SimpleEvent> _awakeEvent;
  engine::Ref<SimpleEvent> _startEvent;
};

}  // namespace MIRN::Systems::Core::Events

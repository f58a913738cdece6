/*
 * Relays application notifications to event assets synchronously, so an event's subscribers have
 * returned before its log line is written. Every handler passes the Leaving check before raising
 * anything. Creation makes that check only after the singleton steps, because those are what mark
 * a duplicate for removal.
 */
#include "framework/core/lifecycle_events.h"

#include "platform/time/frame_services.h"

namespace MIRN::Systems::Core::Events {

using Utility::Log;

void LifecycleEvents::Describe(engine::TypeBuilder<LifecycleEvents>& t) {
  t.Field("_pauseEvent", &LifecycleEvents::_pauseEvent,
          "Raised with true on pause and false on resume", engine::ReferenceRole::Raises);
  t.Field("_pauseEv", &LifecycleEvents::_pauseEv, "Raised when the application pauses",
          engine::ReferenceRole::Raises);
  t.Field("_resumeEv", &LifecycleEvents::_resumeEv, "Raised when the application resumes",
          engine::ReferenceRole::Raises);
  t.Field("_quitEvent", &LifecycleEvents::_quitEvent, "Raised when the application quits",
          engine::ReferenceRole::Raises);
  t.Field("_awakeEvent", &LifecycleEvents::_awakeEvent, "Raised when the component is created",
          engine::ReferenceRole::Raises);
  t.Field("_startEvent", &LifecycleEvents::_startEvent, "Raised at the component's first frame",
          engine::ReferenceRole::Raises);
}

void LifecycleEvents::OnCreated() {
  // Comes ahead of the duplicate check, so a duplicate sets the rate too; without frame services
  // the rate is left alone.
  if (auto* frames = scene().Service<engine::FrameServices>()) frames->device.targetFrameRate = 60;
  RunSingletonCreation();
  // A duplicate has just asked for its own entity to go: it raises nothing,
  // or whatever listens (the start-up above all) would run twice.
  if (Leaving()) return;
  _awakeEvent->Invoke();
  Log::Message("Awake event invoked");
}

// Tests the entity as well as the component, because a duplicate asks for its whole entity to go.
bool LifecycleEvents::Leaving() const {
  return IsDestroying() || entity().IsDestroying();
}

void LifecycleEvents::OnFirstFrame() {
  if (Leaving()) return;
  _startEvent->Invoke();
  Log::Message("Start event invoked");
}

void LifecycleEvents::OnApplicationPause(bool pause) {
  if (Leaving()) return;
  // The specific event comes before the general one: a resume raises _resumeEv, then _pauseEvent
  // with false.
  if (pause)
    _pauseEv->Invoke();
  else
    _resumeEv->Invoke();
  _pauseEvent->Invoke(pause);
  // The empty prefix and level 0 are spelled out because the overload that fills {0} has no
  // defaults for them.
  Log::Message("Pause event invoked with value: {0}", "", 0, {pause});
}

void LifecycleEvents::OnApplicationQuit() {
  if (Leaving()) return;
  _quitEvent->Invoke();
  Log::Message("Quit event invoked");
}

void LifecycleEvents::Validate(engine::ContentReport& report) const {
  const std::pair<const char*, bool> required[] = {{"_pauseEvent", static_cast<bool>(_pauseEvent)},
                                                   {"_pauseEv", static_cast<bool>(_pauseEv)},
                                                   {"_resumeEv", static_cast<bool>(_resumeEv)},
                                                   {"_quitEvent", static_cast<bool>(_quitEvent)},
                                                   {"_awakeEvent", static_cast<bool>(_awakeEvent)},
                                                   {"_startEvent", static_cast<bool>(_startEvent)}};
  // The loop goes on past a missing field, so two unset events give two errors in one pass.
  for (auto& [field, set] : required)
    if (!set)
      report.Error(entity().name() + " (LifecycleEvents)", std::string(field) + " is required");
}

}  // namespace MIRN::Systems::Core::Events

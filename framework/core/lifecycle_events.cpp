/*
 * Turns the engine's callbacks on one scene component into Invoke calls on six event assets, which
 * Describe binds by field name. Each handler asks Leaving before it raises anything and logs
 * afterwards; since Invoke is synchronous, the log line appears once the subscribers have run and
 * is missing when one of them throws.
 */
#include "framework/core/lifecycle_events.h"

#include "platform/engine/engine.h"

namespace MIRN::Systems::Core::Events {

using Utility::Log;

void LifecycleEvents::Describe(engine::TypeBuilder<LifecycleEvents>& t) {
  t.Field("_pauseEvent", &LifecycleEvents::_pauseEvent);
  t.Field("_pauseEv", &LifecycleEvents::_pauseEv);
  t.Field("_resumeEv", &LifecycleEvents::_resumeEv);
  t.Field("_quitEvent", &LifecycleEvents::_quitEvent);
  t.Field("_awakeEvent", &LifecycleEvents::_awakeEvent);
  t.Field("_startEvent", &LifecycleEvents::_startEvent);
}

void LifecycleEvents::OnCreated() {
  // Comes before the duplicate check, so a duplicate sets the rate too; with no engine the setting
  // is skipped.
  if (auto* e = scene().engineIfAny()) e->deviceSettings().targetFrameRate = 60;
  // Has to precede the Leaving test, because this call is what asks for a duplicate's entity to be
  // destroyed.
  RunSingletonCreation();
  // A duplicate has just asked for its own entity to go: it raises nothing,
  // or whatever listens (the start-up above all) would run twice.
  if (Leaving()) return;
  _awakeEvent->Invoke();
  Log::Message("Awake event invoked");
}

// The entity is tested as well because the singleton steps destroy the entity, not this component
// alone.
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
  if (pause)
    _pauseEv->Invoke();
  else
    _resumeEv->Invoke();
  _pauseEvent->Invoke(pause);
  Log::Message("Pause event invoked with value: {0}", "", 0, {pause});
}

void LifecycleEvents::OnApplicationQuit() {
  if (Leaving()) return;
  _quitEvent->Invoke();
  Log::Message("Quit event invoked");
}

// The handlers call through these references without testing them, so an unset one is an error;
// two unset fields give two errors.
void LifecycleEvents::Validate(engine::ContentReport& report) const {
  const std::pair<const char*, bool> required[] = {{"_pauseEvent", static_cast<bool>(_pauseEvent)},
                                                   {"_pauseEv", static_cast<bool>(_pauseEv)},
                                                   {"_resumeEv", static_cast<bool>(_resumeEv)},
                                                   {"_quitEvent", static_cast<bool>(_quitEvent)},
                                                   {"_awakeEvent", static_cast<bool>(_awakeEvent)},
                                                   {"_startEvent", static_cast<bool>(_startEvent)}};
  for (auto& [field, set] : required)
    if (!set)
      report.Error(entity().name() + " (LifecycleEvents)", std::string(field) + " is required");
}

}  // namespace MIRN::Systems::Core::Events

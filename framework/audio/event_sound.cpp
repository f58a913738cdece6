/*
 * Bridges a raised event to a sound: enabling the component subscribes OnEvent, and each raise
 * then asks for the sound synchronously, inside the event's Invoke.
 */
#include "framework/audio/event_sound.h"

#include "framework/core/log.h"
#include "platform/core/reflection.h"
#include "platform/scene/entity.h"

namespace MIRN::Systems::Audio {

void EventSound::Describe(engine::TypeBuilder<EventSound>& t) {
  t.Field("_audio", &EventSound::_audio, "The sound played");
  t.Field("_event", &EventSound::_event, "Event that plays it", engine::ReferenceRole::Hears);
  t.Method("OnEvent", &EventSound::OnEvent, "Plays the sound");
}

void EventSound::OnEnabled() {
  subscriptions().Subscribe(_event.get(), engine::Callback<>::Bind<&EventSound::OnEvent>(this));
}

// Play gets no key, so the set follows the player's language. warned_ is never reset: a component
// without a sound warns at its first event and logs nothing at later ones.
void EventSound::OnEvent() {
  if (AudioData* audio = _audio.get()) {
    audio->Play();
    return;
  }
  if (!warned_) Utility::Log::Warning("EventSound on " + entity().path() + " has no sound");
  warned_ = true;
}

void EventSound::Validate(engine::ContentReport& report) const {
  if (!_audio) report.Error(entity().path(), "EventSound needs its \"_audio\"");
  if (!_event) report.Error(entity().path(), "EventSound needs its \"_event\"");
}

}  // namespace MIRN::Systems::Audio

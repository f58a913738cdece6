/*
 * Keeps a looping sound in step with a condition that is worked out afresh at each update. The
 * level events only flip a flag; OnUpdate joins that flag with the hub and the clock and hands the
 * answer to Set, which touches the sound only when the answer changes.
 */
#include "game/movement/footsteps.h"

#include "platform/core/reflection.h"
#include "platform/engine/engine.h"

namespace mirn_project_base::mirn_game::Scripts::Movement {

using engine::Callback;

void Footsteps::Describe(engine::TypeBuilder<Footsteps>& t) {
  t.Field("_customInput", &Footsteps::_customInput, "Input hub: held means running");
  t.Field("_audio", &Footsteps::_audio, "The looping footsteps");
  t.Field("_levelStarted_Event", &Footsteps::_levelStarted_Event,
          "Level started: the runner may run again", engine::ReferenceRole::Hears);
  t.Field("_levelComplete_Event", &Footsteps::_levelComplete_Event,
          "Level complete: the running is over", engine::ReferenceRole::Hears);
  t.Field("_levelFailed_Event", &Footsteps::_levelFailed_Event, "Level failed: the running is over",
          engine::ReferenceRole::Hears);
}

void Footsteps::Validate(engine::ContentReport& report) const {
  const std::string where = entity().path();
  if (!_customInput) report.Error(where, "Footsteps needs its \"_customInput\"");
  if (!_audio) report.Error(where, "Footsteps needs its \"_audio\"");
}

void Footsteps::OnEnabled() {
  subscriptions().Subscribe(_levelStarted_Event.get(),
                            Callback<>::Bind<&Footsteps::OnLevelStarted>(this));
  subscriptions().Subscribe(_levelComplete_Event.get(),
                            Callback<>::Bind<&Footsteps::OnLevelOver>(this));
  subscriptions().Subscribe(_levelFailed_Event.get(),
                            Callback<>::Bind<&Footsteps::OnLevelOver>(this));
}

// Leaves playing_ false as well, so if the hub is still held after enabling again, the next update
// starts the sound anew.
void Footsteps::OnDisabled() {
  Set(false);
}

void Footsteps::OnUpdate() {
  auto* hub = _customInput.get();
  const bool running =
      hub && hub->IsPointerDown() && !levelOver_ && scene().engine().clock().timeScale > 0;
  Set(running);
}

void Footsteps::Set(bool play) {
  if (play == playing_) return;
  // Recorded before the sound is looked up, so playing() tells whether the runner runs even when
  // no sound is assigned.
  playing_ = play;
  auto* audio = _audio.get();
  if (!audio) return;
  if (play)
    audio->Play();
  else
    audio->Stop();
}

}  // namespace mirn_project_base::mirn_game::Scripts::Movement

/*
 * Ties one mixer group's volume to a bool variable. Enabling looks the group up, stores it with
 * its current volume and subscribes Apply; Apply and OnDisabled then work from that stored pair
 * and never search the mixer again.
 */
#include "framework/audio/audio_group_switch.h"

#include "platform/core/reflection.h"

namespace MIRN::Systems::Audio {

void AudioGroupSwitch::Describe(engine::TypeBuilder<AudioGroupSwitch>& t) {
  t.Field("audioMixer", &AudioGroupSwitch::audioMixer, "The mixer that holds the group");
  t.Field("group", &AudioGroupSwitch::group, "Path of the group, such as \"Master/SFX\"");
  t.Field("_variable", &AudioGroupSwitch::_variable, "The saved switch: false silences the group");
}

engine::AudioMixerGroup* AudioGroupSwitch::Group() const {
  engine::AudioMixer* mixer = audioMixer.get();
  if (!mixer || group.empty()) return nullptr;
  auto found = mixer->FindMatchingGroups(group);
  return found.empty() ? nullptr : found.front();
}

void AudioGroupSwitch::OnEnabled() {
  engine::AudioMixerGroup* g = Group();
  switched_ = g;
  // Read before Apply runs: if the variable is false, Apply writes 0, and a later read would take
  // that 0 for the group's own volume.
  if (g) onVolume_ = g->volume();
  if (auto* v = _variable.get()) {
    subscriptions_.Add(*v, v->onValueChanged,
                       engine::Callback<>::Bind<&AudioGroupSwitch::Apply>(this));
    Apply();
  }
}

void AudioGroupSwitch::OnDisabled() {
  // Unsubscribing comes first, so a later write of the variable cannot overrule the restored
  // volume.
  subscriptions_.Clear();
  // The group goes back to its own volume.
  if (engine::AudioMixerGroup* g = switched_.get()) g->SetVolume(onVolume_);
}

void AudioGroupSwitch::Apply() {
  engine::AudioMixerGroup* g = switched_.get();
  auto* v = _variable.get();
  if (g && v) g->SetVolume(v->Value() ? onVolume_ : 0.0f);
}

void AudioGroupSwitch::Validate(engine::ContentReport& report) const {
  if (!audioMixer) report.Error(name() + "/audioMixer", "an AudioMixer is required");
  if (!_variable) report.Error(name() + "/_variable", "a BoolVariable is required");
  // Needs a mixer, so a missing one gives a single error. An empty path is reported here too,
  // since Group returns null for it.
  if (audioMixer && !Group())
    report.Error(name() + "/group", "the mixer has no group \"" + group + "\"");
}

}  // namespace MIRN::Systems::Audio

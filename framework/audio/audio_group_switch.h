// AudioGroupSwitch: a player's on/off switch for one mixer group ("Master/SFX",
// "Master/Music"), kept in a BoolVariable (saved with the progress). While
// the variable is false the group's volume is 0; while true it is the
// volume the group had when the switch was enabled (its authored one). It
// applies the variable when enabled and at every write of it. A path that
// names no group of the mixer is a content error.
#pragma once

#include <string>

#include "framework/variables/typed_variables.h"
#include "platform/assets/asset_object.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/object.h"
#include "platform/core/reflection_fwd.h"
#include "platform/core/subscriptions.h"

namespace MIRN::Systems::Audio {

class AudioGroupSwitch : public engine::AssetObject {
 public:
  static void Describe(engine::TypeBuilder<AudioGroupSwitch>& t);

  void OnEnabled() override;
  void OnDisabled() override;
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<engine::AudioMixer> audioMixer;
  std::string group;
  engine::Ref<Core::ReactiveVariables::BoolVariable> _variable;

 private:
  engine::AudioMixerGroup* Group() const;
  void Apply();

  engine::Subscriptions subscriptions_;
  engine::Ref<engine::AudioMixerGroup> switched_;
  float onVolume_ = 1.0f;
};

}  // namespace MIRN::Systems::Audio

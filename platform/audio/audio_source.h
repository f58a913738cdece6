// AudioSource: a component that plays an audio clip through its scene's
// AudioDevice, optionally into a mixer group. Authored fields: clip, volume
// (0..1), pitch (playback speed, 1 is as recorded), loop, playOnAwake
// (default false: play each time the component is enabled) and output (the
// mixer group, see AudioMixer). Play starts the clip from its beginning,
// restarting it when it is playing; a non-looping source stops by itself
// once the clip's length divided by its pitch has passed in game time (see
// AudioDevice). Disabling stops it; destroying it releases its voice and
// OpenAL source. The voice is made on the first Play and kept while the
// component lives, so playing a source again allocates nothing. Setters take
// effect on a playing source at once, except a new clip, which stops it.
// An audio source template is an entity template with this component; the
// copies start stopped unless playOnAwake is set.
#pragma once

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/object.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/component.h"

namespace engine {

class AudioSource : public Component {
 public:
  static void Describe(TypeBuilder<AudioSource>& t);

  AudioClip* clip() const { return clip_.get(); }
  void SetClip(AudioClip* clip);
  float volume() const { return volume_; }
  void SetVolume(float volume);
  float pitch() const { return pitch_; }
  void SetPitch(float pitch);
  bool loop() const { return loop_; }
  void SetLoop(bool loop);
  bool playOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool play) { playOnAwake_ = play; }
  // The mixer group the sound goes through; null: straight to the output.
  AudioMixerGroup* output() const { return output_.get(); }
  void SetOutput(AudioMixerGroup* group);

  // Plays the clip from its start. Without a clip nothing plays; a source
  // that is not enabled, or whose scene has no AudioDevice, warns and plays
  // nothing.
  void Play();
  void Stop();
  bool isPlaying() const;
  // Seconds into the clip (wrapping when looping); 0 when stopped.
  float time() const;

  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;
  void Validate(ContentReport& report) const override;

 private:
  AudioDevice* device() const;
  AudioVoiceSettings settings() const;
  void Reconfigure();

  Ref<AudioClip> clip_;
  float volume_ = 1.0f;
  float pitch_ = 1.0f;
  bool loop_ = false;
  bool playOnAwake_ = false;
  Ref<AudioMixerGroup> output_;

  AudioVoice voice_;
  bool warnedNoDevice_ = false;
};

}  // namespace engine

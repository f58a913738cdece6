// Extensions: chainable set-up of an audio source. Each function sets one
// property (or starts playback) and returns the same source, so that
//   PlayAudioSource(SetPitch(SetVolume(source, 0.8f), 1.1f))
// reads as one step. PlayAudioSource writes "sound CLIP on SOURCE volume V
// pitch P" to the trace when tracing is on.
#pragma once

#include "platform/audio/audio_source.h"

namespace MIRN::Systems::Audio {

class Extensions {
 public:
  Extensions() = delete;

  static engine::AudioSource& SetVolume(engine::AudioSource& source, float volume);
  static engine::AudioSource& SetPitch(engine::AudioSource& source, float pitch);
  static engine::AudioSource& SetLoop(engine::AudioSource& source, bool loop);
  static engine::AudioSource& PlayAudioSource(engine::AudioSource& source);
};

}  // namespace MIRN::Systems::Audio

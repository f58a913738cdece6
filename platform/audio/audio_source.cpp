/*
 * Plays a clip by driving one voice on the scene's audio device. The component keeps the fields
 * and a voice handle, while the playing state and position are asked of the device. Play creates
 * the voice when there is no valid one and hands over all the settings; the volume, pitch, loop
 * and output setters store their value and push the settings again through Reconfigure. Stop
 * leaves the voice in place for the next Play, and OnDestroyed releases it.
 */
#include "platform/audio/audio_source.h"

#include "platform/core/reflection.h"

#include <charconv>

#include "platform/core/console.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

namespace engine {
namespace {

std::string Number(float v) {
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

}  // namespace

void AudioSource::Describe(TypeBuilder<AudioSource>& t) {
  t.Field("clip", &AudioSource::clip_, "The clip played");
  t.Field("volume", &AudioSource::volume_, "Volume factor (0 to 1)");
  t.Field("pitch", &AudioSource::pitch_, "Playback speed factor; 1 is the recorded pitch");
  t.Field("loop", &AudioSource::loop_, "Whether the clip starts again when it ends");
  t.Field("playOnAwake", &AudioSource::playOnAwake_, "Whether it plays as soon as it is enabled");
  t.Field("output", &AudioSource::output_,
          "The mixer group it plays through; null for the mixer's master");
  t.Method("Play", &AudioSource::Play, "Plays the clip from its start");
  t.Method("Stop", &AudioSource::Stop, "Stops playing");
}

// Looked up on each call and null when the scene has no such service, so callers test the result.
AudioDevice* AudioSource::device() const {
  return scene().Service<AudioDevice>();
}

AudioVoiceSettings AudioSource::settings() const {
  return {clip_.get(), volume_, pitch_, loop_, output_.get()};
}

void AudioSource::Reconfigure() {
  // Before the first Play there is no voice to update; the stored fields are enough, as Play
  // passes them all.
  if (!voice_) return;
  if (AudioDevice* d = device()) d->Configure(voice_, settings());
}

void AudioSource::SetClip(AudioClip* clip) {
  // Setting the same clip again leaves a playing source undisturbed.
  if (clip_ == clip) return;
  Stop();
  clip_ = clip;
}

void AudioSource::SetVolume(float volume) {
  volume_ = volume;
  Reconfigure();
}

void AudioSource::SetPitch(float pitch) {
  pitch_ = pitch;
  Reconfigure();
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  Reconfigure();
}

void AudioSource::SetOutput(AudioMixerGroup* group) {
  output_ = group;
  Reconfigure();
}

void AudioSource::Play() {
  if (!IsActiveAndEnabled()) {
    Console::Warning("AudioSource on \"" + entity().name() +
                     "\": cannot play while disabled or inactive");
    return;
  }
  AudioDevice* d = device();
  if (!d) {
    // Warns once per component, so a source played repeatedly in such a scene does not flood the
    // console.
    if (!warnedNoDevice_)
      Console::Warning("AudioSource on \"" + entity().name() +
                       "\": its scene has no AudioDevice; nothing plays");
    warnedNoDevice_ = true;
    return;
  }
  if (!d->IsValid(voice_)) voice_ = d->CreateVoice(*this);
  d->Play(voice_, settings());
}

void AudioSource::Stop() {
  if (!voice_) return;
  if (AudioDevice* d = device()) d->Stop(voice_);
}

bool AudioSource::isPlaying() const {
  if (!voice_) return false;
  AudioDevice* d = device();
  return d && d->IsPlaying(voice_);
}

float AudioSource::time() const {
  if (!voice_) return 0.0f;
  AudioDevice* d = device();
  // The device counts in nanoseconds: 1,500,000,000 becomes 1.5 seconds.
  return d ? static_cast<float>(d->PositionNanoseconds(voice_)) * 1e-9f : 0.0f;
}

void AudioSource::OnEnabled() {
  if (playOnAwake_) Play();
}

void AudioSource::OnDisabled() {
  Stop();
}

void AudioSource::OnDestroyed() {
  if (!voice_) return;
  if (AudioDevice* d = device()) d->ReleaseVoice(voice_);
  // Cleared even without a device, so that later calls to Stop, isPlaying or time return early.
  voice_ = {};
}

void AudioSource::Validate(ContentReport& report) const {
  const std::string where = entity().name();
  // The negated range also catches NaN. The field keeps its authored value, and settings() passes
  // it on unchanged.
  if (!(volume_ >= 0.0f && volume_ <= 1.0f))
    report.Warning(
        where, "AudioSource: the volume " + Number(volume_) + " is outside 0..1 and is clamped");
  if (!(pitch_ >= AudioVoiceSettings::kMinPitch && pitch_ <= AudioVoiceSettings::kMaxPitch))
    report.Warning(where, "AudioSource: the pitch " + Number(pitch_) + " is outside " +
                              Number(AudioVoiceSettings::kMinPitch) + ".." +
                              Number(AudioVoiceSettings::kMaxPitch) + " and is clamped");
  if (playOnAwake_ && !clip_) report.Warning(where, "AudioSource: plays on awake but has no clip");
}

}  // namespace engine

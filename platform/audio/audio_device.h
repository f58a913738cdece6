// AudioDevice: a scene's audio service. It opens the OpenAL output once (a
// device and its context), provides itself to the scene (scene.Service<
// AudioDevice>()) and keeps the voices that audio sources play through.
//
// Playback time is the game clock's unscaled time, the time the output
// plays in: Update(frameDelta) advances every playing voice by the frame's
// delta times its pitch, also while the game's time scale is 0 (a pause
// screen's sounds play and end). A non-looping voice stops once
// its clip's length has passed, a looping one wraps, so a headless run keeps
// the same timing as a played one. Call Update once per frame at the start of
// the frame, before any game code runs, with the delta the clock just
// advanced by: a sound started during frame N has then played for exactly
// the game time between frame N and the current frame.
//
// The OpenAL source of each voice is driven alongside (play, stop, gain =
// volume x group volume, pitch, looping); a clip is uploaded to an OpenAL
// buffer the first time it plays, and the buffer is freed once the clip is
// gone. A streamed clip (see AudioClip) is decoded instead into a small ring
// of buffers queued on the voice's source, which Update refills as they are
// played and wraps to the start when the voice loops; a streamed file that
// cannot be read on warns once per clip and plays silently from there, with
// the same timing. Without an output (none asked for, or none
// could be opened: one warning) the same voices run silently with the same
// timing. A voice is named by a handle with a generation, so a handle of a
// released voice, or of another device, is detected as stale.
//
// The scene must outlive the device. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/core/object.h"

namespace engine {

class AudioClip;
class AudioMixerGroup;
class Scene;

struct AudioDeviceSettings {
  enum class Output : uint8_t {
    Device,    // the system's sound output (OpenAL's default or deviceName)
    Silent,    // mixed in real time as on a device, but heard nowhere (OpenAL's
               // null output, unless ALSOFT_DRIVERS names another): a run without
               // a window keeps the timing of a played one
    Loopback,  // mixed only when RenderLoopback asks for samples (tests, recording)
    None,      // no output: silent, and no warning about it
  };
  Output output = Output::Device;
  std::string deviceName = {};     // Device: empty for OpenAL's default device
  int loopbackSampleRate = 48000;  // Loopback: stereo float frames per second
};

// A voice of an AudioDevice; zero is none.
struct AudioVoice {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return index != 0; }
  friend bool operator==(AudioVoice, AudioVoice) = default;
};

// What a voice plays and how. Volume is clamped to 0..1 and pitch to
// kMinPitch..kMaxPitch; a group that is gone counts as no group.
struct AudioVoiceSettings {
  static constexpr float kMinPitch = 0.01f;
  static constexpr float kMaxPitch = 10.0f;

  const AudioClip* clip = nullptr;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  const AudioMixerGroup* output = nullptr;
};

class AudioDevice {
 public:
  // A voice playing a streamed clip holds this many OpenAL buffers of about
  // a quarter of a second each (at most 65,536 frames), whatever the clip's
  // length.
  static constexpr int kStreamBuffers = 4;

  explicit AudioDevice(Scene& scene, const AudioDeviceSettings& settings = {});
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // True when an OpenAL device and context are open.
  bool hasOutput() const;
  // The opened device's name; empty without output.
  const std::string& outputName() const;

  // Advances playback by one frame of game time (see above). Also releases
  // the voices whose owner was destroyed without releasing them.
  void Update(int64_t frameDeltaNanoseconds);

  // A new stopped voice, owned by `owner` (a component): released by
  // ReleaseVoice, or at the next Update once the owner is destroyed.
  AudioVoice CreateVoice(const Object& owner);
  // Stops the voice and frees it with its OpenAL source. Stale: nothing.
  void ReleaseVoice(AudioVoice voice);
  bool IsValid(AudioVoice voice) const;

  // Plays `settings.clip` from its start, restarting a playing voice. A
  // missing clip or one without samples stops the voice instead.
  void Play(AudioVoice voice, const AudioVoiceSettings& settings);
  // Changes volume, pitch, looping and output of the voice, keeping its
  // clip and position.
  void Configure(AudioVoice voice, const AudioVoiceSettings& settings);
  // While the application is paused the engine does not tick: playback
  // holds where it is and the OpenAL sources are paused, so that nothing
  // goes on sounding; unpausing plays the voices on from there.
  void SetPaused(bool paused);
  bool paused() const;
  // Stops the voice and rewinds it. Stale or stopped: nothing.
  void Stop(AudioVoice voice);
  bool IsPlaying(AudioVoice voice) const;
  // Where in its clip the voice is, in nanoseconds of the clip; 0 when stopped.
  int64_t PositionNanoseconds(AudioVoice voice) const;
  size_t voiceCount() const;
  // OpenAL buffers held: one per clip played that still exists (those of
  // clips that are gone are freed within 32 updates).
  size_t bufferCount() const;
  // Bytes of samples held for streamed clips: the buffers of every voice
  // that streams one, and the piece it decodes into. Bounded by the voices,
  // never by how long their clips are.
  size_t streamedBytes() const;

  // Loopback output only: mixes the next frames into `interleavedStereo`
  // (two floats a frame). False, leaving it untouched, for other outputs.
  bool RenderLoopback(std::span<float> interleavedStereo);
  int loopbackSampleRate() const;

 private:
  struct State;
  Scene& scene_;
  std::unique_ptr<State> state_;
};

}  // namespace engine

#include "platform/audio/audio_device.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__  // the browser's OpenAL (on Web Audio) has no loopback device
#include <AL/alext.h>
#else
// The browser's OpenAL takes float samples (AL_EXT_float32) but has no header for them.
#define AL_FORMAT_MONO_FLOAT32 0x10010
#define AL_FORMAT_STEREO_FLOAT32 0x10011
#endif

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/sound_file.h"
#include "platform/core/console.h"
#include "platform/scene/scene.h"

namespace engine {
namespace {

// Sends what the sound libraries print while a device is being opened to
// /dev/null: on a machine without a sound card, ALSA and OpenAL write a page
// of their own errors to standard error before the open fails, and the one
// warning of ours says all of it. Main thread, at start-up only.
class QuietStandardError {
 public:
  QuietStandardError() {
    // Flushed first, so that text already buffered still reaches the real standard error.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Redirects only if the original was saved, since the destructor could not restore it
    // otherwise.
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

// Index in the high half, generation in the low: index 2 with generation 5 gives
// 0x0000000200000005. Handles that share an index but differ in generation thus get separate
// buffers.
uint64_t Key(ObjectHandle h) {
  return (static_cast<uint64_t>(h.index) << 32) | h.generation;
}

float ClampUnit(float v) {
  return v > 0.0f ? std::min(v, 1.0f) : 0.0f;  // NaN is silence
}

float ClampPitch(float pitch) {
  // The negated comparison also holds for NaN, which therefore gives the lowest pitch.
  if (!(pitch > AudioVoiceSettings::kMinPitch)) return AudioVoiceSettings::kMinPitch;
  return std::min(pitch, AudioVoiceSettings::kMaxPitch);
}

int16_t ToInt16(float f) {
  return static_cast<int16_t>(std::lrint(std::clamp(f, -1.0f, 1.0f) * 32767));
}

ALenum BufferFormat(int channels, bool float32) {
  if (float32) return channels == 2 ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32;
  return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

// Generations count up across every device of the process, so that a handle
// of one device is never valid on another.
uint32_t NextGeneration() {
  static uint32_t next = 0;
  // After a wrap 0 is skipped, because it marks a free slot.
  if (++next == 0) ++next;
  return next;
}

}  // namespace

struct AudioDevice::State {
  // A voice playing a streamed clip decodes it into a ring of OpenAL buffers
  // queued on its source; the update refills those the source has played.
  struct Stream {
    std::unique_ptr<SoundFile> file;
    ObjectHandle clip;
    int channels = 0;
    int sampleRate = 0;
    int64_t clipFrames = 0;
    int64_t chunkFrames = 0;
    int64_t nextFrame = 0;  // of the clip, the next one to decode
    bool float32 = false;   // decoded as floats (else 16-bit integers)
    bool ended = false;     // nothing more to queue: the end, or a failure
    std::array<ALuint, kStreamBuffers> buffers{};
    std::vector<int16_t> int16;  // one chunk as decoded or as given to OpenAL
    std::vector<float> floats;
  };

  struct Voice {
    uint32_t generation = 0;  // 0: free
    ObjectHandle owner;
    bool playing = false;
    bool loop = false;
    float volume = 1.0f;
    float pitch = 1.0f;
    const AudioClip* clip = nullptr;
    ObjectHandle clipHandle;
    Ref<const AudioMixerGroup> output;
    int64_t length = 0;    // of the clip, nanoseconds
    int64_t position = 0;  // in the clip, nanoseconds
    // The OpenAL side; 0 without output.
    ALuint source = 0;
    ObjectHandle boundClip;
    float appliedGain = -1.0f;
    std::unique_ptr<Stream> stream;  // while it plays a streamed clip
  };

  AudioDeviceSettings settings;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::string outputName;
  bool floatBuffers = false;
  bool warnedSources = false;
  bool warnedBuffers = false;
  bool paused = false;
  std::vector<Voice> voices;  // slot i is handle index i + 1
  std::vector<uint32_t> freeSlots;
  std::unordered_map<uint64_t, ALuint> buffers;  // by clip handle
  // Streamed clips that failed to read: each warns once and then plays silently.
  std::unordered_set<uint64_t> failedStreams;
  uint32_t updatesSinceSweep = 0;

  bool output() const { return context != nullptr; }

  // OpenAL's calls go to the current context; another device may have made
  // its own current since.
  void MakeCurrent() const {
    if (context && alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }

  // Null for the zero handle, an index past the table or a different generation. Release sets a
  // slot's generation to 0 and CreateVoice gives it a new one, so handles from before miss.
  Voice* Find(AudioVoice v) {
    if (!v || v.index > voices.size()) return nullptr;
    Voice& voice = voices[v.index - 1];
    return voice.generation == v.generation ? &voice : nullptr;
  }

  void Open();
  void Close();
  ALuint BufferFor(const AudioClip& clip);
  // Deletes the buffers of clips that are gone (a content reload makes new
  // ones), detaching them from the sources that still hold them first.
  void FreeBuffersOfGoneClips();
  void ApplyGain(Voice& v);
  void ApplySettings(Voice& v, const AudioVoiceSettings& s);
  void StopVoice(Voice& v);
  void Release(Voice& v, uint32_t slot);

  // Streaming: starts the voice's stream of `clip` from its first frame
  // with its ring filled; false (after one warning per clip) when the clip
  // cannot be streamed, and the voice then plays silently.
  bool StartStream(Voice& v, const AudioClip& clip);
  // Decodes the next chunk into `buffer`, wrapping to the start when the
  // voice loops; false when there is nothing left to queue.
  bool FillChunk(Voice& v, ALuint buffer);
  // Requeues the buffers the source has played and restarts a source that
  // ran dry before its stream ended (a long frame).
  void Refill(Voice& v);
  // Detaches the queue from the stopped source, keeping the ring.
  void UnqueueStream(Voice& v);
  void DeleteStream(Voice& v);
  void StreamFailed(Voice& v, const std::string& why);
};

void AudioDevice::State::Open() {
  using Output = AudioDeviceSettings::Output;
  if (settings.output == Output::None) return;
  std::string why;
  if (settings.output == Output::Loopback) {
#ifdef __EMSCRIPTEN__
    why = "the browser's OpenAL offers no loopback device";
#else
    device = alcLoopbackOpenDeviceSOFT(nullptr);
    ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                           ALC_STEREO_SOFT,
                           ALC_FORMAT_TYPE_SOFT,
                           ALC_FLOAT_SOFT,
                           ALC_FREQUENCY,
                           settings.loopbackSampleRate,
                           0};
    if (!device)
      why = "OpenAL offers no loopback device";
    else if (!alcIsRenderFormatSupportedSOFT(device, settings.loopbackSampleRate, ALC_STEREO_SOFT,
                                             ALC_FLOAT_SOFT))
      why = "the loopback device cannot mix stereo floats at " +
            std::to_string(settings.loopbackSampleRate) + " Hz";
    else if (!(context = alcCreateContext(device, attributes)))
      why = "the loopback device refused a context";
#endif
  } else {
    // OpenAL Soft picks its backends when the library first starts; a caller
    // that chose one (the wave writer, say) keeps it.
    if (settings.output == Output::Silent) ::setenv("ALSOFT_DRIVERS", "null", 0);
    const char* name = settings.deviceName.empty() ? nullptr : settings.deviceName.c_str();
    QuietStandardError quiet;
    device = alcOpenDevice(name);
    if (!device)
      why = name ? "there is no device \"" + settings.deviceName + "\""
                 : "the default device could not be opened";
    else if (!(context = alcCreateContext(device, nullptr)))
      why = "the device refused a context";
  }
  if (!context) {
    if (device) alcCloseDevice(device);
    device = nullptr;
    Console::Warning("AudioDevice: no audio output (" + why +
                     "); sound is off, playback timing goes on");
    return;
  }
  alcMakeContextCurrent(context);
  if (const ALCchar* n = alcGetString(device, ALC_DEVICE_SPECIFIER)) outputName = n;
  floatBuffers = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
  alListenerf(AL_GAIN, 1.0f);
}

void AudioDevice::State::Close() {
  if (!context) return;
  MakeCurrent();
  for (Voice& v : voices) {
    if (v.source) {
      alSourceStop(v.source);
      alDeleteSources(1, &v.source);
      v.source = 0;
    }
    DeleteStream(v);
  }
  for (auto& [clip, buffer] : buffers) alDeleteBuffers(1, &buffer);
  buffers.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
  context = nullptr;
  device = nullptr;
}

ALuint AudioDevice::State::BufferFor(const AudioClip& clip) {
  if (auto it = buffers.find(Key(clip.handle())); it != buffers.end()) return it->second;
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  const bool stereo = clip.channels() == 2;
  if (clip.sampleFormat() == AudioSampleFormat::Int16) {
    auto s = clip.samplesInt16();
    alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, s.data(),
                 static_cast<ALsizei>(s.size_bytes()), clip.sampleRate());
  } else if (floatBuffers) {
    auto s = clip.samplesFloat();
    alBufferData(buffer, stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32, s.data(),
                 static_cast<ALsizei>(s.size_bytes()), clip.sampleRate());
  } else {
    // An OpenAL without float buffers gets the samples as 16-bit integers.
    std::vector<int16_t> converted(clip.samplesFloat().size());
    std::transform(clip.samplesFloat().begin(), clip.samplesFloat().end(), converted.begin(),
                   ToInt16);
    alBufferData(buffer, stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, converted.data(),
                 static_cast<ALsizei>(converted.size() * sizeof(int16_t)), clip.sampleRate());
  }
  if (ALenum error = alGetError(); error != AL_NO_ERROR) {
    if (buffer) alDeleteBuffers(1, &buffer);
    buffer = 0;
    if (!warnedBuffers)
      Console::Warning("AudioDevice: OpenAL refused the samples of the clip \"" + clip.name() +
                       "\" (" + alGetString(error) + "); it plays silently");
    warnedBuffers = true;
  }
  buffers.emplace(Key(clip.handle()), buffer);
  return buffer;
}

void AudioDevice::State::ApplyGain(Voice& v) {
  const AudioMixerGroup* group = v.output.get();
  float gain = v.volume * (group ? group->effectiveVolume() : 1.0f);
  // Update comes here every frame, so an unchanged gain ends without an OpenAL call. Volume 0.5 in
  // a group at 0.5 sends 0.25 once. The caller must have made the context current.
  if (gain == v.appliedGain) return;
  v.appliedGain = gain;
  if (v.source) alSourcef(v.source, AL_GAIN, gain);
}

void AudioDevice::State::ApplySettings(Voice& v, const AudioVoiceSettings& s) {
  v.volume = ClampUnit(s.volume);
  v.pitch = ClampPitch(s.pitch);
  v.loop = s.loop;
  v.output = s.output;
  if (!v.source) {
    v.appliedGain = -1.0f;
    return;
  }
  MakeCurrent();
  alSourcef(v.source, AL_PITCH, v.pitch);
  // A streamed clip loops by decoding its start again after its end: its
  // source plays the queue once. A voice made to loop after its stream has
  // queued its end goes on from the start (one that failed stays silent).
  alSourcei(v.source, AL_LOOPING, v.loop && !v.stream ? AL_TRUE : AL_FALSE);
  if (v.stream && v.loop && v.playing && v.stream->ended && v.stream->file &&
      !failedStreams.count(Key(v.stream->clip)))
    v.stream->ended = false;
  ApplyGain(v);
}

void AudioDevice::State::FreeBuffersOfGoneClips() {
  std::erase_if(failedStreams, [](uint64_t key) {
    return !Object::IsAlive({static_cast<uint32_t>(key >> 32), static_cast<uint32_t>(key)});
  });
  MakeCurrent();
  // A stopped voice keeps its stream for its next play; once the clip is
  // gone it never plays it again, and its file is let go.
  for (Voice& v : voices)
    if (v.stream && !Object::IsAlive(v.stream->clip)) {
      alSourceStop(v.source);
      UnqueueStream(v);
      DeleteStream(v);
    }
  if (buffers.empty()) return;
  for (auto it = buffers.begin(); it != buffers.end();) {
    const ObjectHandle clip{static_cast<uint32_t>(it->first >> 32),
                            static_cast<uint32_t>(it->first)};
    if (Object::IsAlive(clip)) {
      ++it;
      continue;
    }
    for (Voice& v : voices)
      if (v.source && v.boundClip == clip) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        v.boundClip = {};
      }
    if (it->second) alDeleteBuffers(1, &it->second);
    it = buffers.erase(it);
  }
}

void AudioDevice::State::StopVoice(Voice& v) {
  v.playing = false;
  v.position = 0;
  if (v.source) {
    MakeCurrent();
    alSourceStop(v.source);
    if (v.stream) UnqueueStream(v);
  }
}

void AudioDevice::State::Release(Voice& v, uint32_t slot) {
  if (v.source) {
    MakeCurrent();
    alSourceStop(v.source);
    alDeleteSources(1, &v.source);
  }
  DeleteStream(v);
  v = Voice{};
  freeSlots.push_back(slot);
}

void AudioDevice::State::UnqueueStream(Voice& v) {
  alSourcei(v.source, AL_BUFFER, 0);  // empties the queue of a stopped source
  v.boundClip = {};
  if (v.stream) v.stream->ended = true;
}

void AudioDevice::State::DeleteStream(Voice& v) {
  if (!v.stream) return;
  if (v.stream->buffers[0]) alDeleteBuffers(kStreamBuffers, v.stream->buffers.data());
  v.stream.reset();
}

void AudioDevice::State::StreamFailed(Voice& v, const std::string& why) {
  Stream& st = *v.stream;
  st.ended = true;
  if (!failedStreams.insert(Key(st.clip)).second) return;
  const AudioClip* clip = v.clip && Object::IsAlive(st.clip) ? v.clip : nullptr;
  Console::Warning("AudioDevice: the streamed clip \"" + (clip ? clip->name() : std::string()) +
                   "\" (" + (clip ? clip->file() : std::string()) + ") " + why +
                   "; it plays silently from there");
}

bool AudioDevice::State::StartStream(Voice& v, const AudioClip& clip) {
  if (failedStreams.count(Key(clip.handle()))) return false;
  if (!v.stream || v.stream->clip != clip.handle()) {
    std::string error;
    std::unique_ptr<SoundFile> file = clip.OpenStream(error);
    if (!v.stream) v.stream = std::make_unique<Stream>();
    Stream& st = *v.stream;
    st.clip = clip.handle();
    st.file = std::move(file);
    if (!st.file) {
      StreamFailed(v, error);
      return false;
    }
    st.channels = clip.channels();
    st.sampleRate = clip.sampleRate();
    st.clipFrames = clip.frames();
    // A quarter of a second a chunk, so that the ring holds a second of
    // sound: a frame may take that long before the source runs dry.
    st.chunkFrames = std::clamp<int64_t>(st.sampleRate / 4, 1024, 1 << 16);
    st.float32 = clip.sampleFormat() == AudioSampleFormat::Float32;
    const size_t samples = static_cast<size_t>(st.chunkFrames) * st.channels;
    st.floats.assign(st.float32 ? samples : 0, 0.0f);
    // Floats go to an OpenAL without float buffers as 16-bit integers.
    st.int16.assign(!st.float32 || !floatBuffers ? samples : 0, 0);
    if (!st.buffers[0]) {
      alGetError();
      alGenBuffers(kStreamBuffers, st.buffers.data());
      if (alGetError() != AL_NO_ERROR) {
        st.buffers = {};
        StreamFailed(v, "could not get OpenAL buffers");
        return false;
      }
    }
  }
  Stream& st = *v.stream;
  st.ended = false;
  st.nextFrame = 0;
  if (!st.file->Seek(0)) {
    StreamFailed(v, "cannot go back to its start");
    return false;
  }
  for (ALuint buffer : st.buffers) {
    if (!FillChunk(v, buffer)) break;
    alSourceQueueBuffers(v.source, 1, &buffer);
  }
  return true;
}

bool AudioDevice::State::FillChunk(Voice& v, ALuint buffer) {
  Stream& st = *v.stream;
  if (st.ended) return false;
  int64_t got = 0;
  bool wrapped = false;
  while (got < st.chunkFrames) {
    if (st.nextFrame >= st.clipFrames) {
      // A loop goes on from the start; a clip that yields nothing even then
      // has nothing to loop.
      if (!v.loop || wrapped) {
        if (!v.loop) st.ended = true;
        break;
      }
      if (!st.file->Seek(0)) {
        StreamFailed(v, "cannot go back to its start");
        break;
      }
      st.nextFrame = 0;
      wrapped = true;
    }
    const int64_t want = std::min(st.chunkFrames - got, st.clipFrames - st.nextFrame);
    const int64_t n = st.float32 ? st.file->Read(st.floats.data() + got * st.channels, want)
                                 : st.file->Read(st.int16.data() + got * st.channels, want);
    if (n <= 0) {
      const std::string io = st.file->ioError();
      StreamFailed(v, "cannot be read past " + std::to_string(st.nextFrame / st.sampleRate) +
                          " s of its " + std::to_string(st.clipFrames / st.sampleRate) + " s (" +
                          (io.empty() ? std::string("the file ends or is damaged there") : io) +
                          ")");
      break;
    }
    got += n;
    st.nextFrame += n;
    wrapped = false;
  }
  if (got == 0) return false;
  const size_t samples = static_cast<size_t>(got) * st.channels;
  alGetError();
  if (st.float32 && floatBuffers) {
    alBufferData(buffer, BufferFormat(st.channels, true), st.floats.data(),
                 static_cast<ALsizei>(samples * sizeof(float)), st.sampleRate);
  } else {
    if (st.float32)
      std::transform(st.floats.begin(), st.floats.begin() + samples, st.int16.begin(), ToInt16);
    alBufferData(buffer, BufferFormat(st.channels, false), st.int16.data(),
                 static_cast<ALsizei>(samples * sizeof(int16_t)), st.sampleRate);
  }
  if (ALenum error = alGetError(); error != AL_NO_ERROR) {
    StreamFailed(v, std::string("was refused by OpenAL (") + alGetString(error) + ")");
    return false;
  }
  return true;
}

void AudioDevice::State::Refill(Voice& v) {
  ALint state = 0, processed = 0, queued = 0;
  alGetSourcei(v.source, AL_SOURCE_STATE, &state);
  alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
  for (; processed > 0; --processed) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(v.source, 1, &buffer);
    if (FillChunk(v, buffer)) alSourceQueueBuffers(v.source, 1, &buffer);
  }
  // Played again from the first buffer still queued, which is the next one
  // to be heard: the ones played are unqueued above.
  if (state == AL_STOPPED && !paused) {
    alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
    if (queued > 0) alSourcePlay(v.source);
  }
}

AudioDevice::AudioDevice(Scene& scene, const AudioDeviceSettings& settings)
    : scene_(scene), state_(std::make_unique<State>()) {
  state_->settings = settings;
  state_->Open();
  scene_.SetService<AudioDevice>(this);
}

AudioDevice::~AudioDevice() {
  // If another device has taken over the service since, its registration is left alone.
  if (scene_.Service<AudioDevice>() == this) scene_.SetService<AudioDevice>(nullptr);
  state_->Close();
}

bool AudioDevice::hasOutput() const {
  return state_->output();
}

const std::string& AudioDevice::outputName() const {
  return state_->outputName;
}

int AudioDevice::loopbackSampleRate() const {
  return state_->settings.loopbackSampleRate;
}

size_t AudioDevice::bufferCount() const {
  return state_->buffers.size();
}

size_t AudioDevice::streamedBytes() const {
  size_t bytes = 0;
  for (const State::Voice& v : state_->voices) {
    if (!v.stream || !v.stream->file) continue;
    const State::Stream& st = *v.stream;
    const size_t sampleBytes = st.float32 && state_->floatBuffers ? sizeof(float) : sizeof(int16_t);
    bytes += kStreamBuffers * static_cast<size_t>(st.chunkFrames) * st.channels * sampleBytes +
             st.int16.size() * sizeof(int16_t) + st.floats.size() * sizeof(float);
  }
  return bytes;
}

size_t AudioDevice::voiceCount() const {
  return state_->voices.size() - state_->freeSlots.size();
}

AudioVoice AudioDevice::CreateVoice(const Object& owner) {
  State& s = *state_;
  uint32_t slot;
  if (!s.freeSlots.empty()) {
    slot = s.freeSlots.back();
    s.freeSlots.pop_back();
  } else {
    slot = static_cast<uint32_t>(s.voices.size());
    s.voices.emplace_back();
  }
  State::Voice& v = s.voices[slot];
  v.generation = NextGeneration();
  v.owner = owner.handle();
  if (s.output()) {
    s.MakeCurrent();
    alGetError();
    alGenSources(1, &v.source);
    if (alGetError() != AL_NO_ERROR) {
      // The voice stays valid with source 0: it keeps time but makes no sound.
      v.source = 0;
      if (!s.warnedSources)
        Console::Warning("AudioDevice: OpenAL has no more sources; further sources play silently");
      s.warnedSources = true;
    } else {
      // Sounds are not placed in the world: every source plays at the listener.
      alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(v.source, AL_POSITION, 0.0f, 0.0f, 0.0f);
      alSourcef(v.source, AL_ROLLOFF_FACTOR, 0.0f);
    }
  }
  return {slot + 1, v.generation};
}

void AudioDevice::ReleaseVoice(AudioVoice voice) {
  if (State::Voice* v = state_->Find(voice)) state_->Release(*v, voice.index - 1);
}

bool AudioDevice::IsValid(AudioVoice voice) const {
  return state_->Find(voice) != nullptr;
}

void AudioDevice::Play(AudioVoice voice, const AudioVoiceSettings& settings) {
  State& s = *state_;
  State::Voice* v = s.Find(voice);
  if (!v) return;
  const AudioClip* clip = settings.clip;
  if (!clip || !clip->IsAlive() || !clip->hasSamples()) {
    s.StopVoice(*v);
    return;
  }
  v->clip = clip;
  v->clipHandle = clip->handle();
  v->length = clip->lengthNanoseconds();
  v->position = 0;
  v->playing = true;
  v->loop = settings.loop;  // the stream's first pieces are decoded for it
  if (v->source) {
    s.MakeCurrent();
    if (clip->streamed()) {
      alSourceStop(v->source);
      s.UnqueueStream(*v);
      if (!s.StartStream(*v, *clip)) s.DeleteStream(*v);
    } else {
      if (v->stream) {
        alSourceStop(v->source);
        s.UnqueueStream(*v);
        s.DeleteStream(*v);
      }
      // A buffer can only be swapped on a stopped source.
      if (v->boundClip != clip->handle()) {
        alSourceStop(v->source);
        alSourcei(v->source, AL_BUFFER, static_cast<ALint>(s.BufferFor(*clip)));
        v->boundClip = clip->handle();
      }
    }
  }
  s.ApplySettings(*v, settings);
  if (!v->source) return;
  // Playing a playing source starts it again from the beginning; while
  // paused, a rewound source waits at its beginning for SetPaused(false).
  if (s.paused)
    alSourceRewind(v->source);
  else
    alSourcePlay(v->source);
}

void AudioDevice::SetPaused(bool paused) {
  State& s = *state_;
  if (s.paused == paused) return;
  s.paused = paused;
  s.MakeCurrent();
  for (State::Voice& v : s.voices) {
    if (!v.generation || !v.playing || !v.source) continue;
    if (paused) {
      alSourcePause(v.source);
      continue;
    }
    // A stream that ran dry just before the pause is refilled (and started)
    // first, so that what it had played is not heard again.
    if (v.stream) s.Refill(v);
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    // A paused source goes on from where it was, and one rewound while paused
    // starts. A held clip whose source stopped was heard to its end before
    // the clock said so: playing it would start it again from its beginning.
    const bool over = state == AL_STOPPED && !v.stream;
    if (state != AL_PLAYING && !over) alSourcePlay(v.source);
  }
}

bool AudioDevice::paused() const {
  return state_->paused;
}

void AudioDevice::Configure(AudioVoice voice, const AudioVoiceSettings& settings) {
  if (State::Voice* v = state_->Find(voice)) state_->ApplySettings(*v, settings);
}

void AudioDevice::Stop(AudioVoice voice) {
  if (State::Voice* v = state_->Find(voice); v && v->playing) state_->StopVoice(*v);
}

bool AudioDevice::IsPlaying(AudioVoice voice) const {
  const State::Voice* v = state_->Find(voice);
  return v && v->playing;
}

int64_t AudioDevice::PositionNanoseconds(AudioVoice voice) const {
  const State::Voice* v = state_->Find(voice);
  return v ? v->position : 0;
}

void AudioDevice::Update(int64_t frameDeltaNanoseconds) {
  State& s = *state_;
  // Clips go only when content is replaced: a look twice a second is enough.
  if (++s.updatesSinceSweep >= 32) {
    s.updatesSinceSweep = 0;
    s.FreeBuffersOfGoneClips();
  }
  const int64_t delta = std::max<int64_t>(frameDeltaNanoseconds, 0);
  for (uint32_t slot = 0; slot < s.voices.size(); ++slot) {
    State::Voice& v = s.voices[slot];
    if (!v.generation) continue;
    if (!Object::IsAlive(v.owner)) {
      s.Release(v, slot);
      continue;
    }
    if (!v.playing) continue;
    if (!Object::IsAlive(v.clipHandle)) {
      s.StopVoice(v);
      continue;
    }
    v.position += v.pitch == 1.0f
                      ? delta
                      : static_cast<int64_t>(std::llround(static_cast<double>(delta) * v.pitch));
    if (v.position >= v.length) {
      if (!v.loop || v.length <= 0) {
        s.StopVoice(v);
        continue;
      }
      v.position %= v.length;
    }
    if (v.source) {
      s.MakeCurrent();
      s.ApplyGain(v);
      if (v.stream && !s.paused) s.Refill(v);
    }
  }
}

bool AudioDevice::RenderLoopback(std::span<float> interleavedStereo) {
  State& s = *state_;
  if (!s.output() || s.settings.output != AudioDeviceSettings::Output::Loopback) return false;
#ifdef __EMSCRIPTEN__
  (void)interleavedStereo;
  return false;
#else
  s.MakeCurrent();
  alcRenderSamplesSOFT(s.device, interleavedStereo.data(),
                       static_cast<ALCsizei>(interleavedStereo.size() / 2));
  return true;
#endif
}

}  // namespace engine

// Long clips: which clips stream, the bounds of a streamed file, and how a
// streamed clip plays (through the loopback device, whose mix the tests read)
// with its memory held to the voice's ring of buffers.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/assets/content_loader.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_types.h"
#include "platform/core/console.h"
#include "platform/scene/scene.h"
#include "tests/platform/audio/audio_test_support.h"

namespace engine {
namespace {

using Output = AudioDeviceSettings::Output;
using audio_test::Tone;
using audio_test::ToneEncoding;

constexpr int64_t kSecond = 1'000'000'000;

std::vector<std::string> Warnings(ScopedConsoleCapture& capture) {
  std::vector<std::string> out;
  for (auto& line : capture.sink().lines())
    if (line.severity == Severity::Warning) out.push_back(line.text);
  return out;
}

// A 16-bit mono WAV header for `dataBytes` of samples at `rate`; the file is
// then made `fileBytes` long (sparse: zeros, which are silence).
void WriteWaveHeader(const std::filesystem::path& file, int rate, uint32_t dataBytes,
                     uint64_t fileBytes) {
  unsigned char h[44] = {};
  auto put = [&](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) h[at + i] = static_cast<unsigned char>(value >> (8 * i));
  };
  std::memcpy(h, "RIFF", 4);
  put(4, 36 + dataBytes, 4);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put(16, 16, 4);
  put(20, 1, 2);  // PCM
  put(22, 1, 2);  // mono
  put(24, static_cast<uint32_t>(rate), 4);
  put(28, static_cast<uint32_t>(rate) * 2, 4);
  put(32, 2, 2);
  put(34, 16, 2);
  std::memcpy(h + 36, "data", 4);
  put(40, dataBytes, 4);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(h), sizeof h);
  std::filesystem::resize_file(file, fileBytes);
}

class StreamedClips : public ::testing::Test {
 protected:
  void SetUp() override { RegisterAudioTypes(TypeRegistry::Global()); }
  std::filesystem::path Write(const std::string& name, const Tone& tone) {
    auto path = folder.path() / name;
    EXPECT_EQ(audio_test::WriteTone(path, tone), "");
    return path;
  }
  audio_test::TempFolder folder;
};

TEST_F(StreamedClips, AClipLongerThanTheThresholdStreamsAndHoldsNoSamples) {
  const int64_t threshold = AudioClip::kStreamAboveSeconds * 8000;
  struct Case {
    const char* file;
    Tone tone;
    bool streamed;
  } cases[] = {
      {"at.wav", {threshold, 8000, 1, ToneEncoding::Wav16}, false},
      {"above.wav", {threshold + 1, 8000, 1, ToneEncoding::Wav16}, true},
      {"stereo.wav", {threshold + 8000, 8000, 2, ToneEncoding::Wav8}, true},
      {"float.wav", {threshold + 8000, 8000, 1, ToneEncoding::WavFloat}, true},
      {"long.ogg", {threshold + 8000, 8000, 2, ToneEncoding::OggVorbis}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto path = Write(c.file, c.tone);
    AudioClip clip;
    std::string error;
    ASSERT_TRUE(clip.LoadFile(path, error)) << error;
    EXPECT_EQ(clip.streamed(), c.streamed);
    EXPECT_TRUE(clip.hasSamples());
    EXPECT_EQ(clip.frames(), c.tone.frames);
    EXPECT_EQ(clip.channels(), c.tone.channels);
    EXPECT_EQ(clip.lengthNanoseconds(), c.tone.frames * kSecond / 8000);
    const size_t held = clip.samplesInt16().size() + clip.samplesFloat().size();
    EXPECT_EQ(held, c.streamed ? 0u : static_cast<size_t>(c.tone.frames) * c.tone.channels);
    // A decoder of its own reads the clip from its start.
    std::string streamError;
    auto stream = clip.OpenStream(streamError);
    EXPECT_EQ(stream != nullptr, c.streamed) << streamError;
  }
}

// Bytes built into the program may be streamed from; bytes that go once the
// call returns are decoded whole, under the decoded cap.
TEST_F(StreamedClips, EmbeddedBytesStreamAndPassingBytesAreDecodedWhole) {
  auto path = Write("long.wav", {(AudioClip::kStreamAboveSeconds + 1) * 8000, 8000});
  std::ifstream in(path, std::ios::binary);
  // Declared before the clips, so that the bytes outlive them.
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  AudioClip embedded, passing;
  std::string error;
  ASSERT_TRUE(embedded.LoadEmbedded(std::as_bytes(std::span<const char>(bytes)), error)) << error;
  EXPECT_TRUE(embedded.streamed());
  ASSERT_TRUE(passing.LoadFromMemory(std::as_bytes(std::span<const char>(bytes)), error)) << error;
  EXPECT_FALSE(passing.streamed());
  EXPECT_EQ(passing.samplesInt16().size(), static_cast<size_t>(passing.frames()));
  EXPECT_EQ(embedded.lengthNanoseconds(), passing.lengthNanoseconds());
}

// The whole-read cap holds for short clips only; a streamed file has its own.
TEST_F(StreamedClips, EachKindOfClipHasItsOwnFileBound) {
  const uint64_t overWholeCap = AudioClip::kMaxFileBytes + (1u << 20);
  // Long by its header: streamed, though larger than a whole read may be.
  WriteWaveHeader(folder.path() / "long.wav", 8000, static_cast<uint32_t>(overWholeCap - 44),
                  overWholeCap);
  // One second of samples and a long tail of nothing.
  WriteWaveHeader(folder.path() / "short.wav", 8000, 16000, overWholeCap);
  WriteWaveHeader(folder.path() / "huge.wav", 8000, 0xfffffff0u,
                  AudioClip::kMaxStreamedFileBytes + 1);
  // A day and more at 1 Hz in a small file.
  WriteWaveHeader(folder.path() / "endless.wav", 1, 200000, 44 + 200000);
  struct Case {
    const char* file;
    const char* error;  // empty: loads
  } cases[] = {
      {"long.wav", ""},
      {"short.wav",
       "is larger than 32 MiB, the most read of a sound file (only a clip longer than "
       "20 s, which is streamed, may be larger)"},
      {"huge.wav", "is larger than 2 GiB, the most streamed of a sound file"},
      {"endless.wav", "is longer than 24 hours, the most a streamed clip may last"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    AudioClip clip;
    std::string error;
    EXPECT_EQ(clip.LoadFile(folder.path() / c.file, error), *c.error == '\0');
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(clip.streamed(), *c.error == '\0');
  }
}

// A long file that does not hold what its header promises is refused when it
// is loaded, as any other bad sound file is.
TEST_F(StreamedClips, ALongFileCutShortIsAContentError) {
  const Tone tone{(AudioClip::kStreamAboveSeconds + 10) * 8000, 8000};
  Write("sounds/cut.wav", tone);
  std::filesystem::resize_file(folder.path() / "sounds/cut.wav", 44 + 2 * 8000 * 25);
  // A WAV whose data chunk is open (a recording never finished) plays what it holds.
  WriteWaveHeader(folder.path() / "sounds/open.wav", 8000, 0xffffffffu, 44 + 2 * 8000 * 25);

  AssetDatabase db;
  ContentLoader loader(db);
  ContentReport report;
  loader.Load({{"sounds.json", R"({"assets": [
      {"type": "AudioClip", "name": "Cut", "file": "sounds/cut.wav"},
      {"type": "AudioClip", "name": "Open", "file": "sounds/open.wav"}]})"}});
  EXPECT_EQ(LoadAudioClipFiles(db, folder.path(), report), 1u);
  ASSERT_EQ(report.entries().size(), 1u);
  EXPECT_TRUE(report.entries()[0].error);
  EXPECT_EQ(report.entries()[0].message,
            "AudioClip \"Cut\": the sound file \"sounds/cut.wav\" is cut short: its header "
            "promises 30.0 s of sound, the file holds 25.0 s");
  EXPECT_FALSE(db.Find<AudioClip>("Cut")->hasSamples());
  EXPECT_TRUE(db.Find<AudioClip>("Open")->streamed());
  EXPECT_FLOAT_EQ(db.Find<AudioClip>("Open")->length(), 25.0f);
}

// A streamed clip holds no file open: the open files are those of the voices
// that stream, so content may name more long clips than a process may open.
TEST_F(StreamedClips, LoadedStreamedClipsHoldNoFileOpen) {
  auto path = Write("long.wav", {(AudioClip::kStreamAboveSeconds + 1) * 8000, 8000});
  auto openFiles = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator());
  };
  const auto before = openFiles();
  std::vector<std::unique_ptr<AudioClip>> clips;
  for (int i = 0; i < 1100; ++i) {
    clips.push_back(std::make_unique<AudioClip>());
    std::string error;
    ASSERT_TRUE(clips.back()->LoadFile(path, error)) << error;
  }
  EXPECT_EQ(openFiles(), before);
  EXPECT_TRUE(clips.back()->streamed());
}

// Without an output nothing is decoded, and a streamed clip keeps the timing
// of a whole one.
TEST_F(StreamedClips, WithoutAnOutputAStreamedClipKeepsItsTiming) {
  auto path = Write("long.wav", {(AudioClip::kStreamAboveSeconds + 1) * 8000, 8000});
  AudioClip clip;
  std::string error;
  ASSERT_TRUE(clip.LoadFile(path, error)) << error;
  Scene scene;
  AudioDevice device(scene, {.output = Output::None});
  auto* source = scene.CreateEntity("Music")->AddComponent<AudioSource>();
  source->SetClip(&clip);
  source->Play();
  for (int i = 0; i < 20; ++i) device.Update(kSecond);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(device.streamedBytes(), 0u);
  device.Update(kSecond);
  EXPECT_FALSE(source->isPlaying());
}

// The loopback device mixes only when asked: a frame of the game is a
// sixtieth of a second of mix followed by the device's update.
class StreamedPlayback : public StreamedClips {
 protected:
  static constexpr int kRate = 48000;
  static constexpr int kFrameMix = kRate / 60;
  static constexpr int64_t kFrame = kSecond / 60;
  // 375 Hz is 128 frames a cycle at 48 kHz: a clip of whole seconds loops
  // without a seam.
  static Tone LongTone(int64_t seconds) {
    return {seconds * kRate, kRate, 1, ToneEncoding::Wav16, 375.0, 0.5};
  }

  void SetUp() override {
    StreamedClips::SetUp();
    device = std::make_unique<AudioDevice>(
        scene, AudioDeviceSettings{.output = Output::Loopback, .loopbackSampleRate = kRate});
    ASSERT_TRUE(device->hasOutput()) << "no loopback device";
  }
  void Load(AudioClip& clip, const std::string& name, const Tone& tone) {
    std::string error;
    ASSERT_TRUE(clip.LoadFile(Write(name, tone), error)) << error;
    ASSERT_TRUE(clip.streamed());
  }
  AudioSource* Source(AudioClip& clip, bool loop) {
    auto* source = scene.CreateEntity("Music")->AddComponent<AudioSource>();
    source->SetClip(&clip);
    source->SetLoop(loop);
    return source;
  }
  // One frame: its mix (left channel) appended to `heard`, then the update.
  void Frame(std::vector<float>& heard) {
    std::vector<float> mix(2 * kFrameMix);
    ASSERT_TRUE(device->RenderLoopback(mix));
    for (int i = 0; i < kFrameMix; ++i) heard.push_back(mix[2 * i]);
    device->Update(kFrame);
  }
  // The level (root mean square) of the last `frames` frames heard.
  static double Level(const std::vector<float>& heard, size_t frames) {
    double sum = 0;
    for (size_t i = heard.size() - frames; i < heard.size(); ++i)
      sum += double(heard[i]) * heard[i];
    return std::sqrt(sum / frames);
  }

  Scene scene;
  std::unique_ptr<AudioDevice> device;
};

// Every sample heard over a loop and beyond is the clip's, from its start
// and again from its start after its end, with the ring's memory only.
TEST_F(StreamedPlayback, ALongClipLoopsSampleForSampleWithMemoryBoundedByTheRing) {
  const Tone tone = LongTone(AudioClip::kStreamAboveSeconds + 1);
  AudioClip clip;
  Load(clip, "long.wav", tone);
  AudioSource* source = Source(clip, true);
  source->Play();
  std::vector<float> heard;
  const int frames = static_cast<int>((tone.frames + 2 * kRate) / kFrameMix);
  for (int i = 0; i < frames; ++i) Frame(heard);
  EXPECT_TRUE(source->isPlaying());

  // The mix is the tone times one gain (mono spread over two channels);
  // take it from a peak, past the start where a new source fades in.
  const std::vector<int16_t> samples = audio_test::ToneSamples16(tone);
  const double gain = heard[1024 + 32] / (samples[1024 + 32] / 32768.0);
  ASSERT_GT(gain, 0.3);
  double worst = 0;
  size_t worstAt = 0;
  for (size_t i = 1024; i < heard.size(); ++i) {
    const double expected = gain * samples[i % samples.size()] / 32768.0;
    if (std::fabs(heard[i] - expected) > worst) {
      worst = std::fabs(heard[i] - expected);
      worstAt = i;
    }
  }
  EXPECT_LT(worst, 1e-3) << "at frame " << worstAt << " of " << heard.size();

  // Four buffers of a quarter second and the piece decoded into: the same
  // for a clip three times as long, a sliver of what it would take decoded.
  const size_t ring = (AudioDevice::kStreamBuffers + 1) * (kRate / 4) * sizeof(int16_t);
  EXPECT_EQ(device->streamedBytes(), ring);
  AudioClip longer;
  Load(longer, "longer.wav", LongTone(3 * (AudioClip::kStreamAboveSeconds + 1)));
  source->SetClip(&longer);
  source->Play();
  EXPECT_EQ(device->streamedBytes(), ring);
  EXPECT_LT(ring * 40, static_cast<size_t>(longer.frames()) * sizeof(int16_t));
}

// Stop, pause, volume and an end without a loop behave as for a clip held
// whole; the next play starts from the clip's start.
TEST_F(StreamedPlayback, StopPauseVolumeAndTheEndWorkAsForAWholeClip) {
  const Tone tone = LongTone(AudioClip::kStreamAboveSeconds + 1);
  AudioClip clip;
  Load(clip, "long.wav", tone);
  AudioSource* source = Source(clip, false);
  source->Play();
  std::vector<float> heard;
  for (int i = 0; i < 30; ++i) Frame(heard);
  const double full = Level(heard, kRate / 4);
  ASSERT_GT(full, 0.1);

  source->SetVolume(0.5f);
  for (int i = 0; i < 30; ++i) Frame(heard);
  EXPECT_NEAR(Level(heard, kRate / 4) / full, 0.5, 0.01);

  device->SetPaused(true);
  for (int i = 0; i < 90; ++i) Frame(heard);  // longer than the ring holds
  EXPECT_LT(Level(heard, kRate), 1e-6);
  device->SetPaused(false);
  for (int i = 0; i < 30; ++i) Frame(heard);
  EXPECT_NEAR(Level(heard, kRate / 4) / full, 0.5, 0.01);

  source->Stop();
  for (int i = 0; i < 30; ++i) Frame(heard);
  EXPECT_LT(Level(heard, kRate / 4), 1e-6);

  // Played to its end: sound until its length has passed, then silence.
  source->SetVolume(1.0f);
  source->Play();
  heard.clear();
  while (source->isPlaying() && heard.size() < static_cast<size_t>(tone.frames + kRate))
    Frame(heard);
  EXPECT_NEAR(static_cast<double>(heard.size()), static_cast<double>(tone.frames), kFrameMix);
  EXPECT_NEAR(Level(heard, kRate) / full, 1.0, 0.01) << "its last second sounds";
  for (int i = 0; i < 30; ++i) Frame(heard);
  EXPECT_LT(Level(heard, kRate / 4), 1e-6);
}

// A frame longer than the ring holds (a stall) lets the source run dry. The
// next update, or an unpause that comes first, goes on with what follows:
// each second of the clip has its own loudness, so hearing the first second
// again (the buffers already played) shows.
TEST_F(StreamedPlayback, AStreamThatRanDryGoesOnWithWhatFollows) {
  const auto path = folder.path() / "steps.wav";
  {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr);
    for (int second = 0; second <= AudioClip::kStreamAboveSeconds; ++second) {
      Tone step = LongTone(1);
      step.amplitude = 0.1 * (1 + second % 4);
      auto samples = audio_test::ToneSamples(step);
      sf_writef_float(out, samples.data(), kRate);
    }
    sf_close(out);
  }
  for (bool pauseFirst : {false, true}) {
    SCOPED_TRACE(pauseFirst ? "unpaused before the update" : "the update");
    AudioClip clip;
    std::string error;
    ASSERT_TRUE(clip.LoadFile(path, error)) << error;
    AudioSource* source = Source(clip, true);
    source->Play();
    std::vector<float> heard;
    for (int i = 0; i < 10; ++i) Frame(heard);
    const double first = Level(heard, kRate / 8);
    ASSERT_GT(first, 0.01);
    std::vector<float> stall(2 * 2 * kRate);  // the ring holds the first second
    ASSERT_TRUE(device->RenderLoopback(stall));
    EXPECT_LT(Level(std::vector<float>(stall.end() - kRate, stall.end()), kRate / 2), 1e-6);
    if (pauseFirst) {
      device->SetPaused(true);
      device->SetPaused(false);
    }
    device->Update(2 * kSecond);
    heard.clear();
    for (int i = 0; i < 15; ++i) Frame(heard);
    EXPECT_NEAR(Level(heard, kRate / 8) / first, 2.0, 0.05) << "the second second sounds";
    scene.DestroyImmediate(&source->entity());
  }
}

// A file cut short while it plays: one warning for the clip, then silence
// with the clip's timing; playing it again warns no more.
TEST_F(StreamedPlayback, AFileCutShortWhilePlayingWarnsOnceAndGoesSilent) {
  const Tone tone = LongTone(AudioClip::kStreamAboveSeconds + 1);
  AudioClip clip;
  clip.SetName("Music");
  clip.SetFile("long.wav");
  Load(clip, "long.wav", tone);
  AudioSource* source = Source(clip, true);
  ScopedConsoleCapture capture;
  source->Play();
  std::filesystem::resize_file(folder.path() / "long.wav", 44 + 2 * 3 * kRate);
  std::vector<float> heard;
  for (int i = 0; i < 6 * 60; ++i) Frame(heard);
  EXPECT_EQ(Warnings(capture),
            (std::vector<std::string>{
                "AudioDevice: the streamed clip \"Music\" (long.wav) cannot be read past 3 s of "
                "its 21 s (the file ends or is damaged there); it plays silently from there"}));
  EXPECT_GT(Level(std::vector<float>(heard.begin(), heard.begin() + 2 * kRate), kRate), 0.1);
  EXPECT_LT(Level(heard, kRate), 1e-6);
  EXPECT_TRUE(source->isPlaying());

  source->Play();
  for (int i = 0; i < 60; ++i) Frame(heard);
  EXPECT_LT(Level(heard, kRate), 1e-6);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(Warnings(capture).size(), 1u);
}

// A file that changed between loading and playing is refused when a voice
// opens it: one warning for the clip, and silence with the clip's timing.
TEST_F(StreamedPlayback, AFileChangedBeforeItPlaysWarnsOnceAndIsSilent) {
  const Tone tone = LongTone(AudioClip::kStreamAboveSeconds + 1);
  struct Case {
    const char* what;
    void (*change)(const std::filesystem::path&);
    const char* why;
  } cases[] = {
      {"removed", [](const std::filesystem::path& f) { std::filesystem::remove(f); },
       "does not exist"},
      {"cut short",
       [](const std::filesystem::path& f) { std::filesystem::resize_file(f, 44 + 2 * kRate); },
       "has changed since it was loaded"},
      {"not a sound any more", [](const std::filesystem::path& f) { std::ofstream(f) << "text"; },
       "no longer reads as a sound file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioClip clip;
    clip.SetName("Music");
    Load(clip, "long.wav", tone);
    c.change(folder.path() / "long.wav");
    AudioSource* source = Source(clip, true);
    ScopedConsoleCapture capture;
    std::vector<float> heard;
    for (int play = 0; play < 2; ++play) {
      source->Play();
      for (int i = 0; i < 30; ++i) Frame(heard);
    }
    ASSERT_EQ(Warnings(capture).size(), 1u);
    EXPECT_NE(Warnings(capture)[0].find(c.why), std::string::npos) << Warnings(capture)[0];
    EXPECT_LT(Level(heard, heard.size()), 1e-6);
    EXPECT_TRUE(source->isPlaying());
    scene.DestroyImmediate(&source->entity());
  }
}

// A content reload replaces the clips: a stopped voice lets go of the ring
// and the file of a clip that is gone.
TEST_F(StreamedPlayback, TheRingOfAClipThatIsGoneIsFreed) {
  auto clip = std::make_unique<AudioClip>();
  Load(*clip, "long.wav", LongTone(AudioClip::kStreamAboveSeconds + 1));
  AudioSource* source = Source(*clip, true);
  source->Play();
  std::vector<float> heard;
  Frame(heard);
  source->Stop();
  EXPECT_GT(device->streamedBytes(), 0u);
  clip.reset();
  for (int i = 0; i < 32; ++i) Frame(heard);
  EXPECT_EQ(device->streamedBytes(), 0u);
}

}  // namespace
}  // namespace engine

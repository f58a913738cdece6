// The audio device's outputs: none at all, OpenAL's null driver, a loopback
// device whose mix the test reads, and OpenAL's wave writer.
#include "platform/audio/audio_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_types.h"
#include "platform/core/console.h"
#include "platform/scene/scene.h"
#include "tests/platform/audio/audio_test_support.h"

namespace engine {
namespace {

using Output = AudioDeviceSettings::Output;
using audio_test::Tone;

constexpr int64_t kFrame = 16'666'667;

std::vector<std::string> Warnings(ScopedConsoleCapture& capture) {
  std::vector<std::string> out;
  for (auto& line : capture.sink().lines())
    if (line.severity == Severity::Warning) out.push_back(line.text);
  return out;
}

class AudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    audio_test::UseOpenAlNullDriver();
    RegisterAudioTypes(TypeRegistry::Global());
    clip.SetName("Tone");
    clip.SetSamples(audio_test::ToneSamples16({22050, 44100}), 1, 44100);
  }
  AudioSource* Source(const std::string& name = "Source") {
    auto* source = scene.CreateEntity(name)->AddComponent<AudioSource>();
    source->SetClip(&clip);
    return source;
  }

  Scene scene;
  AudioClip clip;
};

TEST_F(AudioDeviceTest, NoDeviceWarnsOnceAndKeepsTheSameTiming) {
  ScopedConsoleCapture capture;
  AudioDevice device(scene, {.output = Output::Device, .deviceName = "no such device"});
  EXPECT_FALSE(device.hasOutput());
  EXPECT_EQ(device.outputName(), "");
  EXPECT_EQ(Warnings(capture),
            (std::vector<std::string>{"AudioDevice: no audio output (there is no device \"no such "
                                      "device\"); sound is off, playback timing goes on"}));

  AudioSource* a = Source("A");
  AudioSource* b = Source("B");
  b->SetPitch(2.0f);
  a->Play();
  b->Play();
  int aStopped = 0, bStopped = 0;
  for (int frame = 1; frame <= 60 && !aStopped; ++frame) {
    device.Update(kFrame);
    if (!b->isPlaying() && !bStopped) bStopped = frame;
    if (!a->isPlaying()) aStopped = frame;
  }
  EXPECT_EQ(aStopped, 30);
  EXPECT_EQ(bStopped, 15);
  EXPECT_EQ(Warnings(capture).size(), 1u);  // playing silently says nothing more
}

TEST_F(AudioDeviceTest, NoOutputAskedForIsSilentWithoutAWarning) {
  ScopedConsoleCapture capture;
  AudioDevice device(scene, {.output = Output::None});
  EXPECT_FALSE(device.hasOutput());
  Source()->Play();
  device.Update(kFrame);
  EXPECT_TRUE(Warnings(capture).empty());
  float samples[64] = {};
  EXPECT_FALSE(device.RenderLoopback(samples));
}

TEST_F(AudioDeviceTest, TheNullDriverOpensARealDevice) {
  AudioDevice device(scene);
  ASSERT_TRUE(device.hasOutput()) << "OpenAL Soft's null driver did not open";
  EXPECT_FALSE(device.outputName().empty());
  float samples[64] = {};
  EXPECT_FALSE(device.RenderLoopback(samples));  // not a loopback device
}

TEST_F(AudioDeviceTest, TheDeviceIsTheScenesServiceWhileItLives) {
  {
    AudioDevice device(scene, {.output = Output::None});
    EXPECT_EQ(scene.Service<AudioDevice>(), &device);
    AudioSource* source = Source();
    source->Play();
    EXPECT_TRUE(source->isPlaying());
  }
  EXPECT_EQ(scene.Service<AudioDevice>(), nullptr);
  // A source that outlived its device is simply not playing; a new device
  // gives it a new voice.
  AudioSource* source = scene.FindEntity("Source")->GetComponent<AudioSource>();
  EXPECT_FALSE(source->isPlaying());
  AudioDevice next(scene, {.output = Output::None});
  source->Play();
  EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioDeviceTest, AStaleVoiceHandleIsDetected) {
  AudioDevice first(scene, {.output = Output::None});
  Scene otherScene;
  AudioDevice second(otherScene, {.output = Output::None});
  const Object& owner = *scene.CreateEntity("Owner");
  AudioVoice a = first.CreateVoice(owner);
  AudioVoice b = second.CreateVoice(owner);
  EXPECT_EQ(a.index, b.index);      // the same slot of two devices...
  EXPECT_FALSE(second.IsValid(a));  // ...is not the same voice
  EXPECT_TRUE(first.IsValid(a));

  first.Play(a, {.clip = &clip});
  first.ReleaseVoice(a);
  EXPECT_FALSE(first.IsValid(a));
  AudioVoice reused = first.CreateVoice(owner);
  EXPECT_EQ(reused.index, a.index);
  EXPECT_FALSE(first.IsValid(a));
  // Calls with a stale handle do nothing.
  first.Play(a, {.clip = &clip});
  EXPECT_FALSE(first.IsPlaying(reused));
  first.ReleaseVoice(a);
  EXPECT_TRUE(first.IsValid(reused));
  EXPECT_FALSE(first.IsValid(AudioVoice{}));
}

// A content reload replaces every clip: the buffers of the old ones are
// freed, also one still bound to a source, so memory stays flat.
TEST_F(AudioDeviceTest, BuffersOfClipsThatAreGoneAreFreed) {
  AudioDevice device(scene);
  ASSERT_TRUE(device.hasOutput());
  const Object& owner = *scene.CreateEntity("Owner");
  AudioVoice voice = device.CreateVoice(owner);
  for (int reload = 0; reload < 50; ++reload) {
    auto replaced = std::make_unique<AudioClip>();
    replaced->SetSamples(audio_test::ToneSamples16({22050, 441}), 1, 44100);
    device.Play(voice, {.clip = replaced.get(), .loop = true});
    device.Update(kFrame);
    replaced.reset();
    for (int frame = 0; frame < 32; ++frame) device.Update(kFrame);
    EXPECT_LE(device.bufferCount(), 1u) << "reload " << reload;
  }
  EXPECT_EQ(device.bufferCount(), 0u);
  device.Play(voice, {.clip = &clip});  // the voice plays on with a new clip
  EXPECT_TRUE(device.IsPlaying(voice));
  EXPECT_EQ(device.bufferCount(), 1u);
}

// The loopback device mixes only when asked, so the test reads exactly what
// a played source sounds like.
class AudioLoopbackMix : public AudioDeviceTest {
 protected:
  static constexpr int kRate = 48000;
  // 375 Hz: 128 frames a cycle at 48 kHz, so a block of 2048 frames is whole cycles.
  void SetUp() override {
    AudioDeviceTest::SetUp();
    device = std::make_unique<AudioDevice>(
        scene, AudioDeviceSettings{.output = Output::Loopback, .loopbackSampleRate = kRate});
    ASSERT_TRUE(device->hasOutput()) << "no loopback device";
    tone.SetSamples(
        audio_test::ToneSamples16({kRate, kRate, 1, audio_test::ToneEncoding::Wav16, 375.0, 0.5}),
        1, kRate);
  }
  // Mixes 4096 frames and gives the level (root mean square, both channels)
  // of the last 2048, once gain changes have settled.
  double Level() {
    std::vector<float> mix(2 * 4096);
    EXPECT_TRUE(device->RenderLoopback(mix));
    double sum = 0;
    for (size_t i = mix.size() / 2; i < mix.size(); ++i) sum += double(mix[i]) * mix[i];
    return std::sqrt(sum / (mix.size() / 2));
  }

  std::unique_ptr<AudioDevice> device;
  AudioClip tone;
};

TEST_F(AudioLoopbackMix, APlayedToneSoundsAtVolumeTimesGroupVolume) {
  EXPECT_LT(Level(), 1e-6);  // nothing plays yet
  AudioMixer mixer;
  AudioMixerGroupSettings tree;
  tree.name = "Master";
  tree.children.push_back({"SFX", 1.0f, {}});
  mixer.SetMasterSettings(tree);
  AudioSource* source = Source();
  source->SetClip(&tone);
  source->SetLoop(true);
  source->SetOutput(mixer.FindGroup("SFX"));
  source->Play();
  const double full = Level();
  EXPECT_GT(full, 0.1);

  struct Case {
    float volume, sfx, master, expected;
  } cases[] = {
      {0.5f, 1.0f, 1.0f, 0.5f},  {1.0f, 0.5f, 1.0f, 0.5f}, {0.5f, 0.5f, 1.0f, 0.25f},
      {1.0f, 0.5f, 0.5f, 0.25f}, {1.0f, 1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.volume << " x " << c.sfx << " x " << c.master);
    source->SetVolume(c.volume);
    mixer.FindGroup("SFX")->SetVolume(c.sfx);
    mixer.master().SetVolume(c.master);
    device->Update(0);  // group volumes reach the sources at the update
    EXPECT_NEAR(Level() / full, c.expected, 0.01);
  }

  source->Stop();
  EXPECT_LT(Level(), 1e-6);
}

// Paused, the mix is silent and playback holds; a sound played meanwhile
// waits at its start. Unpaused, both play on.
TEST_F(AudioLoopbackMix, PausingSilencesTheMixUntilItIsUnpaused) {
  AudioSource* music = Source("Music");
  music->SetClip(&tone);
  music->SetLoop(true);
  music->Play();
  const double one = Level();
  ASSERT_GT(one, 0.1);
  device->SetPaused(true);
  EXPECT_LT(Level(), 1e-6);
  AudioSource* click = Source("Click");
  click->SetClip(&tone);
  click->SetLoop(true);
  click->Play();
  EXPECT_LT(Level(), 1e-6);
  EXPECT_TRUE(music->isPlaying());
  device->SetPaused(false);
  EXPECT_GT(Level(), one * 1.5) << "both sound again";
  EXPECT_TRUE(click->isPlaying());
}

// A clip heard to its end before the game's clock says so (the mix ran ahead
// of the frames) is over: unpausing does not play it again from its start.
TEST_F(AudioLoopbackMix, UnpausingDoesNotReplayAClipThatWasHeardToItsEnd) {
  AudioSource* click = Source("Click");
  click->SetClip(&tone);  // one second, not looping
  click->Play();
  std::vector<float> mix(2 * 2 * kRate);  // two seconds mixed, no update between
  ASSERT_TRUE(device->RenderLoopback(mix));
  device->SetPaused(true);
  device->SetPaused(false);
  EXPECT_LT(Level(), 1e-6);
}

TEST_F(AudioLoopbackMix, DoublePitchDoublesTheFrequency) {
  // Zero crossings in a block count the cycles: 16 cycles of 375 Hz make 32.
  auto crossings = [&] {
    std::vector<float> mix(2 * 4096);
    device->RenderLoopback(mix);
    int n = 0;
    for (size_t i = 2 * 2048 + 2; i < mix.size(); i += 2) n += (mix[i - 2] < 0) != (mix[i] < 0);
    return n;
  };
  AudioSource* source = Source();
  source->SetClip(&tone);
  source->SetLoop(true);
  source->Play();
  EXPECT_NEAR(crossings(), 32, 1);
  source->SetPitch(2.0f);
  crossings();  // let the change settle
  EXPECT_NEAR(crossings(), 64, 1);
}

// OpenAL's wave writer driver writes what it mixes to a file, in real time,
// on its own thread. OpenAL picks its driver once per process, so the player
// runs in a child process of this test program started with that driver.
TEST(AudioWaveWriter, APlayedToneWritesSamplesThatAreNotSilent) {
  audio_test::TempFolder folder;
  const auto wave = folder.path() / "out.wav";
  const auto config = folder.path() / "alsoft.conf";
  std::ofstream(config) << "[wave]\nfile = " << wave.string() << "\n";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = "ALSOFT_DRIVERS=wave ALSOFT_CONF='" + config.string() +
                              "' AUDIO_WAVE_CHILD=1 '" + self +
                              "' "
                              "--gtest_filter=AudioWaveWriterChild.* > '" +
                              (folder.path() / "child.log").string() + "' 2>&1";
  int status = std::system(command.c_str());
  std::ifstream logFile(folder.path() / "child.log");
  std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
  ASSERT_EQ(status, 0) << log;

  audio_test::DecodedSound sound = audio_test::ReadSound(wave);
  ASSERT_GT(sound.channels, 0) << "no wave file written\n" << log;
  float peak = 0;
  for (float s : sound.samples) peak = std::max(peak, std::fabs(s));
  EXPECT_GT(peak, 0.1f) << sound.samples.size() << " samples\n" << log;
}

// Plays a tone until the wave writer has written a quarter second of it.
// Runs only as the child of the test above.
TEST(AudioWaveWriterChild, PlaysAToneIntoTheWaveFile) {
  if (!std::getenv("AUDIO_WAVE_CHILD")) GTEST_SKIP() << "runs as a child of AudioWaveWriter";
  RegisterAudioTypes(TypeRegistry::Global());
  Scene scene;
  AudioClip tone;
  tone.SetSamples(
      audio_test::ToneSamples16({44100, 44100, 1, audio_test::ToneEncoding::Wav16, 440.0, 0.8}), 1,
      44100);
  auto device = std::make_unique<AudioDevice>(scene);
  ASSERT_TRUE(device->hasOutput()) << "the wave writer did not open";
  auto* source = scene.CreateEntity("Speaker")->AddComponent<AudioSource>();
  source->SetClip(&tone);
  source->SetLoop(true);
  source->Play();
  // The writer mixes in real time: wait, with a generous bound, until the
  // file holds what it needs (a wave header and 0.25 s of stereo samples).
  const char* conf = std::getenv("ALSOFT_CONF");
  ASSERT_NE(conf, nullptr);
  std::ifstream confFile(conf);
  std::string line, file;
  while (std::getline(confFile, line))
    if (line.rfind("file = ", 0) == 0) file = line.substr(7);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::error_code ec;
  while (std::filesystem::file_size(file, ec) < 44 + 44100 && !ec.value() &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GE(std::filesystem::file_size(file, ec), 44u + 44100u);
  device.reset();  // closing the device completes the file's header
}

}  // namespace
}  // namespace engine

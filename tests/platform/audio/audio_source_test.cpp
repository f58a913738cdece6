// Playback timing and lifecycle of audio sources, driven by hand. Every case
// runs on each kind of output (none, OpenAL's null driver, a loopback device):
// the timing is the game clock's whatever plays the sound.
#include "platform/audio/audio_source.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_device.h"
#include "platform/audio/audio_types.h"
#include "platform/core/console.h"
#include "platform/scene/scene.h"
#include "tests/platform/audio/audio_test_support.h"
#include "tests/support/allocations/allocation_count.h"

namespace engine {
namespace {

using Output = AudioDeviceSettings::Output;

// Rounded up, which the frame counts below depend on: 30 steps make 500,000,010 ns, just past half
// a second. Rounded down they would fall 20 ns short and a half-second clip would need a 31st.
constexpr int64_t kFrame = 16'666'667;  // 1/60 s, as the engine's clock steps it
constexpr int64_t kMs = 1'000'000;

// The parameter is the kind of output. Time moves only when a test calls Update, so the counts are
// exact and do not depend on the speed of the machine.
class AudioPlayback : public ::testing::TestWithParam<Output> {
 protected:
  void SetUp() override {
    // Has to come before the device is made, because OpenAL picks its driver once per process.
    audio_test::UseOpenAlNullDriver();
    RegisterAudioTypes(TypeRegistry::Global());
    // The device makes itself known to the scene as a service, which is how the sources created
    // below find it without being given it.
    device = std::make_unique<AudioDevice>(scene, AudioDeviceSettings{.output = GetParam()});
    halfSecond.SetName("HalfSecond");
    // 22050 frames at 44100 a second, the 0.5 s that the expected frame counts are worked out
    // from.
    halfSecond.SetSamples(audio_test::ToneSamples16({22050, 44100}), 1, 44100);
  }

  // The clip may be null, for a source that has nothing to play.
  AudioSource* Source(AudioClip* clip, const std::string& name = "Source") {
    auto* source = scene.CreateEntity(name)->AddComponent<AudioSource>();
    source->SetClip(clip);
    return source;
  }
  void Frames(int count, int64_t step = kFrame) {
    for (int i = 0; i < count; ++i) device->Update(step);
  }
  // Frames until the source stops (at most `limit`); -1 if it never does.
  int FramesUntilStopped(AudioSource* source, int64_t step, int limit = 1000) {
    // Updates first and looks afterwards, so the result is the number of the update that ended
    // playback, and a source that was already stopped gives 1.
    for (int frame = 1; frame <= limit; ++frame) {
      device->Update(step);
      if (!source->isPlaying()) return frame;
    }
    return -1;
  }

  // Declared before the device so that it outlives it: members are destroyed in reverse order.
  Scene scene;
  std::unique_ptr<AudioDevice> device;
  AudioClip halfSecond;
};

TEST_P(AudioPlayback, TheOutputIsWhatWasAskedFor) {
  // A device that fails to open still keeps time, so the other cases would pass without any
  // output; this one shows that the output is really there.
  EXPECT_EQ(device->hasOutput(), GetParam() != Output::None);
}

TEST_P(AudioPlayback, AOneShotStopsExactlyWhenItsLengthOverPitchHasPassed) {
  struct Case {
    const char* what;
    float pitch;
    int64_t step;
    int stopsAtFrame;
  } cases[] = {
      // 29 frames of 1/60 s are 0.48333 s; the 30th reaches 0.5 s.
      {"60 fps", 1.0f, kFrame, 30},
      // The 50th step of 10 ms lands exactly on the end.
      {"10 ms steps", 1.0f, 10 * kMs, 50},
      {"double speed", 2.0f, kFrame, 15},
      {"half speed", 0.5f, 10 * kMs, 100},
      {"one long frame", 1.0f, 2000 * kMs, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioSource* source = Source(&halfSecond, c.what);
    source->SetPitch(c.pitch);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(FramesUntilStopped(source, c.step), c.stopsAtFrame);
    // A source that has ended is rewound, not left at its last position.
    EXPECT_EQ(source->time(), 0.0f);
  }
}

TEST_P(AudioPlayback, ALoopWrapsAndKeepsPlaying) {
  AudioSource* source = Source(&halfSecond);
  source->SetLoop(true);
  source->Play();
  Frames(40, 10 * kMs);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.4f, 1e-6f);
  Frames(30, 10 * kMs);  // 0.7 s played: 0.2 s into the second pass
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.2f, 1e-6f);
  // 0.2 s + 5.3 s = 5.5 s, which is 11 whole passes, so the position is the start again and not
  // the clip's end at 0.5 s.
  Frames(1, 5300 * kMs);  // a long frame wraps many times
  EXPECT_NEAR(source->time(), 0.0f, 1e-6f);

  // Looping switched off mid-pass ends the pass that is playing.
  Frames(10, 10 * kMs);
  // 0.1 s into the pass, so 40 more steps of 10 ms reach its end.
  source->SetLoop(false);
  EXPECT_EQ(FramesUntilStopped(source, 10 * kMs), 40);
}

TEST_P(AudioPlayback, PlayRestartsFromTheBeginningAndStopRewinds) {
  AudioSource* source = Source(&halfSecond);
  source->Play();
  Frames(20, 10 * kMs);
  EXPECT_NEAR(source->time(), 0.2f, 1e-6f);
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0f);
  // The full 50 steps, not the 30 that were left before the second Play, so the earlier progress
  // is gone.
  EXPECT_EQ(FramesUntilStopped(source, 10 * kMs), 50);

  source->Play();
  Frames(10, 10 * kMs);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0f);
  // Updates after a Stop must not move the position or bring the source back.
  Frames(10, 10 * kMs);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0f);
  source->Stop();  // stopping a stopped source does nothing
  EXPECT_FALSE(source->isPlaying());
}

TEST_P(AudioPlayback, ChangesWhilePlayingTakeEffectAtOnceAndANewClipStops) {
  AudioSource* source = Source(&halfSecond);
  source->Play();
  Frames(25, 10 * kMs);  // 0.25 s at normal speed
  source->SetPitch(2.0f);
  // Twelve steps of 20 ms reach only 0.49 s, the thirteenth 0.51 s. The first 0.25 s keep the
  // speed they were played at; a new pitch counts from here on.
  EXPECT_EQ(FramesUntilStopped(source, 10 * kMs), 13);  // 0.25 + 13 x 0.02 >= 0.5

  source->Play();
  Frames(5, 10 * kMs);
  source->SetVolume(0.5f);
  source->SetOutput(nullptr);
  EXPECT_TRUE(source->isPlaying());
  // The pitch is still 2, so 5 steps of 10 ms are 0.1 s of the clip. Neither the volume nor the
  // output disturbs the position.
  EXPECT_NEAR(source->time(), 0.1f, 1e-6f);

  AudioClip other;
  other.SetSamples(audio_test::ToneSamples16({4410, 44100}), 1, 44100);
  // A different clip ends playback and does not start by itself; it takes a new Play.
  source->SetClip(&other);
  EXPECT_FALSE(source->isPlaying());
  // Back to normal speed, so the new clip of 4410 frames, 0.1 s, takes 10 steps.
  source->SetPitch(1.0f);
  source->Play();
  EXPECT_EQ(FramesUntilStopped(source, 10 * kMs), 10);
}

TEST_P(AudioPlayback, DisablingStopsAndEnablingPlaysOnlyOnAwake) {
  // Crosses the two ways to switch a source off, its own flag and its entity's, with play on awake
  // on and off.
  struct Case {
    const char* what;
    bool playOnAwake;
    bool viaEntity;
  } cases[] = {
      {"component flag", false, false},
      {"entity inactive", false, true},
      {"component flag, play on awake", true, false},
      {"entity inactive, play on awake", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioSource* source = Source(&halfSecond, c.what);
    source->SetPlayOnAwake(c.playOnAwake);
    // Looping, so that reaching the clip's end cannot be what stopped it.
    source->SetLoop(true);
    source->Play();
    Frames(5);
    auto setActive = [&](bool on) {
      if (c.viaEntity)
        source->entity().SetActive(on);
      else
        source->SetEnabled(on);
    };
    setActive(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
    Frames(5);
    setActive(true);
    // That it was playing when it was disabled does not count: only play on awake starts it again,
    // and then from the beginning.
    EXPECT_EQ(source->isPlaying(), c.playOnAwake);
    EXPECT_EQ(source->time(), 0.0f);
  }
}

TEST_P(AudioPlayback, ACopiedSourceTemplatePlaysOnlyWhenItPlaysOnAwake) {
  // This scene has no device; the sources in it only carry settings, and the copies play through
  // the device of the scene they are put into.
  Scene templates(false);
  Entity* quiet = templates.CreateEntity("Quiet");
  auto* authored = quiet->AddComponent<AudioSource>();
  authored->SetClip(&halfSecond);
  authored->SetVolume(0.7f);
  authored->SetPitch(2.0f);
  Entity* loud = templates.CreateEntity("Loud");
  loud->AddComponent<AudioSource>()->SetClip(&halfSecond);
  loud->GetComponent<AudioSource>()->SetPlayOnAwake(true);

  auto* quietCopy = scene.Instantiate(*quiet)->GetComponent<AudioSource>();
  auto* loudCopy = scene.Instantiate(*loud)->GetComponent<AudioSource>();
  EXPECT_FALSE(quietCopy->isPlaying());
  EXPECT_EQ(quietCopy->clip(), &halfSecond);
  EXPECT_FLOAT_EQ(quietCopy->volume(), 0.7f);
  EXPECT_FLOAT_EQ(quietCopy->pitch(), 2.0f);
  EXPECT_TRUE(loudCopy->isPlaying());
  // These 50 updates run with the quiet copy in the same scene, so it also has to stay at its
  // start until it is played.
  EXPECT_EQ(FramesUntilStopped(loudCopy, 10 * kMs), 50);
  quietCopy->Play();
  // Half the steps of the loud copy, as the pitch of 2 was copied along.
  EXPECT_EQ(FramesUntilStopped(quietCopy, 10 * kMs), 25);
}

TEST_P(AudioPlayback, DestroyingASourceReleasesItsVoice) {
  AudioSource* now = Source(&halfSecond, "Now");
  AudioSource* later = Source(&halfSecond, "Later");
  AudioSource* unnotified = Source(&halfSecond, "Unnotified");
  for (AudioSource* s : {now, later, unnotified}) s->Play();
  // Each source that plays holds a voice of its own, even though all three share one clip.
  EXPECT_EQ(device->voiceCount(), 3u);

  scene.DestroyImmediate(&now->entity());
  EXPECT_EQ(device->voiceCount(), 2u);
  // Only marks the entity; the voice is held until the destruction pass below.
  scene.Destroy(&later->entity());
  EXPECT_EQ(device->voiceCount(), 2u);  // destroyed at the end of the frame
  scene.RunDestructionPass();
  EXPECT_EQ(device->voiceCount(), 1u);
  // An owner gone without its destroyed notification: the next update frees it.
  ObjectLiveness::MarkDestroyed(*unnotified);
  EXPECT_EQ(device->voiceCount(), 1u);
  // The update looks for voices whose owner is gone, so a missed notification costs a voice for
  // one frame at most.
  device->Update(kFrame);
  EXPECT_EQ(device->voiceCount(), 0u);
}

TEST_P(AudioPlayback, ASourceStopsWhenItsClipIsGone) {
  auto clip = std::make_unique<AudioClip>();
  // One second long, so the three frames below do not come near its end and only the loss of the
  // clip can stop the source.
  clip->SetSamples(audio_test::ToneSamples16({44100, 44100}), 1, 44100);
  AudioSource* source = Source(clip.get());
  source->Play();
  Frames(3);
  clip.reset();
  device->Update(kFrame);
  EXPECT_FALSE(source->isPlaying());
  // The source notices that its clip was destroyed and gives null, not a dangling pointer.
  EXPECT_EQ(source->clip(), nullptr);
  source->Play();  // nothing to play
  EXPECT_FALSE(source->isPlaying());
}

TEST_P(AudioPlayback, WhatCannotPlayPlaysNothing) {
  ScopedConsoleCapture capture;
  AudioClip empty;
  AudioSource* noClip = Source(nullptr, "NoClip");
  AudioSource* emptyClip = Source(&empty, "EmptyClip");
  AudioSource* disabled = Source(&halfSecond, "Disabled");
  disabled->SetEnabled(false);
  for (AudioSource* s : {noClip, emptyClip, disabled}) {
    s->Play();
    EXPECT_FALSE(s->isPlaying()) << s->entity().name();
  }
  // Having no clip or an empty one is silent; only playing while disabled is worth a warning. The
  // whole output is compared, so any other line would fail the test.
  EXPECT_EQ(capture.texts(),
            (std::vector<std::string>{"AudioSource on \"Disabled\": cannot play while disabled or "
                                      "inactive"}));
}

TEST_P(AudioPlayback, PlayingAPooledSourceAgainAllocatesNothing) {
  AudioMixer mixer;
  AudioSource* source = Source(&halfSecond);
  source->SetOutput(mixer.FindGroup("Master"));
  // A first full playback before counting, so that whatever is allocated once, such as the
  // source's voice, is already there.
  source->Play();
  Frames(40);
  source->SetEnabled(false);  // back into the pool
  source->SetEnabled(true);

  const uint64_t before = testing_support::AllocationsSoFar();
  // The pitches are 1, 1.25 and 1.5. Even at the slowest, 40 frames last 0.67 s, longer than the
  // clip, so every round ends by itself.
  for (int round = 0; round < 3; ++round) {
    source->SetVolume(0.5f + 0.1f * round);
    source->SetPitch(1.0f + 0.25f * round);
    source->Play();
    Frames(10);
    source->Play();  // a restart
    Frames(40);
    EXPECT_FALSE(source->isPlaying());
  }
  // Stopping early is a different path from running to the end, so it is counted too.
  source->Play();
  source->Stop();
  EXPECT_EQ(testing_support::AllocationsSoFar() - before, 0u);
}

// GoogleTest wants these names unique and made of letters, digits and underscores; they become the
// last part of each test's name.
INSTANTIATE_TEST_SUITE_P(EachOutput, AudioPlayback,
                         ::testing::Values(Output::None, Output::Silent, Output::Loopback),
                         [](const ::testing::TestParamInfo<Output>& p) {
                           switch (p.param) {
                             case Output::None:
                               return "NoOutput";
                             case Output::Silent:
                               return "NullDriver";
                             case Output::Device:
                               return "Device";
                             case Output::Loopback:
                               return "Loopback";
                           }
                           return "Unknown";
                         });

// Does not use the fixture, which makes a device for its scene.
TEST(AudioSourceWithoutDevice, WarnsOnceAndPlaysNothing) {
  RegisterAudioTypes(TypeRegistry::Global());
  ScopedConsoleCapture capture;
  Scene scene;
  AudioClip clip;
  // A clip that could play, so the absent device is the only reason for silence.
  clip.SetSamples(std::vector<int16_t>(100), 1, 100);
  auto* source = scene.CreateEntity("Lonely")->AddComponent<AudioSource>();
  source->SetClip(&clip);
  source->Play();
  // The second attempt must add no second warning.
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(capture.texts(),
            (std::vector<std::string>{"AudioSource on \"Lonely\": its scene has no AudioDevice; "
                                      "nothing plays"}));
}

TEST(AudioSourceContent, ValidationWarnsOfValuesOutOfRangeAndAnAwakeSourceWithoutClip) {
  RegisterAudioTypes(TypeRegistry::Global());
  Scene scene(false);
  auto* source = scene.CreateEntity("Speaker")->AddComponent<AudioSource>();
  ContentReport report;
  // A source as created is valid: having no clip matters only once it plays on awake.
  source->Validate(report);
  EXPECT_TRUE(report.entries().empty());
  // The setters keep what they are given, as the messages below quote 1.5 and 0. The lines are
  // compared in order: volume, pitch, then the clip.
  source->SetVolume(1.5f);
  source->SetPitch(0.0f);
  source->SetPlayOnAwake(true);
  source->Validate(report);
  std::vector<std::string> lines;
  for (auto& e : report.entries()) lines.push_back(e.where + ": " + e.message);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Speaker: AudioSource: the volume 1.5 is outside 0..1 and is clamped",
                       "Speaker: AudioSource: the pitch 0 is outside 0.01..10 and is clamped",
                       "Speaker: AudioSource: plays on awake but has no clip"}));
}

}  // namespace
}  // namespace engine

// Playing AudioData through the AudioSystem: clip rotation, shared and
// one-shot sources on the hand-driven clock, stopping, the shared map,
// language keys, mixer routing and the parent entity.
#include <gtest/gtest.h>

#include "framework/audio/audio_source_extensions.h"
#include "platform/ui/strings.h"
#include "tests/framework/audio/audio_fixture.h"

namespace MIRN::Systems::Audio::testing {
namespace {

using engine::AudioSource;
using engine::Severity;

// Equals the length of the clips A, B and C below: 30 / 60 = 0.5 s. Advancing by this many frames
// takes a one-shot exactly to the end of its wait, so a clip of another length needs its own
// count.
constexpr int kHalfSecond = 30;  // frames of 1/60 s

class AudioPlay : public AudioFixture {
 protected:
  // The clips are in the asset database before a test calls Load, because the JSON refers to them
  // by name. Each holds 500 samples at 1000 Hz.
  AudioPlay() {
    Clip("A", 0.5);
    Clip("B", 0.5);
    Clip("C", 0.5);
  }
};

TEST_F(AudioPlay, ClipsOfASetPlayInTurnFromTheFirst) {
  struct Case {
    const char* what;
    std::vector<std::string> clips;
    bool shared;
    int plays;
    std::vector<std::string> started;
  } cases[] = {
      {"one clip, shared", {"A"}, true, 3, {"A", "A", "A"}},
      {"three clips, shared", {"A", "B", "C"}, true, 4, {"A", "B", "C", "A"}},
      {"three clips, one-shots", {"A", "B", "C"}, false, 3, {"A", "B", "C"}},
  };
  // Every case loads into the same database, so each AudioData gets a name of its own: D0, D1, D2.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string name = "D" + std::to_string(n++);
    Load(Data(name, c.clips, c.shared));
    // Started() reads the whole trace, so the lines of the case before have to go first.
    trace.clear();
    for (int i = 0; i < c.plays; ++i) DataAsset(name)->Play();
    EXPECT_EQ(Started(), c.started);
    // Clip A must be free again before the next case: in the one-shot case a play of a clip that
    // is still registered is dropped, and A would be missing from the started list.
    system->StopAll();
    Frames(1);
  }
}

TEST_F(AudioPlay, ADroppedPlayStillTakesItsTurn) {
  Load(Data("D", {"A", "B"}, false));
  AudioData* d = DataAsset("D");
  for (int i = 0; i < 4; ++i) d->Play();  // A, B, then A and B while still registered
  EXPECT_EQ(Started(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(trace[2], "sound A dropped");
  // This line shows that a dropped play takes a turn. Had the third play left the turn at clip 0,
  // the fourth would have dropped A again instead of B. The fifth play below gives A in either
  // case, so it could not tell the two apart.
  EXPECT_EQ(trace[3], "sound B dropped");
  Frames(kHalfSecond);
  trace.clear();
  d->Play();
  EXPECT_EQ(Started(), (std::vector<std::string>{"A"})) << "the fifth turn is clip 0 again";
}

TEST_F(AudioPlay, ASharedSourceRestartsWithANewVolumeAndPitch) {
  Load(R"({"type": "AudioData", "name": "D", "audioSystem": "Audio",
           "useDifferentAudioSource": true, "sounds": [{"clips": [{"clip": "A",
             "volumeRange": {"x": 0.2, "y": 0.9}, "pitchRange": {"x": 1.5, "y": 0.5}}]}]})");
  // The fixture seeds the shared generator with the same kSeed, so this second one yields the same
  // numbers. Each play draws the volume first and then the pitch; the four Range calls below must
  // keep that order, and leaving one out would shift those after it.
  engine::Random expected(kSeed);  // the same draws, in the same order
  AudioData* d = DataAsset("D");
  d->Play();
  ASSERT_EQ(Sources().size(), 1u);
  AudioSource* source = Sources()[0];
  EXPECT_TRUE(source->isPlaying()) << "the first step runs inside the play call";
  EXPECT_EQ(source->volume(), expected.Range(0.2f, 0.9f));
  EXPECT_EQ(source->pitch(), expected.Range(0.5f, 1.5f))
      << "a reversed range is drawn all the same";
  EXPECT_FALSE(source->loop());
  // Moves the playback position off zero, so that the zero seen after the second play proves a
  // restart.
  Frames(10);
  EXPECT_GT(source->time(), 0.0f);

  d->Play();
  ASSERT_EQ(Sources(), (std::vector<AudioSource*>{source})) << "the same source, restarted";
  EXPECT_EQ(source->time(), 0.0f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(source->volume(), expected.Range(0.2f, 0.9f));
  EXPECT_EQ(source->pitch(), expected.Range(0.5f, 1.5f));

  // 120 frames are 2 s. At the lowest pitch that can be drawn, 0.5, the clip of 0.5 s takes 1 s,
  // so it has ended whatever the draw was.
  Frames(4 * kHalfSecond);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(system->RegisteredSource(ClipAsset("A")), source) << "it stays until stopped";
}

TEST_F(AudioPlay, AOneShotDropsPlaysUntilTheClipsLengthHasPassed) {
  // At double pitch the sound ends after 0.25 s, but the source is kept for
  // the clip's own length, 0.5 s.
  Load(R"({"type": "AudioData", "name": "D", "audioSystem": "Audio", "sounds": [{"clips": [
           {"clip": "A", "volumeRange": {"x": 0.3, "y": 0.6}, "pitchRange": {"x": 2, "y": 2}}]}]})");
  AudioData* d = DataAsset("D");
  d->Play();
  ASSERT_EQ(Sources().size(), 1u);
  AudioSource* first = Sources()[0];
  EXPECT_EQ(first->volume(), engine::Random(kSeed).Range(0.3f, 0.6f));
  EXPECT_EQ(first->pitch(), 2.0f);
  // The raw pointer dangles once the entity is destroyed, so the later check for that goes through
  // this Ref, which turns empty.
  engine::Ref<AudioSource> firstRef = first;
  // 15 frames are 0.25 s, just the time the clip takes at pitch 2: 0.5 / 2. From here on the
  // source is silent but still registered, and that is the state in which the next play must be
  // dropped.
  Frames(kHalfSecond / 2);
  EXPECT_FALSE(first->isPlaying());
  d->Play();
  EXPECT_EQ(Sources().size(), 1u);
  EXPECT_EQ(trace.back(), "sound A dropped");

  Frames(kHalfSecond / 2 - 1);
  EXPECT_EQ(system->RegisteredSource(ClipAsset("A")), first) << "29 frames: 0.4833 s";
  Frames(1);
  EXPECT_EQ(system->RegisteredSource(ClipAsset("A")), nullptr) << "30 frames: 0.5 s";
  EXPECT_FALSE(firstRef) << "destroyed with its entity";

  d->Play();
  ASSERT_EQ(Sources().size(), 1u);
  EXPECT_TRUE(Sources()[0]->isPlaying());
  EXPECT_EQ(Started(), (std::vector<std::string>{"A", "A"}));
}

// A pause screen stops the game's time; its click sounds still end after
// their length, as their output does, and play again.
TEST_F(AudioPlay, AOneShotPlayedWhileTheGamesTimeStandsStillEndsAfterItsLength) {
  Load(R"({"type": "AudioData", "name": "D", "audioSystem": "Audio", "sounds": [{"clips": [
           {"clip": "A"}]}]})");
  // At scale 0 the frames add nothing to the game's time. The entry can only disappear after 30 of
  // them if the wait runs on time that is not scaled.
  engine.clock().timeScale = 0;
  DataAsset("D")->Play();
  Frames(kHalfSecond);
  EXPECT_EQ(system->RegisteredSource(ClipAsset("A")), nullptr);
  DataAsset("D")->Play();
  ASSERT_EQ(Sources().size(), 1u);
  EXPECT_TRUE(Sources()[0]->isPlaying());
  EXPECT_EQ(Started(), (std::vector<std::string>{"A", "A"}));
}

// Content loaded again replaces the system while a one-shot of the old one
// waits (the interface's scheduler is not the scene's): the wait ends
// without touching the system that is gone, and its source goes.
TEST_F(AudioPlay, AOneShotWhoseSystemIsGoneEndsWithoutIt) {
  // Declared outside the block because it has to outlive the database, the system and the loader
  // made inside it.
  engine::Ref<AudioSource> source;
  {
    // A second database on the same engine, with its own clip A and its own system. Leaving the
    // block destroys it while the one-shot's wait is still running, as no frame has passed since
    // the play.
    engine::AssetDatabase replaced(&engine);
    replaced.Create<engine::AudioClip>("A")->SetSamples(std::vector<int16_t>(500, 8000), 1, 1000);
    engine::ContentLoader loader(replaced);
    loader.Load({{"replaced.json", Content(Data("Old", {"A"}, false))}});
    replaced.EnableAll();
    auto* old = replaced.Find<AudioSystem>("Audio");
    old->Initialize();
    replaced.Find<AudioData>("Old")->Play();
    ASSERT_EQ(old->audioSourcesParent()->children().size(), 1u);
    // Sources() goes through the fixture's system pointer, which stays null here because Load is
    // never called. The source is therefore reached through the old system's parent.
    source = old->audioSourcesParent()->children()[0]->entity().GetComponent<AudioSource>();
  }
  Frames(kHalfSecond + 1);
  EXPECT_FALSE(source);
}

TEST_F(AudioPlay, ALoopingOneShotStaysRegisteredUntilStopped) {
  for (bool stopAll : {false, true}) {
    SCOPED_TRACE(stopAll ? "StopAll" : "Stop");
    std::string name = stopAll ? "All" : "One";
    Load(Data(name, {"A"}, false, true));
    AudioData* d = DataAsset(name);
    d->Play();
    AudioSource* source = Sources().at(0);
    EXPECT_TRUE(source->loop());
    // 2 s are four lengths of the clip. A one-shot that does not loop would have been unregistered
    // after the first 0.5 s.
    Frames(4 * kHalfSecond);
    EXPECT_TRUE(source->isPlaying());
    d->Play();
    EXPECT_EQ(trace.back(), "sound A dropped");
    EXPECT_EQ(Sources().size(), 1u);

    if (stopAll)
      system->StopAll();
    else
      d->Stop();
    // The map is empty as soon as the stop call returns; only the check of the sources waits for a
    // frame.
    EXPECT_TRUE(system->audioSources.empty());
    Frames(1);
    EXPECT_TRUE(Sources().empty());
    d->Play();
    ASSERT_EQ(Sources().size(), 1u);
    EXPECT_TRUE(Sources()[0]->isPlaying());
    // Leaves A unregistered for the second round, whose first play would otherwise be dropped.
    system->StopAll();
    Frames(1);
  }
}

TEST_F(AudioPlay, StoppingWithNothingRegisteredDoesNothing) {
  Load(Data("Shared", {"A", "B"}, true) + ", " + Data("Once", {"C"}, false));
  DataAsset("Shared")->Stop();
  // With a source shared between plays, stopping by key is ordinary use and logs nothing, unlike
  // the one-shot further down.
  DataAsset("Shared")->Stop("default");
  system->StopAll();
  Frames(1);
  EXPECT_TRUE(Sources().empty());
  EXPECT_TRUE(system->audioSources.empty());
  EXPECT_TRUE(console.texts().empty()) << console.texts().front();

  // Stopping a one-shot by key is reported as a mistake, and still done.
  DataAsset("Once")->Play();
  DataAsset("Once")->Stop("default");
  EXPECT_EQ(Logged(Severity::Error),
            (std::vector<std::string>{": You are trying to stop a sound that does not using a "
                                      "different audio source every time"}));
  EXPECT_TRUE(system->audioSources.empty());
  Frames(1);
  EXPECT_TRUE(Sources().empty());
}

TEST_F(AudioPlay, StopTakesOnlyTheClipsOfItsOwnSet) {
  Load(R"({"type": "AudioData", "name": "D", "audioSystem": "Audio",
           "useDifferentAudioSource": true, "sounds": [
             {"langKey": "default", "clips": )" +
       Clips({"A"}) + R"(}, {"langKey": "en", "clips": )" + Clips({"B", "C"}) + "}]}");
  AudioData* d = DataAsset("D");
  d->Play();
  d->Play("en");
  // The turn is counted within the set: the first play of "en" takes B and this one C. With A from
  // the default set that makes three entries.
  d->Play("en");
  EXPECT_EQ(system->audioSources.size(), 3u);
  // Takes both clips of the set, not just the one played last: 3 - 2 leaves one entry, A.
  d->Stop("en");
  EXPECT_EQ(system->audioSources.size(), 1u);
  EXPECT_NE(system->RegisteredSource(ClipAsset("A")), nullptr);
  EXPECT_TRUE(Logged(Severity::Error).empty());
}

TEST_F(AudioPlay, TwoAudioDataWithTheSameClipShareItsEntry) {
  Load(Data("First", {"A"}, true) + ", " + Data("Second", {"B", "A"}, true) + ", " +
       Data("OneShot", {"A"}, false));
  DataAsset("First")->Play();
  AudioSource* source = Sources().at(0);
  DataAsset("Second")->Play();  // B
  DataAsset("Second")->Play();  // A: the source First made
  EXPECT_EQ(Sources().size(), 2u);
  EXPECT_EQ(system->RegisteredSource(ClipAsset("A")), source);
  DataAsset("OneShot")->Play();
  EXPECT_EQ(trace.back(), "sound A dropped") << "the clip already has a source";

  // Second did not make the source of A, but its set names the clip, and entries are found by
  // clip. Stopping it therefore ends the sound First started too.
  DataAsset("Second")->Stop();
  EXPECT_EQ(system->RegisteredSource(ClipAsset("A")), nullptr) << "stopped for both";
  EXPECT_EQ(system->RegisteredSource(ClipAsset("B")), nullptr);
  Frames(1);
  EXPECT_TRUE(Sources().empty());
}

// The scene's language, as the Localization asset provides it.
class FixedLanguage final : public engine::ui::Strings {
 public:
  // The code is kept as a member because language() returns a reference, which needs a string that
  // lives as long as this object.
  explicit FixedLanguage(std::string code) : code_(std::move(code)) {}
  const std::string* Find(std::string_view) const override { return nullptr; }
  const std::string& language() const override { return code_; }

 private:
  std::string code_;
};

TEST_F(AudioPlay, WithoutAKeyTheSetOfThePlayersLanguagePlaysElseSetZero) {
  Load(R"({"type": "AudioData", "name": "D", "audioSystem": "Audio",
           "useDifferentAudioSource": true, "sounds": [
             {"clips": )" +
       Clips({"A"}) + R"(}, {"langKey": "ar", "clips": )" + Clips({"B"}) + "}]}");
  AudioData* d = DataAsset("D");
  d->Play();
  // The scene is handed pointers to these two locals, and the engine outlives the test body. The
  // service is set back to null below for that reason.
  FixedLanguage arabic("ar"), french("fr");
  engine.scene().SetService<engine::ui::Strings>(&arabic);
  d->Play();
  engine.scene().SetService<engine::ui::Strings>(&french);
  d->Play();
  engine.scene().SetService<engine::ui::Strings>(nullptr);
  // No service gives set 0, "ar" gives its own set, and "fr" has none and falls back to set 0. The
  // sources are shared, so the second play of A restarts it and is listed; a one-shot would have
  // been dropped.
  EXPECT_EQ(Started(), (std::vector<std::string>{"A", "B", "A"}));
  EXPECT_TRUE(Logged(Severity::Error).empty()) << "a language without a set is no error";
}

TEST_F(AudioPlay, AKeyNoSetHasIsAnErrorAndSetZeroIsUsed) {
  Load(R"({"type": "AudioData", "name": "D", "audioSystem": "Audio",
           "useDifferentAudioSource": true, "sounds": [
             {"clips": )" +
       Clips({"A"}) + R"(}, {"langKey": "en", "clips": )" + Clips({"B"}) + "}]}");
  AudioData* d = DataAsset("D");
  EXPECT_EQ(d->GetSoundsIndex("en"), 1);
  EXPECT_EQ(d->GetSoundsIndex("default"), 0) << "the initial key";
  EXPECT_TRUE(console.texts().empty());
  d->Play("en");
  // Keys are compared with their case: "EN" is not "en", so this play falls back to set 0.
  d->Play("EN");
  d->Play("fr");
  EXPECT_EQ(Started(), (std::vector<std::string>{"B", "A", "A"}));
  EXPECT_EQ(Logged(Severity::Error),
            (std::vector<std::string>{": The sound with lang key EN does not exist",
                                      ": The sound with lang key fr does not exist"}));
  d->Stop("fr");
  EXPECT_EQ(system->RegisteredSource(ClipAsset("A")), nullptr) << "set 0 is stopped instead";
  EXPECT_NE(system->RegisteredSource(ClipAsset("B")), nullptr);
}

TEST_F(AudioPlay, NewSourcesGoToTheGroupTheMixersPathSearchFindsFirst) {
  struct Case {
    const char* channel;
    const char* group;  // the path of the source's output
  } cases[] = {
      {"", "Master/Music"},  // the template's own output
      {"SFX", "Master/SFX"},     {"Master/SFX", "Master/SFX"},
      {"Music", "Master/Music"}, {"Master", "Master"},
  };
  std::string assetsJson;
  // All cases use clip A. Even indices are shared and odd ones one-shots, so both ways of playing
  // go through the routing.
  for (size_t i = 0; i < std::size(cases); ++i)
    assetsJson +=
        (i ? ", " : "") + Data("D" + std::to_string(i), {"A"}, i % 2 == 0, false, cases[i].channel);
  Load(assetsJson);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].channel);
    DataAsset("D" + std::to_string(i))->Play();
    AudioSource* source = system->RegisteredSource(ClipAsset("A"));
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->output(), nullptr);
    EXPECT_EQ(source->output()->path(), cases[i].group);
    // Without this the next case would meet the entry of A and not make a new source: a one-shot
    // would be dropped, and a shared play would restart the source routed for the case before.
    system->StopAll();
  }
  EXPECT_TRUE(Logged(Severity::Warning).empty());
}

TEST_F(AudioPlay, AChannelThatNamesNoGroupWarnsOnceAndKeepsTheTemplatesOutput) {
  // Two clips, so that each AudioData gets a source of its own and the missing group is met twice,
  // yet warned about once.
  Load(Data("D", {"A"}, false, false, "Voices") + ", " + Data("E", {"B"}, false, false, "Voices"));
  DataAsset("D")->Play();
  DataAsset("E")->Play();
  ASSERT_EQ(Sources().size(), 2u);
  for (AudioSource* s : Sources()) EXPECT_EQ(s->output()->path(), "Master/Music");
  EXPECT_EQ(Logged(Severity::Warning),
            (std::vector<std::string>{": AudioSystem Audio: the mixer Mixer has no group "
                                      "\"Voices\"; sources keep their template's output"}));
}

TEST_F(AudioPlay, InitializeMakesAFreshParentForTheSources) {
  Load(Data("D", {"A"}, true, true));
  engine::Transform* parent = system->audioSourcesParent();
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->entity().name(), "AudioSourcesParent");
  EXPECT_EQ(parent->parent(), nullptr) << "at the scene's top level";
  EXPECT_TRUE(system->IsInitialized());

  DataAsset("D")->Play();
  engine::Ref<AudioSource> old = Sources().at(0);
  system->Reset();
  system->Initialize();
  EXPECT_TRUE(system->IsInitialized());
  EXPECT_TRUE(system->audioSources.empty());
  EXPECT_NE(system->audioSourcesParent(), parent);
  Frames(1);
  EXPECT_FALSE(old) << "the old parent went with its sources";
  // The one root left is the new parent, since Load was given no scene entities.
  EXPECT_EQ(engine.scene().roots().size(), 1u);
  DataAsset("D")->Play();
  EXPECT_EQ(Sources().size(), 1u);
}

TEST_F(AudioPlay, APlayBeforeInitializeMakesTheParent) {
  std::string json = Content(Data("D", {"A"}, false));
  engine::ContentLoader loader(assets);
  // The steps of the fixture's Load without its call to Initialize, which this test has to leave
  // out. The system pointer is still set by hand, because Sources() reads it.
  loader.Load({{"audio.json", json}});
  assets.EnableAll();
  system = assets.Find<AudioSystem>("Audio");
  DataAsset("D")->Play();
  ASSERT_NE(system->audioSourcesParent(), nullptr);
  EXPECT_EQ(Sources().size(), 1u);
}

TEST_F(AudioPlay, ASourceDestroyedByOthersCountsAsNone) {
  for (bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "shared" : "one-shot");
    std::string name = shared ? "S" : "O";
    Load(Data(name, {"A"}, shared, true));
    DataAsset(name)->Play();
    // Destroys the parent and the source under it at once, behind the system's back: nothing was
    // stopped. The sound loops, so its entry would not have run out by itself, and if it still
    // counted, the one-shot round would drop the second play.
    engine.scene().DestroyImmediate(&system->audioSourcesParent()->entity());
    DataAsset(name)->Play();
    ASSERT_EQ(Sources().size(), 1u) << "played again, under a new parent";
    EXPECT_TRUE(Sources()[0]->isPlaying());
    system->StopAll();
    Frames(1);
  }
}

TEST_F(AudioPlay, AOneShotUnregistersOnlyItsOwnSource) {
  Load(Data("D", {"A"}, false));
  AudioData* d = DataAsset("D");
  // The first routine waits from frame 0 to 30, the second from frame 10 to 40. At frame 30 the
  // clip's entry belongs to the second source, so the routine that ends there must leave it alone;
  // at 40 the entry goes.
  d->Play();
  Frames(10);
  d->Stop();  // the first source goes; its routine still waits
  d->Play();  // a second source takes the clip's entry at 10 frames
  AudioSource* second = system->RegisteredSource(ClipAsset("A"));
  ASSERT_NE(second, nullptr);
  Frames(kHalfSecond - 10);  // the first routine's wait ends
  EXPECT_EQ(system->RegisteredSource(ClipAsset("A")), second);
  d->Play();
  EXPECT_EQ(trace.back(), "sound A dropped");
  Frames(10);  // the second one's ends
  EXPECT_EQ(system->RegisteredSource(ClipAsset("A")), nullptr);
}

TEST_F(AudioPlay, SetsWithoutClipsAndMissingSetsWarnOnceAndPlayNothing) {
  Load(R"({"type": "AudioData", "name": "NoClips", "audioSystem": "Audio",
           "sounds": [{"clips": []}]},
          {"type": "AudioData", "name": "NoSets", "audioSystem": "Audio"},
          {"type": "AudioData", "name": "NoSystem", "sounds": [{"clips": )" +
       Clips({"A"}) + "}]}");
  // Six plays for three warnings: the second round must add none. The expected order is that of
  // the names in the first round.
  for (int i = 0; i < 2; ++i)
    for (const char* name : {"NoClips", "NoSets", "NoSystem"}) DataAsset(name)->Play();
  DataAsset("NoSets")->Stop();
  EXPECT_TRUE(Sources().empty());
  EXPECT_EQ(Logged(Severity::Warning),
            (std::vector<std::string>{
                ": AudioData NoClips: the sound set \"default\" has no clips; nothing plays",
                ": AudioData NoSets has no sound set 0; nothing plays",
                ": AudioData NoSystem has no audioSystem; nothing plays"}));
}

TEST_F(AudioPlay, TheTraceNamesClipSourceVolumeAndPitch) {
  // Both ranges have equal ends, so the drawn values are fixed and the trace can be compared word
  // for word.
  Load(R"({"type": "AudioData", "name": "D", "audioSystem": "Audio", "sounds": [{"clips": [
           {"clip": "A", "volumeRange": {"x": 0.5, "y": 0.5}, "pitchRange": {"x": 1.25, "y": 1.25}}]}]})");
  DataAsset("D")->Play();
  DataAsset("D")->Play();
  EXPECT_EQ(trace, (std::vector<std::string>{"sound A on Source volume 0.5 pitch 1.25",
                                             "sound A dropped"}));
}

TEST(AudioExtensions, EachSetterReturnsTheSameSourceForChaining) {
  // This test does not use the fixture, so it registers the types itself before adding the
  // component.
  RegisterAudioFrameworkTypes(engine::TypeRegistry::Global());
  engine::Engine engine;
  AudioSource* source = engine.scene().CreateEntity("S")->AddComponent<AudioSource>();
  AudioSource& chained =
      Extensions::SetLoop(Extensions::SetPitch(Extensions::SetVolume(*source, 0.25f), 1.5f), true);
  // Comparing addresses shows that the setters pass on the source itself and not a copy. They run
  // from the inside out: volume, pitch, loop.
  EXPECT_EQ(&chained, source);
  EXPECT_EQ(source->volume(), 0.25f);
  EXPECT_EQ(source->pitch(), 1.5f);
  EXPECT_TRUE(source->loop());
}

}  // namespace
}  // namespace MIRN::Systems::Audio::testing

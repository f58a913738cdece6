// Authored audio: the checks content gets at load, and EventSound.
#include <gtest/gtest.h>

#include "framework/audio/event_sound.h"
#include "framework/core/events.h"
#include "tests/framework/audio/audio_fixture.h"

namespace MIRN::Systems::Audio::testing {
namespace {

using Core::Events::SimpleEvent;

// What Validate reports for the standard content plus `extra`, as
// "error|warning where: message".
std::vector<std::string> Check(
    const std::string& extra,
    const std::string& systemFields = R"("audioSourcePrefab": "Source", "audioMixer": "Mixer")",
    const std::string& scene = "") {
  // The registry is global and each call of this helper registers again, as the fixture's
  // constructor does, so registration has to bear being repeated in one process.
  RegisterAudioFrameworkTypes(engine::TypeRegistry::Global());
  engine::AssetDatabase db;
  engine::ContentLoader loader(db);
  std::string clip = R"({"type": "AudioClip", "name": "A", "file": "sounds/a.wav"})";
  // Content puts its own comma before the assets it is given, so only the join between the clip
  // and `extra` is made here. An empty `extra` leaves the clip alone, without a trailing comma
  // that would spoil the JSON.
  loader.Load({{"check.json", AudioFixture::Content(clip + (extra.empty() ? "" : ", " + extra),
                                                    scene, systemFields)}});
  engine::ContentReport report;
  loader.Validate(report);
  std::vector<std::string> out;
  // Entries keep the report's order, so the tests that compare this list check the order of the
  // problems as well as their text.
  for (auto& e : report.entries())
    out.push_back(std::string(e.error ? "error " : "warning ") + e.where + ": " + e.message);
  return out;
}

// Each row is compared with the whole report, so an additional problem fails the test just as a
// lost one does. The first row, with no expected entries, guards against complaints about sound
// content.
TEST(AudioContent, ProblemsAreReportedAtLoad) {
  // These are bare fields that go inside a clip object. A row that uses them must close the clip,
  // its list, the set, the sets and the asset itself.
  const std::string good =
      R"("volumeRange": {"x": 0.8, "y": 1}, "pitchRange": {"x": 0.9, "y": 1.1})";
  struct Case {
    const char* what;
    std::string extra;
    std::vector<std::string> expected;
    // As the last member with a default, this can be left out of a row. Two rows replace it: one
    // takes away the mixer, the other the source template.
    std::string systemFields = R"("audioSourcePrefab": "Source", "audioMixer": "Mixer")";
  } cases[] = {
      {"good content",
       R"({"type": "AudioData", "name": "D", "audioSystem": "Audio", "mixerChannel": "Master/SFX",
           "sounds": [{"clips": [{"clip": "A", )" +
           good + "}]}]}",
       {}},
      {"no system and no sets",
       R"({"type": "AudioData", "name": "D"})",
       {"error D: audioSystem is required", "error D: sounds needs at least one sound set"}},
      {"a set without clips and an empty clip",
       R"({"type": "AudioData", "name": "D", "audioSystem": "Audio",
           "sounds": [{"clips": []}, {"langKey": "en", "clips": [{)" +
           good + "}]}]}",
       {"error D/sounds/0: a sound set needs at least one clip",
        "error D/sounds/1/clips/0: names no clip"}},
      {"a channel the mixer lacks",
       R"({"type": "AudioData", "name": "D", "audioSystem": "Audio", "mixerChannel": "Voices",
           "sounds": [{"clips": [{"clip": "A", )" +
           good + "}]}]}",
       {"error D: the mixerChannel \"Voices\" names no group of Mixer, the mixer of Audio"}},
      {"a channel but no mixer",
       R"({"type": "AudioData", "name": "D", "audioSystem": "Audio", "mixerChannel": "SFX",
           "sounds": [{"clips": [{"clip": "A", )" +
           good + "}]}]}",
       {"warning D: the mixerChannel \"SFX\" is set but Audio has no audioMixer; sources keep "
        "their template's output"},
       R"("audioSourcePrefab": "Source")"},
      {"a key twice, ranges left out or too wide",
       R"({"type": "AudioData", "name": "D", "audioSystem": "Audio", "sounds": [
           {"clips": [{"clip": "A"}]},
           {"clips": [{"clip": "A", "volumeRange": {"x": 0.5, "y": 2}, "pitchRange": {"x": 1, "y": 20}}]}]})",
       {"warning D/sounds/0/clips/0: the volumeRange 0..0 is silent (volumes are drawn from it)",
        "warning D/sounds/0/clips/0: the pitchRange 0..0 reaches outside 0.01..10; pitches are "
        "clamped",
        "warning D/sounds/1: the lang key \"default\" is also the key of set 0, which is always "
        "found first",
        "warning D/sounds/1/clips/0: the volumeRange 0.5..2 reaches outside 0..1; volumes are "
        "clamped",
        "warning D/sounds/1/clips/0: the pitchRange 1..20 reaches outside 0.01..10; pitches are "
        "clamped"}},
      {"a system without a template",
       "",
       {"error Audio: audioSourcePrefab is required (an entity template with an AudioSource)"},
       R"("audioMixer": "Mixer")"},
  };
  // In the row with a key twice, neither set gives a langKey, so both count as "default". Ranges
  // left out read as 0..0, silent for volume and below the 0.01 limit for pitch, while 0.5..2 and
  // 1..20 pass the upper limits 1 and 10.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Check(c.extra, c.systemFields), c.expected);
  }
}

TEST(AudioContent, AnInactiveTemplateIsAnError) {
  RegisterAudioFrameworkTypes(engine::TypeRegistry::Global());
  engine::AssetDatabase db;
  engine::ContentLoader loader(db);
  // The standard content's template is active, so this test brings its own. Leaving out audioMixer
  // adds no entry, as no AudioData here names a channel.
  loader.Load({{"check.json", R"({"templates": [{"name": "Quiet", "active": false,
      "components": [{"type": "AudioSource"}]}],
      "assets": [{"type": "AudioSystem", "name": "Audio", "audioSourcePrefab": "Quiet"}]})"}});
  engine::ContentReport report;
  loader.Validate(report);
  // This must be an ASSERT, because the next check reads entry 0.
  ASSERT_EQ(report.entries().size(), 1u);
  EXPECT_EQ(report.entries()[0].message,
            "the audioSourcePrefab \"Quiet\" is inactive, so its copies could not play");
}

TEST(AudioContent, AnEventSoundNeedsItsSoundAndItsEvent) {
  // The scene is only validated, not instantiated, and both missing references are reported in one
  // pass rather than the first one hiding the second.
  EXPECT_EQ(Check("", R"("audioSourcePrefab": "Source")",
                  R"({"name": "Speaker", "components": [{"type": "EventSound"}]})"),
            (std::vector<std::string>{"error Speaker: EventSound needs its \"_audio\"",
                                      "error Speaker: EventSound needs its \"_event\""}));
}

class EventSoundTest : public AudioFixture {};

TEST_F(EventSoundTest, PlaysSetZeroOnItsEventWhileEnabled) {
  Clip("A", 0.5);
  Clip("B", 0.5);
  // The keyed set comes first and the one with the default key second, so a lookup of "default"
  // would start A where set 0 gives B. The shared source matters too: no frames pass between
  // rings, and a one-shot would drop the later ones.
  Load(R"({"type": "SimpleEvent", "name": "Ring"},
          {"type": "AudioData", "name": "D", "audioSystem": "Audio",
           "useDifferentAudioSource": true, "sounds": [{"langKey": "en", "clips": )" +
           Clips({"B"}) + R"(}, {"clips": )" + Clips({"A"}) + "}]}",
       R"({"name": "Speaker", "components": [{"type": "EventSound", "_audio": "D",
           "_event": "Ring"}]})");
  auto* ring = assets.Find<SimpleEvent>("Ring");
  engine::Entity* speaker = engine.scene().FindEntity("Speaker");
  ring->Invoke();
  EXPECT_EQ(Started(), (std::vector<std::string>{"B"})) << "set 0, whatever its key";

  speaker->SetActive(false);
  // The count shows that the component really unsubscribes when its entity is deactivated, rather
  // than staying subscribed and ignoring the event.
  EXPECT_EQ(ring->subscriberCount(), 0u);
  ring->Invoke();
  EXPECT_EQ(Started().size(), 1u);

  speaker->SetActive(true);
  ring->Invoke();
  EXPECT_EQ(Started(), (std::vector<std::string>{"B", "B"}));
  // Enabling again must subscribe once; a leftover subscription would make the count 2.
  EXPECT_EQ(ring->subscriberCount(), 1u);
}

TEST_F(EventSoundTest, WithoutASoundItWarnsOnce) {
  // The fixture's Load makes no Validate call, so the missing "_audio" gets as far as the event
  // and has to be handled there.
  Load(R"({"type": "SimpleEvent", "name": "Ring"})",
       R"({"name": "Speaker", "components": [{"type": "EventSound", "_event": "Ring"}]})");
  auto* ring = assets.Find<SimpleEvent>("Ring");
  ring->Invoke();
  ring->Invoke();
  EXPECT_EQ(Logged(engine::Severity::Warning),
            (std::vector<std::string>{": EventSound on Speaker has no sound"}));
}

}  // namespace
}  // namespace MIRN::Systems::Audio::testing

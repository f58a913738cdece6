/*
 * Exercises a mixer's tree of groups through JSON content: lookup by path, volumes multiplied down
 * the tree, references from audio sources, replacement of the tree, writing it back and
 * validation. Cases that need the sample mixer call Load, which reads kMixer into the fixture's
 * database; the bad references go through ErrorOf, which fails in a database of its own. SetUp
 * registers the audio types in the global registry first, because both the content and the round
 * trip look them up there.
 */
#include "platform/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include "platform/assets/content_loader.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_types.h"
#include "platform/core/json_writer.h"

namespace engine {
namespace {

// Master 1 / SFX 0.5 / Hits 0.5, Master / Music 0.8, Master / UI / SFX 0.25,
// Master / MySFX.
const char* kMixer = R"({"assets": [{"type": "AudioMixer", "name": "Mixer", "master": {
    "name": "Master", "volume": 1, "children": [
      {"name": "SFX", "volume": 0.5, "children": [{"name": "Hits", "volume": 0.5}]},
      {"name": "Music", "volume": 0.8},
      {"name": "UI", "children": [{"name": "SFX", "volume": 0.25}]},
      {"name": "MySFX"}]}}]})";

// Keeps the order of the groups, so comparing the result checks tree order as well as membership.
std::vector<std::string> Paths(const std::vector<AudioMixerGroup*>& groups) {
  std::vector<std::string> out;
  for (auto* g : groups) out.push_back(g->path());
  return out;
}

class AudioMixerTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterAudioTypes(TypeRegistry::Global()); }
  // The mixer is dereferenced without a null check, so the content must hold an asset named
  // "Mixer". The reference points into db, not to a copy.
  AudioMixer& Load(const std::string& templates = "") {
    std::vector<ContentFile> files{{"mixer.json", kMixer}};
    if (!templates.empty()) files.push_back({"source.json", templates});
    loader.Load(files);
    return *db.Find<AudioMixer>("Mixer");
  }
  // Uses its own database so that a failed load leaves nothing behind in db. If the load succeeds,
  // "no error" is returned, which makes the caller's text search fail with a readable message.
  std::string ErrorOf(const std::string& templates) {
    AssetDatabase other;
    ContentLoader l(other);
    try {
      l.Load({{"mixer.json", kMixer}, {"source.json", templates}});
    } catch (const ContentError& e) {
      return e.what();
    }
    return "no error";
  }

  AssetDatabase db;
  // Declared after db because it is built from it; it is also destroyed before it.
  ContentLoader loader{db};
};

TEST_F(AudioMixerTest, FindsGroupsWhosePathEndsWithTheGivenNamesInTreeOrder) {
  AudioMixer& mixer = Load();
  using Paths_ = std::vector<std::string>;
  // The found paths run depth first, a parent before its children. The first of them is also what
  // FindGroup must return.
  struct Case {
    const char* path;
    Paths_ found;
  } cases[] = {
      {"Master/SFX/Hits", {"Master/SFX/Hits"}},
      {"SFX/Hits", {"Master/SFX/Hits"}},
      {"Hits", {"Master/SFX/Hits"}},
      {"SFX", {"Master/SFX", "Master/UI/SFX"}},  // "MySFX" is another name
      {"Master/SFX", {"Master/SFX"}},
      {"UI/SFX", {"Master/UI/SFX"}},
      {"Master", {"Master"}},
      {"ster/SFX", {}},  // part of a name does not match
      {"SFX/", {}},
      {"Master/Hits", {}},
      {"Nope", {}},
      {"",
       {"Master", "Master/SFX", "Master/SFX/Hits", "Master/Music", "Master/UI", "Master/UI/SFX",
        "Master/MySFX"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Paths(mixer.FindMatchingGroups(c.path)), c.found);
    AudioMixerGroup* first = mixer.FindGroup(c.path);
    // A null group and an empty list both turn into "", so one comparison covers hits and misses.
    EXPECT_EQ(first ? first->path() : "", c.found.empty() ? "" : c.found.front());
  }
}

TEST_F(AudioMixerTest, EffectiveVolumeMultipliesDownThePath) {
  AudioMixer& mixer = Load();
  AudioMixerGroup& hits = *mixer.FindGroup("Hits");
  EXPECT_FLOAT_EQ(hits.effectiveVolume(), 0.25f);
  // UI gives no volume in the content, so 0.25 also shows that a missing volume counts as 1: 1 x 1
  // x 0.25.
  EXPECT_FLOAT_EQ(mixer.FindGroup("UI/SFX")->effectiveVolume(), 0.25f);
  EXPECT_FLOAT_EQ(mixer.FindGroup("Music")->effectiveVolume(), 0.8f);

  mixer.master().SetVolume(0.5f);
  mixer.FindGroup("SFX")->SetVolume(1.0f);
  EXPECT_FLOAT_EQ(hits.effectiveVolume(), 0.25f);  // 0.5 x 1 x 0.5
  EXPECT_FLOAT_EQ(mixer.FindGroup("Music")->effectiveVolume(), 0.4f);
  mixer.FindGroup("SFX")->SetVolume(3.0f);  // clamped
  // The 3 counts as 1, so the product stays 0.5 x 1 x 0.5. The reference taken before the changes
  // still reads the present volumes.
  EXPECT_FLOAT_EQ(hits.effectiveVolume(), 0.25f);
  mixer.master().SetVolume(-1.0f);
  // Clamped to 0. Without the clamp the product would be -1 x 1 x 0.5 = -0.5.
  EXPECT_EQ(hits.effectiveVolume(), 0.0f);
}

TEST_F(AudioMixerTest, ASourceNamesItsGroupByMixerAndPath) {
  Load(R"({"templates": [{"name": "Shot", "components": [
          {"type": "AudioSource", "output": {"mixer": "Mixer", "group": "SFX"}}]}]})");
  auto* tmpl = db.Find<EntityTemplate>("Shot");
  auto* source = tmpl->root()->GetComponent<AudioSource>();
  ASSERT_NE(source->output(), nullptr);
  // "SFX" matches two groups, Master/SFX and Master/UI/SFX; the source gets the first in tree
  // order.
  EXPECT_EQ(source->output()->path(), "Master/SFX");

  // Written back with the full path, and read back to the same group.
  std::string json;
  JsonWriter w(json);
  TypeRegistry::Global().Find<AudioSource>()->WriteFields(source, w);
  // The text is searched without spaces, so this also relies on the writer's compact form.
  EXPECT_NE(json.find(R"("output":{"mixer":"Mixer","group":"Master/SFX"})"), std::string::npos)
      << json;
  Scene live;
  Entity* copy = live.Instantiate(*tmpl->root());
  // Compares pointers, not paths: the copy must share the very group the template uses.
  EXPECT_EQ(copy->GetComponent<AudioSource>()->output(), source->output());
}

TEST_F(AudioMixerTest, AnOutputThatNamesNoGroupIsAContentErrorAtItsPlace) {
  auto source = [](const std::string& output) {
    return R"({"templates": [{"name": "Shot", "components": [{"type": "AudioSource", "output": )" +
           output + "}]}]}";
  };
  // The error's path stops at the part at fault: group when the mixer exists but the group does
  // not, mixer when no such asset exists, and output when the value has the wrong shape. An empty
  // group is refused here, although FindMatchingGroups returns the whole tree for an empty path.
  struct Case {
    const char* output;
    const char* error;
  } cases[] = {
      {R"({"mixer": "Mixer", "group": "Drums"})",
       "/templates/0/components/0/output/group (Shot): the mixer \"Mixer\" has no group matching "
       "\"Drums\""},
      {R"({"mixer": "Mixer", "group": ""})",
       "/templates/0/components/0/output/group (Shot): the mixer \"Mixer\" has no group matching "
       "\"\""},
      {R"({"mixer": "Mix", "group": "SFX"})",
       "/templates/0/components/0/output/mixer (Shot): no asset named \"Mix\""},
      {R"("SFX")", "/templates/0/components/0/output (Shot): expected a mixer group"},
      {R"({"group": "SFX"})", "/templates/0/components/0/output (Shot): expected a mixer group"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    std::string error = ErrorOf(source(c.output));
    EXPECT_NE(error.find("source.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST_F(AudioMixerTest, ReplacingTheTreeLetsGoOfTheOldGroups) {
  AudioMixer& mixer = Load();
  // A Ref can be tested after its target is gone, which a plain pointer cannot.
  Ref<AudioMixerGroup> sfx = mixer.FindGroup("SFX");
  AudioMixerGroupSettings root;
  root.name = "Master";
  root.children.push_back({"SFX", 0.9f, {}});
  mixer.SetMasterSettings(root);
  // The new tree has an SFX too, but the reference follows the object and not the name, so it
  // turns empty.
  EXPECT_FALSE(sfx);
  ASSERT_NE(mixer.FindGroup("SFX"), nullptr);
  EXPECT_FLOAT_EQ(mixer.FindGroup("SFX")->effectiveVolume(), 0.9f);
  EXPECT_EQ(mixer.FindGroup("Hits"), nullptr);
}

TEST_F(AudioMixerTest, TheTreeRoundTripsThroughItsDescription) {
  AudioMixer& mixer = Load();
  const TypeInfo& type = *TypeRegistry::Global().Find<AudioMixer>();
  std::string once, twice;
  JsonWriter w1(once);
  type.WriteFields(&mixer, w1);
  AudioMixer copy;
  ReadContext ctx;
  // Read into a mixer outside the database, so the written text is its only source.
  type.ReadFields(&copy, Json::parse(once), ctx);
  JsonWriter w2(twice);
  type.WriteFields(&copy, w2);
  EXPECT_EQ(once, twice);
  // Equal texts would not reveal a field that the writer leaves out both times, so the groups are
  // compared as well. The size is asserted first because the loop indexes both lists.
  ASSERT_EQ(copy.groups().size(), mixer.groups().size());
  for (size_t i = 0; i < copy.groups().size(); ++i) {
    EXPECT_EQ(copy.groups()[i]->path(), mixer.groups()[i]->path());
    EXPECT_EQ(copy.groups()[i]->effectiveVolume(), mixer.groups()[i]->effectiveVolume());
  }
}

TEST_F(AudioMixerTest, ValidationNamesBadGroups) {
  // Bad names and duplicates do not stop the load; they show up only in Validate.
  loader.Load({{"mixer.json", R"({"assets": [{"type": "AudioMixer", "name": "Mixer", "master": {
      "name": "Master", "children": [{"name": ""}, {"name": "A/B"}, {"name": "Loud", "volume": 2},
                                     {"name": "Twin"}, {"name": "Twin"}]}}]})"}});
  ContentReport report;
  loader.Validate(report);
  std::vector<std::string> lines;
  for (auto& e : report.entries())
    lines.push_back(std::string(e.error ? "error " : "warning ") + e.where + ": " + e.message);
  // The order is part of the check: the children's own faults come first, then the duplicate names
  // under their parent, reported once for the pair. A volume out of range is only a warning.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "error AudioMixer \"Mixer\": a group under \"Master\" has no name",
                       "error AudioMixer \"Mixer\": the group name \"A/B\" holds a '/'",
                       "warning AudioMixer \"Mixer\": the group \"Master/Loud\" has the volume "
                       "2; volumes are 0 to 1",
                       "error AudioMixer \"Mixer\": the group \"Master\" has two children named "
                       "\"Twin\"",
                   }));
}

}  // namespace
}  // namespace engine

/*
 * Turns a tree of authored settings into a flat list of linked groups, finds groups in it by
 * trailing path, and reads and writes references to them. SetMasterSettings replaces the whole
 * list: old groups are marked destroyed and freed, the settings are stored, and Build creates the
 * new groups. The stored settings keep the authored volumes, while each group holds its own
 * clamped copy that SetVolume changes, so Validate reports what was authored and not what is
 * heard.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <charconv>

namespace engine {
namespace {

// 1.5 gives 1 and -0.2 gives 0; a NaN fails the comparison and so takes the 0 branch.
float ClampVolume(float volume) {
  return volume > 0.0f ? std::min(volume, 1.0f) : 0.0f;  // NaN is silence
}

std::string Number(float v) {
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

// Whether `path` ends with `tail` on whole names.
bool EndsWithNames(std::string_view path, std::string_view tail) {
  // The size test comes first because the subtraction would wrap around for a tail longer than the
  // path.
  if (tail.size() > path.size() || path.substr(path.size() - tail.size()) != tail) return false;
  // "Hits" in "SFX/Hits" looks at index 8 - 4 - 1 = 3, the '/'. Equal sizes are accepted first, as
  // there is no character before the tail then.
  return tail.size() == path.size() || path[path.size() - tail.size() - 1] == '/';
}

void ValidateGroup(const AudioMixerGroupSettings& group, const std::string& where,
                   const std::string& parentPath, ContentReport& report) {
  std::string path = parentPath.empty() ? group.name : parentPath + "/" + group.name;
  if (group.name.empty())
    report.Error(where, "a group under \"" + parentPath + "\" has no name");
  else if (group.name.find('/') != std::string::npos)
    report.Error(where, "the group name \"" + group.name + "\" holds a '/'");
  // Written as a negated range so that NaN, which fails both comparisons, is reported too.
  if (!(group.volume >= 0.0f && group.volume <= 1.0f))
    report.Warning(where, "the group \"" + path + "\" has the volume " + Number(group.volume) +
                              "; volumes are 0 to 1");
  for (size_t i = 0; i < group.children.size(); ++i) {
    // Each child is compared with its earlier siblings only, so a pair is reported once; three
    // children of one name give 1 + 2 = 3 errors.
    for (size_t j = 0; j < i; ++j)
      if (group.children[j].name == group.children[i].name)
        report.Error(where, "the group \"" + path + "\" has two children named \"" +
                                group.children[i].name + "\"");
    ValidateGroup(group.children[i], where, path, report);
  }
}

}  // namespace

void AudioMixerGroupSettings::Describe(TypeBuilder<AudioMixerGroupSettings>& t) {
  t.Field("name", &AudioMixerGroupSettings::name,
          "The group's name, one step of its path (\"Master/SFX\")");
  t.Field("volume", &AudioMixerGroupSettings::volume,
          "Volume factor of the group, applied to its sources and sub-groups");
  t.Field("children", &AudioMixerGroupSettings::children, "Sub-groups, named below this one");
}

void AudioMixerGroup::SetVolume(float volume) {
  volume_ = ClampVolume(volume);
}

float AudioMixerGroup::effectiveVolume() const {
  float v = volume_;
  for (const AudioMixerGroup* g = parent_; g; g = g->parent_) v *= g->volume_;
  return v;
}

void AudioMixer::Describe(TypeBuilder<AudioMixer>& t) {
  t.Property("master", &AudioMixer::masterSettings, &AudioMixer::SetMasterSettings,
             "The root group and its sub-groups");
}

// Gives a new mixer its root at once, since master() takes the front of the list without checking
// for an empty one.
AudioMixer::AudioMixer() {
  AudioMixerGroupSettings master;
  master.name = "Master";
  SetMasterSettings(std::move(master));
}

AudioMixer::~AudioMixer() {
  DestroyGroups();
}

// Groups are marked while they still exist, before clear() frees them.
void AudioMixer::DestroyGroups() {
  for (auto& g : groups_) ObjectLiveness::MarkDestroyed(*g);
  groups_.clear();
}

void AudioMixer::SetMasterSettings(AudioMixerGroupSettings settings) {
  DestroyGroups();
  settings_ = std::move(settings);
  Build(settings_, nullptr);
}

// Adds a group before recursing into its children, which gives groups() its parents-first order.
// The reference stays good while the recursion grows the list, because the list moves only the
// pointers and not the groups.
void AudioMixer::Build(const AudioMixerGroupSettings& settings, AudioMixerGroup* parent) {
  auto& group = *groups_.emplace_back(std::make_unique<AudioMixerGroup>());
  group.SetName(settings.name);
  group.mixer_ = this;
  group.parent_ = parent;
  // Must be set before the children are built, as they extend it.
  group.path_ = parent ? parent->path_ + "/" + settings.name : settings.name;
  group.volume_ = ClampVolume(settings.volume);
  if (parent) parent->children_.push_back(&group);
  for (auto& child : settings.children) Build(child, &group);
}

std::vector<AudioMixerGroup*> AudioMixer::FindMatchingGroups(std::string_view path) const {
  std::vector<AudioMixerGroup*> found;
  // The empty path needs its own test: EndsWithNames would accept an empty tail only for a path
  // that is empty or ends in '/'.
  for (auto& g : groups_)
    if (path.empty() || EndsWithNames(g->path(), path)) found.push_back(g.get());
  return found;
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view path) const {
  for (auto& g : groups_)
    if (path.empty() || EndsWithNames(g->path(), path)) return g.get();
  return nullptr;
}

void AudioMixer::Validate(ContentReport& report) const {
  ValidateGroup(settings_, "AudioMixer \"" + name() + "\"", "", report);
}

void FieldTraits<Ref<AudioMixerGroup>>::Read(Ref<AudioMixerGroup>& v, const Json& j,
                                             ReadContext& ctx) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  // The size test rejects objects with keys besides the two.
  if (!j.is_object() || !j.contains("mixer") || !j.contains("group") || j.size() != 2)
    detail::Expected(j, ctx, Describe());
  const TypeInfo* mixerType = TypeRegistry::Global().Find<AudioMixer>();
  if (!mixerType) throw std::logic_error("AudioMixer is not registered");
  AudioMixer* mixer = nullptr;
  {
    ReadContext::Segment s(ctx, "mixer");
    // The cast gives null both for an unresolved reference and for an object of another type.
    mixer = dynamic_cast<AudioMixer*>(ctx.ResolveReference(j["mixer"], *mixerType));
    if (!mixer) ctx.Fail("expected the name of an AudioMixer");
  }
  ReadContext::Segment s(ctx, "group");
  if (!j["group"].is_string()) detail::Expected(j["group"], ctx, "a group path (a text)");
  std::string path = j["group"].get<std::string>();
  // A full path (as Write gives it) names exactly that group, even where a
  // deeper group's path ends the same way.
  AudioMixerGroup* group = nullptr;
  // With a root "A" holding "A" (with a child "B") and then "B", the list runs A, A/A, A/A/B, A/B.
  // FindGroup("A/B") would stop at A/A/B; this pass picks A/B.
  for (auto& g : mixer->groups())
    if (!group && g->path() == path) group = g.get();
  // An empty path is kept out, since FindGroup would answer it with the root; it fails below
  // instead.
  if (!group && !path.empty()) group = mixer->FindGroup(path);
  if (!group)
    ctx.Fail("the mixer \"" + mixer->name() + "\" has no group matching \"" + path + "\"");
  v = group;
}

void FieldTraits<Ref<AudioMixerGroup>>::Write(const Ref<AudioMixerGroup>& v, JsonWriter& w) {
  AudioMixerGroup* group = v.get();
  if (!group) {
    w.Null();
    return;
  }
  w.BeginObject();
  w.Key("mixer");
  w.String(group->mixer().name());
  w.Key("group");
  w.String(group->path());
  w.EndObject();
}

}  // namespace engine

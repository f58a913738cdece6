// AudioMixer: an asset holding a tree of named groups (Master, SFX, Music,
// ...) that audio sources send their sound to. Each group has a volume; a
// group's effective volume is its own times its parent's, down from the root,
// and a source plays at its own volume times its group's effective volume.
// Groups are found by path: "Master/SFX/Hits" or any trailing part of it
// ("SFX/Hits", "Hits"). Authored as
//   {"type": "AudioMixer", "name": "Mixer", "master": {"name": "Master",
//    "volume": 1, "children": [{"name": "SFX", "volume": 0.8}]}}
// A source names its group as {"mixer": "Mixer", "group": "SFX"}, the first
// group matching the path. Groups are Objects owned by their mixer: they stay
// at one address while the mixer's tree is unchanged, and a Ref to one tests
// false once the tree is replaced or the mixer is gone. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/asset_object.h"
#include "platform/core/reflection.h"

namespace engine {

class AudioMixer;

// One authored group: its name, its volume and its child groups.
struct AudioMixerGroupSettings {
  static void Describe(TypeBuilder<AudioMixerGroupSettings>& t);

  std::string name;
  float volume = 1.0f;
  std::vector<AudioMixerGroupSettings> children;
};

class AudioMixerGroup : public Object {
 public:
  AudioMixer& mixer() const { return *mixer_; }
  // Null for the root.
  AudioMixerGroup* parent() const { return parent_; }
  const std::vector<AudioMixerGroup*>& children() const { return children_; }
  // Names from the root down, joined with '/': "Master/SFX/Hits".
  const std::string& path() const { return path_; }

  float volume() const { return volume_; }
  // Linear gain, clamped to 0..1; sources playing through the group hear the
  // change at the audio device's next update.
  void SetVolume(float volume);
  // This group's volume times every ancestor's.
  float effectiveVolume() const;

 private:
  friend class AudioMixer;
  AudioMixer* mixer_ = nullptr;
  AudioMixerGroup* parent_ = nullptr;
  std::vector<AudioMixerGroup*> children_;
  std::string path_;
  float volume_ = 1.0f;
};

class AudioMixer : public AssetObject {
 public:
  static void Describe(TypeBuilder<AudioMixer>& t);

  AudioMixer();
  ~AudioMixer() override;

  // The authored tree. Setting it replaces every group (Refs to the old ones
  // test false from then on).
  const AudioMixerGroupSettings& masterSettings() const { return settings_; }
  void SetMasterSettings(AudioMixerGroupSettings settings);

  AudioMixerGroup& master() const { return *groups_.front(); }
  // Every group, parents before their children, siblings in authored order.
  const std::vector<std::unique_ptr<AudioMixerGroup>>& groups() const { return groups_; }

  // The groups whose path ends with `path` on whole names ("SFX" matches
  // "Master/SFX" but not "Master/MySFX"), in the order of groups(). An empty
  // path matches every group.
  std::vector<AudioMixerGroup*> FindMatchingGroups(std::string_view path) const;
  // The first of those, or null.
  AudioMixerGroup* FindGroup(std::string_view path) const;

  // Groups' names must not be empty or hold '/'; siblings' names differ.
  void Validate(ContentReport& report) const override;

 private:
  void Build(const AudioMixerGroupSettings& settings, AudioMixerGroup* parent);
  void DestroyGroups();

  AudioMixerGroupSettings settings_;
  std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
};

// A source's output group is authored as {"mixer": name, "group": path} and
// written back with the group's full path; null for none.
template <>
struct FieldTraits<Ref<AudioMixerGroup>> {
  static std::string Describe() {
    return "a mixer group ({\"mixer\": mixer name, \"group\": group path}) or null";
  }
  static Json Schema() {
    Json group = {{"type", "object"},
                  {"properties",
                   {{"mixer", FieldTraits<Ref<AudioMixer>>::Schema()},
                    {"group", schema::Value("string", "group path")}}},
                  {"required", {"mixer", "group"}},
                  {"additionalProperties", false}};
    return {{"title", "mixer group or null"}, {"anyOf", Json::array({group, {{"type", "null"}}})}};
  }
  static void Read(Ref<AudioMixerGroup>& v, const Json& j, ReadContext& ctx);
  static void Write(const Ref<AudioMixerGroup>& v, JsonWriter& w);
  static void Copy(Ref<AudioMixerGroup>& dst, const Ref<AudioMixerGroup>& src, CopyContext&) {
    dst = src;
  }
};

}  // namespace engine

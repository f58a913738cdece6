/*
 * Registers the audio types for reflection, each with its base, its name in content and a short
 * description.
 */
#include "platform/audio/audio_types.h"

#include "platform/assets/content_loader.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/scene_types.h"

namespace engine {
void RegisterAudioTypes(TypeRegistry& registry) {
  RegisterSceneTypes(registry);
  RegisterAssetTypes(registry);
  registry.Register<AudioClip, AssetObject>("AudioClip").Doc("A sound file that sources play");
  // The name "AudioMixerGroup" stands for the authored settings record here; the class
  // AudioMixerGroup, which Build creates from it, is not registered.
  registry.Register<AudioMixerGroupSettings>("AudioMixerGroup", TypeKind::Record)
      .Doc("A mixer group: a name, a volume and sub-groups");
  registry.Register<AudioMixer, AssetObject>("AudioMixer")
      .Doc("The tree of mixer groups that sounds play through (\"Master/SFX\")");
  registry.Register<AudioSource, Component>("AudioSource")
      .Doc("Plays an audio clip from its entity");
}
}  // namespace engine

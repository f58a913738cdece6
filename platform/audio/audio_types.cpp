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
  registry.Register<AudioClip, AssetObject>("AudioClip");
  registry.Register<AudioMixerGroupSettings>("AudioMixerGroup", TypeKind::Record);
  registry.Register<AudioMixer, AssetObject>("AudioMixer");
  registry.Register<AudioSource, Component>("AudioSource");
}
}  // namespace engine

/*
 * Puts the audio framework's types into the reflection registry with their names, bases and doc
 * texts. AudioSystem names Core::MirnSystem as its base, so the core registration runs before it.
 */
#include "framework/audio/audio_framework_types.h"

#include "framework/audio/audio_data.h"
#include "framework/audio/audio_group_switch.h"
#include "framework/audio/audio_system.h"
#include "framework/audio/event_sound.h"
#include "framework/core/core_types.h"
#include "platform/audio/audio_types.h"
#include "platform/core/reflection.h"

namespace MIRN::Systems::Audio {

void RegisterAudioFrameworkTypes(engine::TypeRegistry& r) {
  engine::RegisterAudioTypes(r);
  Core::RegisterCoreTypes(r);
  // ClipData and Sounds are records without a base: they are values nested inside an AudioData,
  // whose sound sets hold the clips, and not assets of their own. The types further down each name
  // an engine or core base.
  r.Register<ClipData>("ClipData", engine::TypeKind::Record)
      .Doc("A clip with its volume and pitch ranges");
  r.Register<Sounds>("Sounds", engine::TypeKind::Record)
      .Doc("A set of clips picked by a language key");
  r.Register<AudioSystem, Core::MirnSystem>("AudioSystem")
      .MenuPath("MIRN/Systems/Audio/AudioSystem")
      .Doc("Plays AudioData through copies of an audio source");
  r.Register<AudioData, engine::AssetObject>("AudioData")
      .MenuPath("MIRN/Systems/Audio/AudioData")
      .Doc("A sound: sets of clips played through the audio system");
  r.Register<EventSound, engine::Component>("EventSound")
      .Doc("Plays a sound each time an event is raised");
  r.Register<AudioGroupSwitch, engine::AssetObject>("AudioGroupSwitch")
      .Doc("Switches a mixer group off and back to its authored volume with a bool variable");
}

}  // namespace MIRN::Systems::Audio

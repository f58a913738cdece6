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
  r.Register<ClipData>("ClipData", engine::TypeKind::Record);
  r.Register<Sounds>("Sounds", engine::TypeKind::Record);
  r.Register<AudioSystem, Core::MirnSystem>("AudioSystem")
      .MenuPath("MIRN/Systems/Audio/AudioSystem");
  r.Register<AudioData, engine::AssetObject>("AudioData").MenuPath("MIRN/Systems/Audio/AudioData");
  r.Register<EventSound, engine::Component>("EventSound");
  r.Register<AudioGroupSwitch, engine::AssetObject>("AudioGroupSwitch");
}

}  // namespace MIRN::Systems::Audio

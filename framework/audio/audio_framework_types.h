// Registers the audio framework's types (ClipData, Sounds, AudioSystem,
// AudioData, EventSound) with reflection, after the engine's audio types and
// the core types they build on. Idempotent.
#pragma once

#include "platform/core/reflection_fwd.h"

namespace MIRN::Systems::Audio {
void RegisterAudioFrameworkTypes(engine::TypeRegistry& registry);
}

// Registers the audio module's types (AudioClip, AudioMixer and its group
// record, AudioSource) with reflection, after the scene and asset roots they
// derive from.
#pragma once

#include "platform/core/reflection_fwd.h"

namespace engine {
void RegisterAudioTypes(TypeRegistry& registry);
}

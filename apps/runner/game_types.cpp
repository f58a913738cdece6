/*
 * Fills the global type registry with the content types of the audio platform, the framework
 * modules and the upgrades, one call for each module.
 */
#include "apps/runner/game_types.h"
#include "platform/core/reflection.h"

#include "framework/audio/audio_framework_types.h"
#include "framework/core/core_types.h"
#include "framework/references/references_types.h"
#include "framework/storage/storage_types.h"
#include "framework/ui/ui_types.h"
#include "framework/variables/variable_types.h"
#include "game/upgrades/upgrade_track.h"
#include "platform/audio/audio_types.h"

namespace runner {

void RegisterGameTypes() {
  // Every call below adds to this same registry, held by reference. A module that gains a
  // registration function of its own needs a call here too, or its types stay out of the registry.
  auto& registry = engine::TypeRegistry::Global();
  engine::RegisterAudioTypes(registry);
  MIRN::Systems::Core::RegisterCoreTypes(registry);
  MIRN::Systems::References::RegisterReferenceTypes(registry);
  MIRN::Systems::Core::ReactiveVariables::RegisterVariableTypes(registry);
  MIRN::Systems::Storage::RegisterStorageTypes(registry);
  MIRN::Systems::UI::RegisterUiFrameworkTypes(registry);
  MIRN::Systems::Audio::RegisterAudioFrameworkTypes(registry);
  mirn_project_base::mirn_game::Scripts::Upgrades::RegisterUpgradeTypes(registry);
}

}  // namespace runner

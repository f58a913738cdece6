/*
 * Fills the global type registry by passing it to each module's register function in turn. The
 * engine's types go first, then the framework's, then the game's, so the game modules come after
 * the layers they build on.
 */
#include "game/registration/game_types.h"
#include "platform/core/reflection.h"

#include "framework/audio/audio_framework_types.h"
#include "framework/core/core_types.h"
#include "framework/input/input_types.h"
#include "framework/pools/pool_types.h"
#include "framework/references/references_types.h"
#include "framework/storage/storage_types.h"
#include "framework/ui/ui_types.h"
#include "framework/variables/variable_types.h"
#include "game/combat/combat_types.h"
#include "game/damage/damage_types.h"
#include "game/levels/levels_types.h"
#include "game/movement/movement_types.h"
#include "game/obstacles/obstacle_types.h"
#include "game/upgrades/upgrade_track.h"
#include "game/visibility/visibility_types.h"
#include "platform/audio/audio_types.h"
#include "platform/physics/physics_types.h"

namespace runner {

// The caller passes no registry, because the function works on the global one. A new module's call
// belongs after those of the modules whose types its own types use.
void RegisterGameTypes() {
  auto& registry = engine::TypeRegistry::Global();
  engine::RegisterAudioTypes(registry);
  engine::RegisterPhysicsTypes(registry);
  MIRN::Systems::Input::RegisterInputTypes(registry);
  MIRN::Systems::Pools::RegisterPoolTypes(registry);
  MIRN::Systems::Core::RegisterCoreTypes(registry);
  MIRN::Systems::References::RegisterReferenceTypes(registry);
  MIRN::Systems::Core::ReactiveVariables::RegisterVariableTypes(registry);
  MIRN::Systems::Storage::RegisterStorageTypes(registry);
  MIRN::Systems::UI::RegisterUiFrameworkTypes(registry);
  MIRN::Systems::Audio::RegisterAudioFrameworkTypes(registry);
  // Has to follow the variable and UI framework calls: a track pays from an IntVariable and the
  // upgrade button derives from ButtonElement.
  mirn_project_base::mirn_game::Scripts::Upgrades::RegisterUpgradeTypes(registry);
  mirn_project_base::mirn_game::Scripts::Levels::RegisterLevelTypes(registry);
  mirn_project_base::mirn_game::Scripts::Movement::RegisterMovementTypes(registry);
  // Obstacles and pickups hold references to framework events, pools and variables, so this stays
  // below the framework calls.
  mirn_project_base::mirn_game::Scripts::Obstacles::RegisterObstacleTypes(registry);
  mirn_project_base::mirn_game::Scripts::Visibility::RegisterVisibilityTypes(registry);
  mirn_project_base::mirn_game::Scripts::Damage::RegisterDamageTypes(registry);
  mirn_project_base::mirn_game::Scripts::Combat::RegisterCombatTypes(registry);
}

}  // namespace runner

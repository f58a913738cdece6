#include "game/levels/levels_types.h"

#include "framework/input/input_types.h"
#include "framework/references/references_types.h"
#include "framework/ui/ui_types.h"
#include "framework/variables/variable_types.h"
#include "game/levels/level_reward.h"
#include "game/levels/level_spawner.h"
#include "game/levels/level_ui.h"
#include "game/levels/levels_handler.h"
#include "platform/core/reflection.h"

namespace mirn_project_base::mirn_game::Scripts::Levels {

void RegisterLevelTypes(engine::TypeRegistry& r) {
  MIRN::Systems::Core::ReactiveVariables::RegisterVariableTypes(r);
  MIRN::Systems::References::RegisterReferenceTypes(r);
  MIRN::Systems::UI::RegisterUiFrameworkTypes(r);
  MIRN::Systems::Input::RegisterInputTypes(r);
  using namespace MIRN::Systems::Handlers;
  r.Register<Level>("Level", engine::TypeKind::Record).Doc("A level of the list: its template");
  r.Register<LevelsHandler, engine::AssetObject>("LevelsHandler")
      .Doc("The levels in play order and which one is played");
  r.Register<LevelSpawner, MIRN::Systems::Core::MirnSystem>("LevelSpawner")
      .Doc("Keeps exactly one copy of the current level in the scene");
  r.Register<LevelReward, engine::Component>("LevelReward")
      .Doc("Pays the coins of a completed level, less for each limb lost");
  r.Register<UI_Handler, engine::Component>("UI_Handler")
      .Doc("Activates the gameplay, level-complete or level-failed state on their events");
  r.Register<UI_TapToPlay, engine::Component>("UI_TapToPlay")
      .Doc("Shows the tap-to-play prompt until the first press");
  r.Register<UI_ContinueButton, MIRN::Systems::UI::ButtonElement>("UI_ContinueButton")
      .Doc("Moves on to the next level and saves the progress");
  r.Register<UI_RestartButton, MIRN::Systems::UI::ButtonElement>("UI_RestartButton")
      .Doc("Plays the same level again");
  r.Register<UI_LevelNumber, MIRN::Systems::UI::TextElement>("UI_LevelNumber")
      .Doc("Shows the number of the level played");
}

}  // namespace mirn_project_base::mirn_game::Scripts::Levels

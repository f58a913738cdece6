#include "game/levels/levels_types.h"

#include "framework/input/input_types.h"
#include "framework/references/references_types.h"
#include "framework/ui/ui_types.h"
#include "framework/variables/variable_types.h"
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
  r.Register<Level>("Level", engine::TypeKind::Record);
  r.Register<LevelsHandler, engine::AssetObject>("LevelsHandler");
  r.Register<LevelSpawner, MIRN::Systems::Core::MirnSystem>("LevelSpawner");
  r.Register<UI_Handler, engine::Component>("UI_Handler");
  r.Register<UI_TapToPlay, engine::Component>("UI_TapToPlay");
  r.Register<UI_ContinueButton, MIRN::Systems::UI::ButtonElement>("UI_ContinueButton");
  r.Register<UI_RestartButton, MIRN::Systems::UI::ButtonElement>("UI_RestartButton");
  r.Register<UI_LevelNumber, MIRN::Systems::UI::TextElement>("UI_LevelNumber");
}

}  // namespace mirn_project_base::mirn_game::Scripts::Levels

#include "game/movement/movement_types.h"

#include "framework/input/input_types.h"
#include "game/movement/drag_move.h"
#include "game/movement/forward_move.h"
#include "game/movement/upgraded_move_speed.h"
#include "game/upgrades/upgrade_track.h"
#include "platform/core/reflection.h"
#include "platform/render/render_types.h"

namespace mirn_project_base::mirn_game::Scripts::Movement {

void RegisterMovementTypes(engine::TypeRegistry& r) {
  MIRN::Systems::Input::RegisterInputTypes(r);
  engine::RegisterRenderTypes(r);
  r.Register<ForwardMove, engine::Component>("ForwardMove");
  r.Register<ForwardMoveController, engine::Component>("ForwardMoveController");
  r.Register<DragMove, engine::Component>("DragMove");
  r.Register<DragMoveController, engine::Component>("DragMoveController");
  r.Register<LevelFailCheck, engine::Component>("LevelFailCheck");
  Upgrades::RegisterUpgradeTypes(r);
  r.Register<UpgradedMoveSpeed, engine::Component>("UpgradedMoveSpeed");
}

}  // namespace mirn_project_base::mirn_game::Scripts::Movement

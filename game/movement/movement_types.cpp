/*
 * Makes the movement components known to the type registry, together with the types they build on.
 * The input, audio, render and upgrade types come in through their own registration functions, so
 * a caller needs only the one call here. Each component is then added under a name with a line of
 * documentation.
 */
#include "game/movement/movement_types.h"

#include "framework/audio/audio_framework_types.h"
#include "framework/input/input_types.h"
#include "game/movement/drag_move.h"
#include "game/movement/footsteps.h"
#include "game/movement/forward_move.h"
#include "game/movement/upgraded_move_speed.h"
#include "game/upgrades/upgrade_track.h"
#include "platform/core/reflection.h"
#include "platform/render/render_types.h"

namespace mirn_project_base::mirn_game::Scripts::Movement {

void RegisterMovementTypes(engine::TypeRegistry& r) {
  // These groups cover what the fields of the components below refer to: the input hub, the
  // footsteps' sound and the engine's own render types.
  MIRN::Systems::Input::RegisterInputTypes(r);
  MIRN::Systems::Audio::RegisterAudioFrameworkTypes(r);
  engine::RegisterRenderTypes(r);
  r.Register<ForwardMove, engine::Component>("ForwardMove")
      .Doc("Moves its entity forward each frame while running");
  r.Register<ForwardMoveController, engine::Component>("ForwardMoveController")
      .Doc("Runs the forward move while the finger is down until the level ends");
  r.Register<Footsteps, engine::Component>("Footsteps")
      .Doc("Plays the footsteps while the runner runs, never while the game is paused");
  r.Register<DragMove, engine::Component>("DragMove").Doc("Steers an object sideways by dragging");
  r.Register<DragMoveController, engine::Component>("DragMoveController")
      .Doc("Stops the drag steering when the level ends");
  r.Register<LevelFailCheck, engine::Component>("LevelFailCheck")
      .Doc("Fails the level when the finger lifts before the finish");
  // Placed before UpgradedMoveSpeed, whose _speedUpgrade field refers to an upgrade track.
  Upgrades::RegisterUpgradeTypes(r);
  r.Register<UpgradedMoveSpeed, engine::Component>("UpgradedMoveSpeed")
      .Doc("Sets the forward speed from a speed upgrade when the level is made");
}

}  // namespace mirn_project_base::mirn_game::Scripts::Movement

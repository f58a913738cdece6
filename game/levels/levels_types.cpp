/*
 * Enters the types of the level play loop into a type registry, each under a name with a one-line
 * description, so that reflection can find them. Registration runs from top to bottom: first the
 * framework modules and render types that the level code builds on, then the level list and
 * spawner, the outcome and feedback components, and the UI elements. It keeps no state of its own;
 * whatever it adds lives in the registry passed in.
 */
#include "game/levels/levels_types.h"

#include "framework/input/input_types.h"
#include "framework/references/references_types.h"
#include "framework/ui/ui_types.h"
#include "framework/variables/variable_types.h"
#include "game/levels/level_outcome.h"
#include "game/levels/level_reward.h"
#include "game/levels/level_spawner.h"
#include "game/levels/level_ui.h"
#include "game/levels/levels_handler.h"
#include "game/levels/play_feedback.h"
#include "game/levels/result_feedback.h"
#include "game/levels/settings_ui.h"
#include "game/levels/variable_floor.h"
#include "platform/core/reflection.h"
#include "platform/render/render_types.h"

namespace mirn_project_base::mirn_game::Scripts::Levels {

void RegisterLevelTypes(engine::TypeRegistry& r) {
  // Variables, references, UI, input and rendering go in ahead of the level types, whose fields
  // and bases come from them: `UI_CoinFlight`, for one, has `IntVariable` and `TransformReference`
  // fields. Add new level types below these calls to keep that order.
  MIRN::Systems::Core::ReactiveVariables::RegisterVariableTypes(r);
  MIRN::Systems::References::RegisterReferenceTypes(r);
  MIRN::Systems::UI::RegisterUiFrameworkTypes(r);
  MIRN::Systems::Input::RegisterInputTypes(r);
  engine::RegisterRenderTypes(r);
  using namespace MIRN::Systems::Handlers;
  // A plain value without a base type, hence the record kind; the classes that have a base name it
  // as the second type argument instead.
  r.Register<Level>("Level", engine::TypeKind::Record).Doc("A level of the list: its template");
  r.Register<LevelsHandler, engine::AssetObject>("LevelsHandler")
      .Doc("The levels in play order and which one is played");
  r.Register<LevelSpawner, MIRN::Systems::Core::MirnSystem>("LevelSpawner")
      .Doc("Keeps exactly one copy of the current level in the scene");
  r.Register<LevelOutcome, engine::Component>("LevelOutcome")
      .Doc("Decides each level's result once: the first report stands");
  r.Register<IntVariableFloor, engine::Component>("IntVariableFloor")
      .Doc("Keeps an integer variable at or above a floor, warning of a write below it");
  r.Register<ResultFeedback, engine::Component>("ResultFeedback")
      .Doc("Flash and slow motion at a failure, confetti at a completed level");
  // The element type of `CameraShake::_kicks`, registered ahead of the component that holds the
  // list. It has no enable or update steps of its own and works through its camera shake.
  r.Register<ShakeKick>("ShakeKick", engine::TypeKind::Record)
      .Doc("An event that shakes the camera, how hard and how long");
  r.Register<CameraShake, engine::Component>("CameraShake")
      .Doc("Shakes its virtual camera briefly on events (a limb lost, a failure)");
  r.Register<UI_CoinFlight, engine::Component>("UI_CoinFlight")
      .Doc("Coins gained fly to the HUD's counter, which counts them as they arrive");
  r.Register<UI_DamageNumbers, engine::Component>("UI_DamageNumbers")
      .Doc("Floating damage numbers over the targets that are hit");
  r.Register<UI_SwitchLook, engine::Component>("UI_SwitchLook")
      .Doc("Colours a settings switch by its variable: on, or dim while off");
  r.Register<UI_LevelProgress, engine::Component>("UI_LevelProgress")
      .Doc("Fills a bar with how far the runner has come toward the finish");
  r.Register<QualitySetting, engine::Component>("QualitySetting")
      .Doc("Applies the high-quality switch to the scene's render quality");
  r.Register<LevelReward, engine::Component>("LevelReward")
      .Doc("Pays the coins of a completed level, less for each limb lost");
  r.Register<UI_Handler, engine::Component>("UI_Handler")
      .Doc("Activates the gameplay, level-complete or level-failed state on their events");
  r.Register<UI_TapToPlay, engine::Component>("UI_TapToPlay")
      .Doc("Shows the tap-to-play prompt until the first press");
  // The buttons and the level number build on framework UI elements, not directly on
  // `engine::Component`, so that nearer base is the one to name here.
  r.Register<UI_ContinueButton, MIRN::Systems::UI::ButtonElement>("UI_ContinueButton")
      .Doc("Moves on to the next level and saves the progress");
  r.Register<UI_RestartButton, MIRN::Systems::UI::ButtonElement>("UI_RestartButton")
      .Doc("Plays the same level again");
  r.Register<UI_LevelNumber, MIRN::Systems::UI::TextElement>("UI_LevelNumber")
      .Doc("Shows the number of the level played");
}

}  // namespace mirn_project_base::mirn_game::Scripts::Levels

/*
 * Moves an entity by a per-frame routine and lets input and level events decide when that routine
 * runs. The controller finds the ForwardMove beside it at creation and passes presses to its
 * StartMove, and releases and level results to its StopMove; the routine handle is the record of
 * whether it moves. The fail check listens for releases on its own and is destroyed on completion,
 * so that lifting the finger after the finish is no failure.
 */
#include "game/movement/forward_move.h"

#include "platform/core/reflection.h"
#include "platform/engine/engine.h"
#include "platform/scene/entity.h"

namespace mirn_project_base::mirn_game::Scripts::Movement {

using engine::Callback;

// ForwardMove ------------------------------------------------------------------

void ForwardMove::Describe(engine::TypeBuilder<ForwardMove>& t) {
  t.Field("_moveSpeed", &ForwardMove::_moveSpeed,
          "World units moved forward each frame while running");
  t.Method("StartMove", &ForwardMove::StartMove, "Starts moving");
  t.Method("StopMove", &ForwardMove::StopMove, "Stops moving");
}

void ForwardMove::StartMove() {
  engine::Scheduler& scheduler = scene().engine().scheduler();
  // Ends a run still in progress first: with two routines alive the entity would take two steps a
  // frame, and the handle would reach only the newer one.
  scheduler.Kill(_moveRoutine);
  _moveRoutine = scheduler.Run(MoveRoutine(), engine::Segment::Update, &entity());
}

void ForwardMove::StopMove() {
  // OnDestroyed comes through here too, so a scene without an engine is accepted; there is then no
  // scheduler to ask.
  if (engine::Engine* e = scene().engineIfAny()) e->scheduler().Kill(_moveRoutine);
}

bool ForwardMove::moving() const {
  engine::Engine* e = scene().engineIfAny();
  return e && e->scheduler().IsRunning(_moveRoutine);
}

engine::Routine ForwardMove::MoveRoutine() {
  // Has no end of its own: the loop lasts until the scheduler drops the routine.
  for (;;) {
    engine::Transform& t = transform();
    // The step is not scaled by frame time: a speed of 0.1 gives 6 units in 60 frames, however
    // long those take. Position and forward are read anew on each pass, so a sideways shift or a
    // turn made in between is kept.
    t.SetPosition(t.position() + t.forward() * _moveSpeed);
    co_await engine::NextFrame{};
  }
}

// ForwardMoveController --------------------------------------------------------

void ForwardMoveController::Describe(engine::TypeBuilder<ForwardMoveController>& t) {
  t.Field("_customInput", &ForwardMoveController::_customInput,
          "Input hub whose press starts and release stops the run");
  t.Field("_levelFailedEvent", &ForwardMoveController::_levelFailedEvent,
          "Level failed: the run stops", engine::ReferenceRole::Hears);
  t.Field("_levelCompleteEvent", &ForwardMoveController::_levelCompleteEvent,
          "Level complete: the run stops", engine::ReferenceRole::Hears);
}

void ForwardMoveController::OnCreated() {
  _forwardMove = GetComponent<ForwardMove>();
}

void ForwardMoveController::OnEnabled() {
  if (auto* hub = _customInput.get()) {
    subscriptions().Add(*hub, hub->onPointerDown,
                        Callback<>::Bind<&ForwardMoveController::StartMove>(this));
    subscriptions().Add(*hub, hub->onPointerUp,
                        Callback<>::Bind<&ForwardMoveController::StopMove>(this));
  }
  subscriptions().Subscribe(_levelFailedEvent.get(),
                            Callback<>::Bind<&ForwardMoveController::StopMove>(this));
  subscriptions().Subscribe(_levelCompleteEvent.get(),
                            Callback<>::Bind<&ForwardMoveController::StopMove>(this));
}

void ForwardMoveController::Validate(engine::ContentReport& report) const {
  std::string where = entity().path();
  // Asks the entity instead of _forwardMove, which is empty until OnCreated has run.
  if (!entity().GetComponent<ForwardMove>())
    report.Error(where, "ForwardMoveController needs a ForwardMove on its entity");
  if (!_customInput) report.Error(where, "ForwardMoveController needs its \"_customInput\"");
  if (!_levelFailedEvent)
    report.Error(where, "ForwardMoveController needs its \"_levelFailedEvent\"");
  if (!_levelCompleteEvent)
    report.Error(where, "ForwardMoveController needs its \"_levelCompleteEvent\"");
}

void ForwardMoveController::StartMove() {
  if (auto* move = _forwardMove.get()) move->StartMove();
}

void ForwardMoveController::StopMove() {
  if (auto* move = _forwardMove.get()) move->StopMove();
}

// LevelFailCheck ---------------------------------------------------------------

void LevelFailCheck::Describe(engine::TypeBuilder<LevelFailCheck>& t) {
  t.Field("_customInput", &LevelFailCheck::_customInput, "Input hub whose release is watched");
  t.Field("_levelFailEvent", &LevelFailCheck::_levelFailEvent,
          "Raised when the finger lifts before the finish", engine::ReferenceRole::Raises);
  t.Field("_levelCompleteEvent", &LevelFailCheck::_levelCompleteEvent,
          "Level complete: releases no longer fail", engine::ReferenceRole::Hears);
}

void LevelFailCheck::OnEnabled() {
  subscriptions().Subscribe(_levelCompleteEvent.get(),
                            Callback<>::Bind<&LevelFailCheck::OnLevelComplete>(this));
  if (auto* hub = _customInput.get())
    subscriptions().Add(*hub, hub->onPointerUp,
                        Callback<>::Bind<&LevelFailCheck::OnPointerUp>(this));
}

void LevelFailCheck::Validate(engine::ContentReport& report) const {
  std::string where = entity().path();
  if (!_customInput) report.Error(where, "LevelFailCheck needs its \"_customInput\"");
  if (!_levelFailEvent) report.Error(where, "LevelFailCheck needs its \"_levelFailEvent\"");
  if (!_levelCompleteEvent) report.Error(where, "LevelFailCheck needs its \"_levelCompleteEvent\"");
}

void LevelFailCheck::OnLevelComplete() {
  scene().Destroy(this);
}

// Does not look at how the level stands. What keeps it quiet after the finish is that
// OnLevelComplete has removed the component, so the completion event has to be raised before the
// finger lifts.
void LevelFailCheck::OnPointerUp() {
  if (auto* failed = _levelFailEvent.get()) failed->Invoke();
}

}  // namespace mirn_project_base::mirn_game::Scripts::Movement

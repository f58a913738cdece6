/*
 * Guards the moment a level ends. The complete and failed handlers both go through Decide, which
 * accepts a report only while result_ is InPlay, and the accepted one then does the work that
 * belongs to its result. Level started puts result_ back to InPlay, so without it no later level
 * could be decided. Writes to the counter are watched too, and the component's own write is told
 * apart from outside ones by writingCounter_.
 */
#include "game/levels/level_outcome.h"

#include <limits>

#include "game/obstacles/obstacles.h"
#include "platform/core/reflection.h"
#include "platform/core/trace.h"

namespace mirn_project_base::mirn_game::Scripts::Levels {

using engine::Callback;

void LevelOutcome::Describe(engine::TypeBuilder<LevelOutcome>& t) {
  t.Field("_levelStarted_Event", &LevelOutcome::_levelStarted_Event,
          "Level started: a new level has no result yet", engine::ReferenceRole::Hears);
  t.Field("_levelComplete_Event", &LevelOutcome::_levelComplete_Event,
          "Reports that the level was completed (the finish, once per body part)",
          engine::ReferenceRole::Hears);
  t.Field("_levelFailed_Event", &LevelOutcome::_levelFailed_Event,
          "Reports that the level was failed (a wall, once per body part)",
          engine::ReferenceRole::Hears);
  t.Field("_completed_Event", &LevelOutcome::_completed_Event,
          "Raised once when the level's first report is complete", engine::ReferenceRole::Raises);
  t.Field("_failed_Event", &LevelOutcome::_failed_Event,
          "Raised once when the level's first report is failed", engine::ReferenceRole::Raises);
  t.Field("_currentLevel", &LevelOutcome::_currentLevel,
          "Level counter, raised when a level is completed", engine::ReferenceRole::Writes);
  t.Field("_levelSpawner", &LevelOutcome::_levelSpawner,
          "Spawner of the level that a counter written during play names");
  t.Field("_save_Event", &LevelOutcome::_save_Event, "Raised to save a completed level",
          engine::ReferenceRole::Raises);
}

// The five events are required. The counter, the spawner and the save event may be left out,
// because the handlers test each of those for null and skip that step.
void LevelOutcome::Validate(engine::ContentReport& report) const {
  auto require = [&](bool present, const char* field) {
    if (!present)
      report.Error(entity().path(), std::string("LevelOutcome needs its \"") + field + "\"");
  };
  require(static_cast<bool>(_levelStarted_Event), "_levelStarted_Event");
  require(static_cast<bool>(_levelComplete_Event), "_levelComplete_Event");
  require(static_cast<bool>(_levelFailed_Event), "_levelFailed_Event");
  require(static_cast<bool>(_completed_Event), "_completed_Event");
  require(static_cast<bool>(_failed_Event), "_failed_Event");
}

// result_ is not reset here, so a component that is enabled again keeps the result it had until
// the next level started.
void LevelOutcome::OnEnabled() {
  subscriptions().Subscribe(_levelStarted_Event.get(),
                            Callback<>::Bind<&LevelOutcome::OnLevelStarted>(this));
  subscriptions().Subscribe(_levelComplete_Event.get(),
                            Callback<>::Bind<&LevelOutcome::OnCompleteReported>(this));
  subscriptions().Subscribe(_levelFailed_Event.get(),
                            Callback<>::Bind<&LevelOutcome::OnFailedReported>(this));
  if (auto* counter = _currentLevel.get())
    subscriptions().Add(*counter, counter->onValueChanged,
                        Callback<>::Bind<&LevelOutcome::OnCounterWritten>(this));
}

void LevelOutcome::OnLevelStarted() {
  result_ = Result::InPlay;
}

// The first caller in a level gets true and must carry out the result; later callers get false and
// must stop. Example: complete then failed gives true for the first, while the second finds
// Complete stored, traces "level result complete stands; failed ignored" and gets false.
bool LevelOutcome::Decide(Result result, const char* reported) {
  if (result_ != Result::InPlay) {
    if (engine::Trace::enabled())
      engine::Trace::Write(std::string("level result ") +
                           (result_ == Result::Complete ? "complete" : "failed") + " stands; " +
                           reported + " ignored");
    return false;
  }
  // Stored before the obstacles are disabled and before the callers raise anything, so a report
  // that arrives during those steps is already refused.
  result_ = result;
  // What the level's obstacles touch from now on (a limb rolling into a
  // wall, a blade behind the finish) changes nothing in the ended level.
  if (auto* spawner = _levelSpawner.get())
    if (engine::Entity* live = spawner->currentLevel())
      for (auto* obstacle : live->GetComponentsInChildren<Obstacles::BaseObstacle>())
        obstacle->SetEnabled(false);
  return true;
}

// The order matters: the counter is raised first, so the save and the listeners of the completed
// event both find the new number. With the counter at its largest value, or with no counter, the
// save and the completed event are still raised.
void LevelOutcome::OnCompleteReported() {
  if (!Decide(Result::Complete, "complete")) return;
  if (auto* counter = _currentLevel.get()) {
    // At its largest value the counter stays (the Continue button says so):
    // wrapping round would show level 1 and a negative counter.
    writingCounter_ = true;
    // Tested before the addition because overflow of a signed int is undefined in C++.
    if (counter->Value() < std::numeric_limits<int>::max()) counter->SetValue(counter->Value() + 1);
    writingCounter_ = false;
  }
  if (auto* save = _save_Event.get()) save->Invoke();
  if (auto* completed = _completed_Event.get()) completed->Invoke();
}

// The counter stays and no save is asked for, so the failed level remains the current one.
void LevelOutcome::OnFailedReported() {
  if (!Decide(Result::Failed, "failed")) return;
  if (auto* failed = _failed_Event.get()) failed->Invoke();
}

void LevelOutcome::OnCounterWritten() {
  // Once a result stands, a written counter does not replace the level under the result screen; it
  // takes effect at the next spawn, when the handler is asked again.
  if (writingCounter_ || result_ != Result::InPlay) return;
  auto* spawner = _levelSpawner.get();
  auto* handler = spawner ? spawner->_levelsHandler.get() : nullptr;
  // Before the first spawn (a save being read) the spawner picks it up itself.
  if (!handler || !spawner->currentLevel()) return;
  // List indexes are compared, not counter values. If the handler reads this counter and has 5
  // levels, a write from 2 to 7 still names index 2 and leaves the level running, while 2 to 3
  // spawns index 3.
  if (handler->CurrentLevelIndex() != spawner->spawnedIndex()) spawner->SpawnCurrentLevel();
}

}  // namespace mirn_project_base::mirn_game::Scripts::Levels

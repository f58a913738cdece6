/*
 * Swaps the live level for a fresh copy of the one the handler names. The old level is gone before
 * the handler is asked, and the new copy and its index are stored before level started is raised,
 * so listeners can query the spawner. When there is nothing to spawn, no level is live and the
 * event is not raised.
 */
#include "game/levels/level_spawner.h"

#include "framework/core/log.h"
#include "platform/core/reflection.h"
#include "platform/core/trace.h"
#include "platform/engine/engine.h"

namespace MIRN::Systems::Handlers {

void LevelSpawner::Describe(engine::TypeBuilder<LevelSpawner>& t) {
  t.MenuPath("MIRN/Handlers/LevelSpawner");
  t.Field("_levelsHandler", &LevelSpawner::_levelsHandler, "The level list");
  t.Field("_levelStarted_Event", &LevelSpawner::_levelStarted_Event, "Raised after each spawn",
          engine::ReferenceRole::Raises);
  t.Field("_currentLevelTransform", &LevelSpawner::_currentLevelTransform,
          "Reference given the live level's root");
  t.Method("SpawnCurrentLevel", &LevelSpawner::SpawnCurrentLevel,
           "Replaces the live level with a fresh copy of the current one");
}

void LevelSpawner::Validate(engine::ContentReport& report) const {
  if (!_levelsHandler) report.Error(name(), "LevelSpawner needs its \"_levelsHandler\"");
  if (!_levelStarted_Event) report.Error(name(), "LevelSpawner needs its \"_levelStarted_Event\"");
  if (!_currentLevelTransform)
    report.Error(name(), "LevelSpawner needs its \"_currentLevelTransform\" reference");
}

// The first level is spawned before onSystemInitialized fires, so its listeners can already ask
// for the live level.
void LevelSpawner::Initialize() {
  MirnSystem::Initialize();
  SpawnCurrentLevel();
  Utility::CallbackExtensions::Fire(onSystemInitialized);
}

void LevelSpawner::SpawnCurrentLevel() {
  engine::Scene& scene = engine().scene();
  if (engine::Entity* live = _currentLevel.get()) scene.DestroyImmediate(live);
  // Cleared here so that the early return below leaves currentLevel() null and spawnedIndex() at
  // -1, although spawnedIndex_ still holds the old number.
  _currentLevel = nullptr;
  LevelsHandler* handler = _levelsHandler.get();
  const Level* level = handler ? handler->CurrentLevel() : nullptr;
  engine::Entity* prefab = level ? level->prefab.get() : nullptr;
  if (!prefab) {
    // Content checks refuse this; a handler filled by code can still get here.
    if (!warnedNothing_) {
      // Never cleared again, so repeated attempts, such as further restart clicks, stay silent.
      warnedNothing_ = true;
      Utility::Log::Warning("LevelSpawner " + name() + ": there is no level to spawn");
    }
    return;
  }
  engine::Entity* copy =
      scene.Instantiate(*prefab, prefab->transform().position(), prefab->transform().rotation());
  _currentLevel = copy;
  // Kept because the handler's answer can change while this level is live; LevelOutcome compares
  // the two to see whether a written counter names another level.
  spawnedIndex_ = handler->CurrentLevelIndex();
  if (auto* reference = _currentLevelTransform.get()) reference->thisReference = &copy->transform();
  if (engine::Trace::enabled())
    engine::Trace::Write("level " + std::to_string(handler->CurrentLevelIndex()) + " spawned (" +
                         prefab->name() + ")");
  // Raised last, when the copy, its index and the transform reference are all in place.
  if (auto* started = _levelStarted_Event.get()) started->Invoke();
}

}  // namespace MIRN::Systems::Handlers

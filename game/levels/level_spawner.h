// LevelSpawner: the system that keeps exactly one level instance alive. Each
// spawn destroys the live level at once (its components are disabled and
// destroyed inside the call, so they unsubscribe before the next exists),
// copies the current level's template to the scene root, writes its root
// transform straight into the current-level reference (no listener is told)
// and raises level started. Initialize spawns the first level during start-up.
#pragma once

#include "framework/core/events.h"
#include "framework/core/mirn_system.h"
#include "framework/references/scriptable_reference.h"
#include "game/levels/levels_handler.h"

namespace MIRN::Systems::Handlers {

class LevelSpawner : public Core::MirnSystem {
 public:
  static void Describe(engine::TypeBuilder<LevelSpawner>& t);
  void Validate(engine::ContentReport& report) const override;

  void Initialize() override;
  void SpawnCurrentLevel();

  engine::Entity* currentLevel() const { return _currentLevel.get(); }
  // The list index of the live level; -1 when none is live.
  int spawnedIndex() const { return _currentLevel ? spawnedIndex_ : -1; }

  engine::Ref<LevelsHandler> _levelsHandler;
  engine::Ref<Core::Events::SimpleEvent> _levelStarted_Event;
  engine::Ref<References::TransformReference> _currentLevelTransform;

 private:
  engine::Ref<engine::Entity> _currentLevel;
  int spawnedIndex_ = -1;
  bool warnedNothing_ = false;
};

}  // namespace MIRN::Systems::Handlers

// LevelWatch: what became of each level a run played, for --levels and for
// the per-level lines a run prints. It listens to the level-started,
// level-complete and level-failed events of the first UI handler in the
// scene, and to the limb-lost events of the runner's body parts in the live
// level. A level ends once, at its first outcome (several body parts
// entering the finish, or touching walls, raise the event again); each end
// makes one line:
//
//   level 3 (template Level3): complete in 12.4 s, limbs lost 1
//
// the level's number as the player sees it (the levels handler's index plus
// one), the template it was made from, the game time from its start and the
// limbs it cost. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "platform/assets/asset_database.h"
#include "platform/core/object.h"
#include "platform/core/subscriptions.h"
#include "platform/engine/engine.h"

namespace MIRN::Systems::Handlers {
class LevelSpawner;
}

namespace runner {

class LevelWatch : public engine::Object {
 public:
  // Listens to `engine`'s scene and the level spawner of `assets`; counts
  // nothing when there is no UI handler.
  LevelWatch(engine::Engine& engine, const engine::AssetDatabase& assets);
  ~LevelWatch() override;
  // Listens to the scene and assets a reload made anew; the counts go on.
  void Listen(const engine::AssetDatabase& assets);

  int levelsEnded() const { return completed_ + failed_; }
  int completed() const { return completed_; }
  int failed() const { return failed_; }
  bool hasLevels() const { return hasLevels_; }

  // Where each level's line goes (nowhere when not set).
  std::function<void(const std::string&)> onLevelLine;

 private:
  void OnStarted();
  void OnComplete() { End(completed_, "complete"); }
  void OnFailed() { End(failed_, "failed"); }
  void OnLimbLost() { ++limbsLost_; }
  void End(int& count, const char* outcome);
  void ListenToLimbs();

  engine::Engine& engine_;
  MIRN::Systems::Handlers::LevelSpawner* spawner_ = nullptr;
  engine::Subscriptions subscriptions_;
  engine::Subscriptions limbSubscriptions_;
  bool hasLevels_ = false;
  int completed_ = 0;
  int failed_ = 0;
  bool ended_ = false;
  // The level being played.
  long long levelNumber_ = 0;
  std::string templateName_;
  double startTime_ = 0;
  int limbsLost_ = 0;
};

}  // namespace runner

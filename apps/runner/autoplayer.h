// AutoPlayer: a built-in player for --autoplay. It drives the pointer through
// the same path a finger takes (a PointerDriver on the UI event system, in
// pixels of the 1080 x 1920 reference screen, origin top left): when a level
// starts it waits a moment and presses, holds to run and drags to steer
// toward the clearest lane it finds by casting rays ahead of the runner; when
// the level ends it lets go and taps the result screen's continue or try-again
// button, after buying what upgrades it can afford. LevelWatch counts the levels that ended
// (completed or failed), for
// --levels. Both are found through the content: the UI handler's events, the
// level spawner's live level, the runner's movement components.
#pragma once

#include <cstdint>

#include "framework/core/events.h"
#include "platform/core/object.h"
#include "platform/core/subscriptions.h"
#include "platform/engine/engine.h"
#include "platform/ui/pointer_driver.h"

namespace runner {

class LevelWatch : public engine::Object {
 public:
  // Listens to the level-complete and level-failed events of the first UI
  // handler in the scene; counts nothing when there is none.
  explicit LevelWatch(engine::Scene& scene);
  ~LevelWatch() override;
  // Listens to the UI handler of `scene` instead (after a reload made the
  // scene again); the counts go on.
  void Listen(engine::Scene& scene);

  int levelsEnded() const { return completed_ + failed_; }
  int completed() const { return completed_; }
  int failed() const { return failed_; }
  bool hasLevels() const { return hasLevels_; }

 private:
  // A level ends once, at its first outcome: several body parts entering the
  // finish, or touching walls, raise the event again.
  void OnStarted() { ended_ = false; }
  void OnComplete() { End(completed_); }
  void OnFailed() { End(failed_); }
  void End(int& count) {
    if (ended_) return;
    ended_ = true;
    ++count;
  }

  engine::Subscriptions subscriptions_;
  bool hasLevels_ = false;
  int completed_ = 0;
  int failed_ = 0;
  bool ended_ = false;
};

class AutoPlayer : public engine::Object {
 public:
  AutoPlayer(engine::Engine& engine, engine::ui::PointerDriver& pointer);
  ~AutoPlayer() override;

  // One decision per frame; call in the input stage.
  void Frame();

 private:
  enum class Phase { WaitingForLevel, AboutToRun, Running, Result };
  void OnLevelStarted();
  void OnLevelEnded();
  void Steer();
  bool TapResultButton();
  // Taps the index-th upgrade button of the open screen whose next level it
  // can pay for, if there is one.
  void TapUpgradeButton(int index);
  // The world x of the clearest lane ahead of a runner at `from`.
  float ClearestLane(const engine::Vec3& from, float lowest, float highest);

  engine::Engine& engine_;
  engine::ui::PointerDriver& pointer_;
  engine::Subscriptions subscriptions_;
  Phase phase_ = Phase::WaitingForLevel;
  uint64_t phaseFrame_ = 0;  // the frame the phase began
  float pointerX_ = 540;
};

}  // namespace runner

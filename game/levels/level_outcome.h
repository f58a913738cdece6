// LevelOutcome: decides each level's result once. The finish trigger and the
// walls report for every body part that touches them, the boss's death and
// letting go report too, so a level hears "complete" and "failed" several
// times and even both. The first report after level started decides the
// level: it is passed on once as the level's result (`_completed_Event` or
// `_failed_Event`, which the screens, jingles and the built-in player hear);
// every later report of that level changes nothing (traced as ignored), and
// the live level's obstacles are switched off, so nothing they touch after
// the result knocks a limb off.
// A completed level raises the level counter and asks for a save at once, so
// quitting on the complete screen keeps it. A counter written from outside
// while a level is in play (the command line's --set, a debug tool) starts
// the level it names. Subscribes while enabled.
#pragma once

#include "framework/core/events.h"
#include "framework/variables/typed_variables.h"
#include "game/levels/level_spawner.h"
#include "platform/scene/component.h"

namespace mirn_project_base::mirn_game::Scripts::Levels {

using MIRN::Systems::Core::Events::SimpleEvent;

class LevelOutcome : public engine::Component {
 public:
  enum class Result { InPlay, Complete, Failed };

  static void Describe(engine::TypeBuilder<LevelOutcome>& t);
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  Result result() const { return result_; }

  engine::Ref<SimpleEvent> _levelStarted_Event;
  engine::Ref<SimpleEvent> _levelComplete_Event;  // reports, maybe many a level
  engine::Ref<SimpleEvent> _levelFailed_Event;
  engine::Ref<SimpleEvent> _completed_Event;  // the result, once a level
  engine::Ref<SimpleEvent> _failed_Event;
  engine::Ref<MIRN::Systems::Core::ReactiveVariables::IntVariable> _currentLevel;
  engine::Ref<MIRN::Systems::Handlers::LevelSpawner> _levelSpawner;
  engine::Ref<SimpleEvent> _save_Event;

 private:
  void OnLevelStarted();
  void OnCompleteReported();
  void OnFailedReported();
  void OnCounterWritten();
  // True when the level had no result yet; traces a late report otherwise.
  bool Decide(Result result, const char* reported);

  Result result_ = Result::InPlay;
  bool writingCounter_ = false;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Levels

/*
 * Turns the scene's level events into running counts and one line of text per level. Listen finds
 * the level spawner and the UI handler and subscribes to them; OnStarted then resets what is known
 * of the level and subscribes to its limbs. Both outcome events end up in End, where ended_ lets
 * just the first one through until the next start. A reload replaces the entities and assets these
 * subscriptions and spawner_ refer to, so Listen has to run again after it.
 */
#include "apps/tools/level_watch.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include "framework/core/events.h"
#include "game/levels/level_spawner.h"
#include "game/levels/level_ui.h"
#include "game/obstacles/obstacles.h"
#include "platform/scene/entity.h"

namespace runner {
namespace {

using MIRN::Systems::Core::Events::SimpleEvent;
using MIRN::Systems::Handlers::LevelSpawner;
using mirn_project_base::mirn_game::Scripts::Levels::UI_Handler;
using mirn_project_base::mirn_game::Scripts::Obstacles::DismemberBone;

}  // namespace

LevelWatch::LevelWatch(engine::Engine& engine, const engine::AssetDatabase& assets)
    : engine_(engine) {
  Listen(assets);
}

LevelWatch::~LevelWatch() {
  limbSubscriptions_.Clear();
  subscriptions_.Clear();
}

// Both sets of subscriptions are dropped first, so a repeated call doesn't hear an event twice.
// The totals completed_ and failed_ are left alone.
void LevelWatch::Listen(const engine::AssetDatabase& assets) {
  using engine::Callback;
  subscriptions_.Clear();
  limbSubscriptions_.Clear();
  ended_ = false;
  auto spawners = assets.FindAll<LevelSpawner>();
  spawner_ = spawners.empty() ? nullptr : spawners.front();
  if (UI_Handler* handler = engine_.scene().FindFirstActive<UI_Handler>()) {
    subscriptions_.Subscribe(handler->_levelStarted_Event.get(),
                             Callback<>::Bind<&LevelWatch::OnStarted>(this));
    subscriptions_.Subscribe(handler->_levelComplete_Event.get(),
                             Callback<>::Bind<&LevelWatch::OnComplete>(this));
    subscriptions_.Subscribe(handler->_levelFailed_Event.get(),
                             Callback<>::Bind<&LevelWatch::OnFailed>(this));
    // A started event alone isn't enough: without an outcome event no level could ever end.
    hasLevels_ = handler->_levelComplete_Event || handler->_levelFailed_Event;
  }
  // Start-up (or the reload) spawned the level before the watch listened.
  OnStarted();
}

// The fields are reset before the lookups, so a missing spawner, handler, counter or level shows
// as level 0 or template "?" and not as the previous level's values.
void LevelWatch::OnStarted() {
  ended_ = false;
  startTime_ = engine_.clock().time();
  limbsLost_ = 0;
  levelNumber_ = 0;
  templateName_.assign(1, '?');
  if (auto* handler = spawner_ ? spawner_->_levelsHandler.get() : nullptr) {
    if (auto* counter = handler->_currentLevel.get()) {
      const int index = counter->Value();
      levelNumber_ = static_cast<long long>(index) + 1;  // no overflow at the int limit
    }
    if (const auto* level = handler->CurrentLevel(); level && level->prefab)
      templateName_ = level->prefab->name();
  }
  ListenToLimbs();
}

// The body parts of the live level that can come off; parts that share one
// limb-lost event are heard once.
void LevelWatch::ListenToLimbs() {
  // Cleared before the test for a live level, so a start without one leaves no limbs of the old
  // level subscribed.
  limbSubscriptions_.Clear();
  engine::Entity* level = spawner_ ? spawner_->currentLevel() : nullptr;
  if (!level) return;
  std::vector<SimpleEvent*> heard;
  for (DismemberBone* part : level->GetComponentsInChildren<DismemberBone>(true)) {
    SimpleEvent* lost = part->_onDismembered.get();
    if (!lost || std::find(heard.begin(), heard.end(), lost) != heard.end()) continue;
    heard.push_back(lost);
    limbSubscriptions_.Subscribe(lost, engine::Callback<>::Bind<&LevelWatch::OnLimbLost>(this));
  }
}

// `count` is completed_ or failed_ itself. If a level completes and a wall is touched afterwards,
// it stays completed and failed_ doesn't move.
void LevelWatch::End(int& count, const char* outcome) {
  if (ended_) return;
  // Set before onLevelLine runs, so an outcome raised from inside that callback is ignored too.
  ended_ = true;
  ++count;
  if (!onLevelLine) return;
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", engine_.clock().time() - startTime_);
  onLevelLine("level " + std::to_string(levelNumber_) + " (template " + templateName_ +
              "): " + outcome + " in " + seconds + " s, limbs lost " + std::to_string(limbsLost_));
}

}  // namespace runner

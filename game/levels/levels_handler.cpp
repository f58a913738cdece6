/*
 * Maps a counter that keeps growing to an entry of a fixed list. CurrentLevelIndex settles which
 * source decides, the debug level or the counter, and CurrentLevel turns the index into a pointer
 * after a range check. The counter is only read here; raising it is left to other components.
 */
#include "game/levels/levels_handler.h"

#include <string>

#include "framework/core/log.h"
#include "platform/core/random.h"
#include "platform/core/reflection.h"

namespace MIRN::Systems::Handlers {

void Level::Describe(engine::TypeBuilder<Level>& t) {
  t.Field("prefab", &Level::prefab, "Template of the level", engine::ReferenceRole::Copies);
}

void LevelsHandler::Describe(engine::TypeBuilder<LevelsHandler>& t) {
  t.MenuPath("MIRN/Handlers/LevelsHandler");
  t.Field("_currentLevel", &LevelsHandler::_currentLevel, "Saved level counter");
  t.Field("_debugLevel", &LevelsHandler::_debugLevel,
          "Index of the level always played; -1 follows the counter");
  t.Field("levels", &LevelsHandler::levels,
          "Levels in play order; play starts over after the last");
}

void LevelsHandler::Validate(engine::ContentReport& report) const {
  if (!_currentLevel) report.Error(name(), "LevelsHandler needs its \"_currentLevel\" counter");
  if (levels.empty()) report.Error(name(), "LevelsHandler has no levels to play");
  for (size_t i = 0; i < levels.size(); ++i)
    if (!levels[i].prefab)
      report.Error(name(), "level " + std::to_string(i) + " has no \"prefab\" template");
  // With 5 levels, -1 and 0 to 4 pass, while -2 and 5 are reported.
  if (_debugLevel != -1 && (_debugLevel < 0 || _debugLevel >= static_cast<int>(levels.size())))
    report.Error(name(), "the debug level " + std::to_string(_debugLevel) +
                             " is outside the list of " + std::to_string(levels.size()) +
                             " levels (-1 turns it off)");
}

int LevelsHandler::CurrentLevelIndex() {
  // Returned without a range check, which is why CurrentLevel tests the index on both sides.
  if (_debugLevel != -1) return _debugLevel;
  const int count = static_cast<int>(levels.size());
  // Must come before the modulo below, since dividing by zero is undefined.
  if (count == 0) return -1;
  // Without a counter the first level is played.
  const int counter = _currentLevel ? _currentLevel->Value() : 0;
  if (counter < 0) {
    // Play never writes a counter below zero: an edited save, played from
    // the first level as a new game is.
    if (!warnedNegative_) {
      warnedNegative_ = true;
      Utility::Log::Warning("The level counter " + std::to_string(counter) +
                            " is negative; playing the first level");
    }
    return 0;
  }
  // The counter is zero or more here; in C++ a negative one would give a negative remainder, such
  // as -1 % 3 = -1. With 3 levels, counter 7 gives index 1.
  return counter % count;
}

const Level* LevelsHandler::CurrentLevel() {
  int index = CurrentLevelIndex();
  if (index < 0 || index >= static_cast<int>(levels.size())) return nullptr;
  // Points into the vector, so it holds only until the list is changed.
  return &levels[static_cast<size_t>(index)];
}

const Level* LevelsHandler::RandomLevel() const {
  // Leaves at least one entry to draw from below.
  if (levels.empty()) return nullptr;
  int index = engine::Random::Shared().Range(0, static_cast<int32_t>(levels.size()));
  return &levels[static_cast<size_t>(index)];
}

}  // namespace MIRN::Systems::Handlers

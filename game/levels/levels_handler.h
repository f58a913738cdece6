// LevelsHandler: the list of levels in play order and which one to play. The
// current index is the debug level when one is set (not -1), else the saved
// level counter modulo the number of levels, so the list starts again after
// the last level. An empty list, a debug level outside it and an entry
// without a template are content errors; a negative counter (an edited save)
// plays the first level, warned once.
#pragma once

#include <vector>

#include "framework/variables/typed_variables.h"
#include "platform/assets/asset_object.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/entity.h"

namespace MIRN::Systems::Handlers {

struct Level {
  static void Describe(engine::TypeBuilder<Level>& t);
  engine::Ref<engine::Entity> prefab;  // the whole level, an entity template
};

class LevelsHandler : public engine::AssetObject {
 public:
  static void Describe(engine::TypeBuilder<LevelsHandler>& t);
  void Validate(engine::ContentReport& report) const override;

  // The index into `levels` of the level to play; -1 when the list is empty.
  int CurrentLevelIndex();
  // levels[CurrentLevelIndex()], or null when there is none.
  const Level* CurrentLevel();
  // A uniformly random entry (not used by the play loop); null when empty.
  const Level* RandomLevel() const;

  engine::Ref<Core::ReactiveVariables::IntVariable> _currentLevel;
  int _debugLevel = -1;
  std::vector<Level> levels;

 private:
  bool warnedNegative_ = false;
};

}  // namespace MIRN::Systems::Handlers

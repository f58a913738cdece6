// CourseScenery: props beside the course (trees, rocks, bushes). At each
// level started it copies its prop templates along both sides of the live
// level's course, each under the course's copy of the stretch beside it, so
// they come toward the runner with the course and are streamed with it
// (out of reach, inactive): every `_spacing` units from before the start
// to past the finish, `_nearSide` to `_nearSide + _spread` units out from the
// middle, turned and picked from `_props` by a generator seeded with the
// level's name, so a level always looks the same and the game's random
// numbers are left alone. Props have no colliders: scenery only.
// Subscribes while enabled.
#pragma once

#include <vector>

#include "framework/core/events.h"
#include "framework/references/scriptable_reference.h"
#include "platform/scene/component.h"
#include "platform/scene/entity.h"

namespace mirn_project_base::mirn_game::Scripts::Obstacles {

class CourseScenery : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<CourseScenery>& t);
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  // Lays the props out along the live level's course now; how many were placed.
  int Decorate();

  engine::Ref<MIRN::Systems::Core::Events::SimpleEvent> _levelStarted_Event;
  engine::Ref<MIRN::Systems::References::TransformReference> _currentLevel;
  std::vector<engine::Ref<engine::Entity>> _props;
  float _spacing = 7;
  float _nearSide = 6.5f;
  float _spread = 5;

 private:
  void OnLevelStarted() { Decorate(); }
};

}  // namespace mirn_project_base::mirn_game::Scripts::Obstacles

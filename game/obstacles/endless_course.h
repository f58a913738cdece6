// EndlessCourse: makes each level after the authored ones a course of its
// own. On the root of the generated level's template (so that it runs before
// the course's components are created): from the level counter it picks the
// segment kinds (a few of `_segments`, the same for the same level), the
// number of segments and the speed, both rising with the level, a boss
// finish every `_bossEvery` levels, and lengthens the track to match.
#pragma once

#include <vector>

#include "framework/variables/typed_variables.h"
#include "game/movement/upgraded_move_speed.h"
#include "game/obstacles/course.h"
#include "platform/scene/component.h"
#include "platform/scene/transform.h"

namespace mirn_project_base::mirn_game::Scripts::Obstacles {

class EndlessCourse : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<EndlessCourse>& t);
  void Validate(engine::ContentReport& report) const override;
  void OnCreated() override;

  // What a generated level is made of, for level number `n` (0 for the
  // first generated one): exposed for tests.
  struct Plan {
    std::vector<engine::Entity*> segments;
    int count = 0;
    float speed = 0;
    bool boss = false;
  };
  Plan PlanFor(int n) const;

  engine::Ref<MIRN::Systems::Core::ReactiveVariables::IntVariable> _levelCounter;
  int _firstLevel = 0;  // the counter's value at the first generated level
  std::vector<engine::Ref<engine::Entity>> _segments;
  int _kinds = 3;  // segment kinds per level (one more every few levels, up to 5)
  int _baseCount = 8;
  float _countPerLevel = 0.5f;
  int _maxCount = 30;
  float _baseSpeed = 0.18f;
  float _speedPerLevel = 0.004f;
  float _maxSpeed = 0.3f;
  int _bossEvery = 4;
  engine::Ref<engine::Entity> _finish;
  engine::Ref<engine::Entity> _bossFinish;
  engine::Ref<ObstacleGenerator> _generator;
  engine::Ref<Movement::UpgradedMoveSpeed> _speed;
  // The ground and the lane: placed and scaled along z for the course's length.
  engine::Ref<engine::Transform> _ground;
  engine::Ref<engine::Transform> _lane;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Obstacles

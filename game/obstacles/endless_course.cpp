/*
 * Turns the saved level counter into a plan and writes it into the components that build and run
 * the level. PlanFor is a pure calculation on this component's fields and a level number, while
 * OnCreated applies its result to the generator, the track and the speed. The generator reads its
 * fields once, at its own creation, so OnCreated has to run before that; values written later
 * would not change the course.
 */
#include "game/obstacles/endless_course.h"

#include <algorithm>
#include <random>
#include <string>

#include "platform/core/reflection.h"
#include "platform/core/trace.h"
#include "platform/scene/entity.h"

namespace mirn_project_base::mirn_game::Scripts::Obstacles {

void EndlessCourse::Describe(engine::TypeBuilder<EndlessCourse>& t) {
  using engine::ReferenceRole;
  t.Field("_levelCounter", &EndlessCourse::_levelCounter, "The saved level counter");
  t.Field("_firstLevel", &EndlessCourse::_firstLevel,
          "The counter's value at the first generated level");
  t.Field("_segments", &EndlessCourse::_segments, "Segment templates the levels pick from",
          ReferenceRole::Copies);
  t.Field("_kinds", &EndlessCourse::_kinds, "Segment kinds in the first generated levels");
  t.Field("_baseCount", &EndlessCourse::_baseCount, "Segments of the first generated level");
  t.Field("_countPerLevel", &EndlessCourse::_countPerLevel, "Segments added per level");
  t.Field("_maxCount", &EndlessCourse::_maxCount, "Most segments a level has");
  t.Field("_baseSpeed", &EndlessCourse::_baseSpeed, "Speed of the first generated level");
  t.Field("_speedPerLevel", &EndlessCourse::_speedPerLevel, "Speed added per level");
  t.Field("_maxSpeed", &EndlessCourse::_maxSpeed, "Highest speed");
  t.Field("_bossEvery", &EndlessCourse::_bossEvery, "Every this many levels ends with the boss");
  t.Field("_finish", &EndlessCourse::_finish, "Finish template", ReferenceRole::Copies);
  t.Field("_bossFinish", &EndlessCourse::_bossFinish, "Finish template with the boss",
          ReferenceRole::Copies);
  t.Field("_generator", &EndlessCourse::_generator, "The course's generator, set before it runs");
  t.Field("_speed", &EndlessCourse::_speed, "The course's speed, set before it is applied");
  t.Field("_ground", &EndlessCourse::_ground, "The ground, lengthened with the course");
  t.Field("_lane", &EndlessCourse::_lane, "The lane, lengthened with the course");
}

void EndlessCourse::Validate(engine::ContentReport& report) const {
  const std::string where = entity().path();
  if (!_levelCounter) report.Error(where, "EndlessCourse needs its \"_levelCounter\"");
  if (!_generator) report.Error(where, "EndlessCourse needs its \"_generator\"");
  if (_segments.empty()) report.Error(where, "EndlessCourse has no \"_segments\" to pick from");
  if (_kinds < 1) report.Error(where, "EndlessCourse: \"_kinds\" is at least 1");
  // The count goes to the generator as it is, so this limit also bounds how many segment copies a
  // generated level creates.
  if (_baseCount < 1 || _maxCount < _baseCount || _maxCount > 200)
    report.Error(where, "EndlessCourse: segments are 1 <= \"_baseCount\" <= \"_maxCount\" <= 200");
  if (!(_baseSpeed > 0) || !(_maxSpeed >= _baseSpeed))
    report.Error(where, "EndlessCourse: speeds are 0 < \"_baseSpeed\" <= \"_maxSpeed\"");
  if (_bossEvery < 1) report.Error(where, "EndlessCourse: \"_bossEvery\" is at least 1");
}

// The level number alone decides the plan for given fields, and a number below 0 counts as 0. The
// shuffle's order may differ between standard libraries, so a level is the same within one build
// but not surely across platforms.
EndlessCourse::Plan EndlessCourse::PlanFor(int n) const {
  n = std::max(n, 0);
  Plan plan;
  // The same level always gets the same course; the next one another.
  std::mt19937 random(static_cast<uint32_t>(n) * 2654435761u + 12345u);
  // Empty references are dropped before the shuffle, so the generator is not handed null templates
  // and they do not use up a kind.
  std::vector<engine::Entity*> pool;
  for (auto& s : _segments)
    if (engine::Entity* e = s.get()) pool.push_back(e);
  std::shuffle(pool.begin(), pool.end(), random);
  // One more kind every six levels: from 3 kinds, n = 0 to 5 gives 3, 6 to 11 gives 4, and from 12
  // on 5. A smaller pool caps it further.
  const size_t kinds = static_cast<size_t>(std::clamp(_kinds + n / 6, 1, 5));
  pool.resize(std::min(pool.size(), kinds));
  plan.segments = pool;
  // The added part is cut to a whole number: with the defaults n = 7 gives 8 + 3 = 11 segments,
  // and from n = 44 the count stays at 30.
  plan.count =
      std::min(_maxCount, _baseCount + static_cast<int>(_countPerLevel * static_cast<float>(n)));
  plan.speed = std::min(_maxSpeed, _baseSpeed + _speedPerLevel * static_cast<float>(n));
  // Counts from 1, so with 4 the boss levels are n = 3, 7, 11. The lower bound of 1 avoids a
  // division by zero.
  plan.boss = (n + 1) % std::max(_bossEvery, 1) == 0;
  return plan;
}

void EndlessCourse::OnCreated() {
  // Without a counter this falls back to the plan of the first generated level, n = 0.
  const int counter = _levelCounter ? _levelCounter->Value() : _firstLevel;
  const Plan plan = PlanFor(counter - _firstLevel);
  if (auto* generator = _generator.get()) {
    generator->_obstacleSegments.assign(plan.segments.begin(), plan.segments.end());
    generator->_numberOfSegments = plan.count;
    // When the chosen template is missing, the generator keeps the finish it already has.
    if (engine::Entity* finish = plan.boss ? _bossFinish.get() : _finish.get())
      generator->_levelDoneTrigger = finish;
    // The track covers the segments and the finish, as the authored levels'.
    const float pitch = generator->_segmentSize + generator->_segmentSpace;
    // For 8 segments and a pitch of 10 the centre is at 44 and the scale 120. On a mesh one unit
    // long that spans -16 to 104, past the finish at 80. The near end stays at -16 whatever the
    // count, and x and y are left alone.
    for (engine::Transform* track : {_ground.get(), _lane.get()}) {
      if (!track) continue;
      engine::Vec3 p = track->localPosition(), s = track->localScale();
      p.z = 4 + pitch * static_cast<float>(plan.count) / 2;
      s.z = 40 + pitch * static_cast<float>(plan.count);
      track->SetLocalPosition(p);
      track->SetLocalScale(s);
    }
  }
  if (auto* speed = _speed.get()) speed->_baseSpeed = plan.speed;
  if (engine::Trace::enabled()) {
    std::string kinds;
    for (auto* s : plan.segments) kinds += (kinds.empty() ? "" : ", ") + s->name();
    engine::Trace::Write("generated level " + std::to_string(counter + 1) + ": " +
                         std::to_string(plan.count) + " segments of " + kinds + ", speed " +
                         std::to_string(plan.speed) + (plan.boss ? ", boss" : ""));
  }
}

}  // namespace mirn_project_base::mirn_game::Scripts::Obstacles

/*
 * Places props along both sides of a level's course in a repeatable way. The level-started event
 * runs Decorate, which follows the level reference to its root, takes the first generator below it
 * and works out the course's length from that generator's fields. Each prop is placed in the
 * generator's space and then handed to the course copy beside it. The generator must have laid out
 * its copies by then; while CopyAt gives null, a prop stays directly under the generator.
 */
#include "game/obstacles/course_scenery.h"

#include <cstdint>
#include <string>

#include "game/obstacles/course.h"
#include "platform/core/reflection.h"
#include "platform/scene/scene.h"

namespace mirn_project_base::mirn_game::Scripts::Obstacles {

namespace {
// A small generator of its own (xorshift), seeded from a name.
class PropRandom {
 public:
  explicit PropRandom(const std::string& seed) {
    for (char c : seed) state_ = (state_ ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  }
  // Keeps the top 24 of the 64 bits, which a float holds exactly, so the result never rounds up to
  // 1.
  float Next() {  // [0, 1)
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<float>(state_ >> 40) / static_cast<float>(1ull << 24);
  }

 private:
  uint64_t state_ = 1469598103934665603ull;
};
}  // namespace

void CourseScenery::Describe(engine::TypeBuilder<CourseScenery>& t) {
  t.Field("_levelStarted_Event", &CourseScenery::_levelStarted_Event,
          "Level started: its course is decorated", engine::ReferenceRole::Hears);
  t.Field("_currentLevel", &CourseScenery::_currentLevel, "Reference to the live level");
  t.Field("_props", &CourseScenery::_props, "Templates of the props, picked at random",
          engine::ReferenceRole::Copies);
  t.Field("_spacing", &CourseScenery::_spacing, "Units between props along each side");
  t.Field("_nearSide", &CourseScenery::_nearSide, "Nearest a prop stands to the middle");
  t.Field("_spread", &CourseScenery::_spread, "How much farther out a prop may stand");
}

void CourseScenery::Validate(engine::ContentReport& report) const {
  const std::string where = entity().path();
  if (!_currentLevel) report.Error(where, "CourseScenery needs its \"_currentLevel\" reference");
  if (!(_spacing > 0.5f))
    report.Error(where,
                 "CourseScenery's \"_spacing\" must be above 0.5, got " + std::to_string(_spacing));
}

void CourseScenery::OnEnabled() {
  subscriptions().Subscribe(_levelStarted_Event.get(),
                            engine::Callback<>::Bind<&CourseScenery::OnLevelStarted>(this));
}

int CourseScenery::Decorate() {
  auto* level = _currentLevel.get();
  engine::Transform* root = level ? level->thisReference.get() : nullptr;
  // The spacing is the loop's step, so zero or less would never reach the end; written as a
  // negation, the test turns away NaN too.
  if (!root || _props.empty() || !(_spacing > 0.5f)) return 0;
  auto generators = root->entity().GetComponentsInChildren<ObstacleGenerator>();
  if (generators.empty()) return 0;
  const ObstacleGenerator& course = *generators.front();
  const float pitch = course._segmentSize + course._segmentSpace;
  const float length = static_cast<float>(course._numberOfSegments + 1) * pitch;
  PropRandom random(root->entity().name());
  engine::Scene& s = scene();
  int placed = 0;
  // With 10 segments and a pitch of 10 the length is 110, so z runs from -20 to below 140: at a
  // spacing of 7 that is 23 rows, 46 props.
  for (float z = -20; z < length + 30; z += _spacing)
    for (float side : {-1.0f, 1.0f}) {
      // All four numbers are drawn before an empty slot is skipped, so a missing template does not
      // move the props after it.
      const auto pick = static_cast<size_t>(random.Next() * static_cast<float>(_props.size()));
      engine::Entity* prop = _props[std::min(pick, _props.size() - 1)].get();
      const float out = _nearSide + random.Next() * _spread;
      // Shifts by at most 0.3 of the spacing: 2.1 for 7, which keeps neighbours on one side at
      // least 2.8 apart.
      const float along = z + (random.Next() - 0.5f) * _spacing * 0.6f;
      const float turn = random.Next() * 360;
      if (!prop) continue;
      engine::Entity* copy = s.Instantiate(*prop, &course.transform());
      copy->transform().SetLocalPosition({side * out, 0, along});
      copy->transform().SetLocalRotation(engine::Quat::Euler({0, turn, 0}));
      // Streamed with the stretch of course beside it: a prop out of reach
      // is inactive and costs a frame nothing.
      if (engine::Entity* stretch = course.CopyAt(along))
        copy->transform().SetParent(&stretch->transform(), true);
      ++placed;
    }
  return placed;
}

}  // namespace mirn_project_base::mirn_game::Scripts::Obstacles

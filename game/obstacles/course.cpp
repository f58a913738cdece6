/*
 * Lays out a course of shuffled segment copies along z, switches them on and off as the camera
 * passes, and animates single obstacles. Generate runs at creation and fills placed_ in order of z
 * through Place. Stream then walks that list each frame with two advancing indices: next_ for
 * copies to switch on, retired_ for copies to switch off. Moving obstacles share no state with the
 * generator, but take their resting pose only once their segment has been placed.
 */
#include "game/obstacles/course.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/core/random.h"
#include "platform/core/reflection.h"
#include "platform/core/trace.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/scene/entity.h"

namespace mirn_project_base::mirn_game::Scripts::Obstacles {

// ObstacleGenerator ------------------------------------------------------------

void ObstacleGenerator::Describe(engine::TypeBuilder<ObstacleGenerator>& t) {
  t.Field("_obstacleSegments", &ObstacleGenerator::_obstacleSegments,
          "Segment templates the course is made of", engine::ReferenceRole::Copies);
  t.Field("_levelDoneTrigger", &ObstacleGenerator::_levelDoneTrigger,
          "Finish template placed after the last segment", engine::ReferenceRole::Copies);
  t.Field("_numberOfSegments", &ObstacleGenerator::_numberOfSegments, "Segments laid out")
      .AtMost(ObstacleGenerator::kMaxSegments);
  t.Field("_segmentSize", &ObstacleGenerator::_segmentSize, "Length of a segment along z");
  t.Field("_segmentSpace", &ObstacleGenerator::_segmentSpace, "Gap between segments");
}

void ObstacleGenerator::OnCreated() {
  Generate();
  // The streamed copies come out of Generate inactive, so this switches on the stretch in reach
  // without waiting for the first update.
  Stream();
}

void ObstacleGenerator::OnUpdate() {
  Stream();
}

void ObstacleGenerator::Validate(engine::ContentReport& report) const {
  std::string where = entity().path();
  if (_numberOfSegments > 0 && _obstacleSegments.empty())
    report.Error(where, "ObstacleGenerator has " + std::to_string(_numberOfSegments) +
                            " segments to lay out but no \"_obstacleSegments\" templates");
  for (size_t i = 0; i < _obstacleSegments.size(); ++i)
    if (!_obstacleSegments[i])
      report.Error(where,
                   "segment template " + std::to_string(i) + " of ObstacleGenerator is empty");
  if (!_levelDoneTrigger) report.Error(where, "ObstacleGenerator needs its \"_levelDoneTrigger\"");
  if (_numberOfSegments < 0) report.Error(where, "\"_numberOfSegments\" cannot be negative");
}

engine::Entity* ObstacleGenerator::Place(const engine::Entity& original, float z) {
  // Copied inactive, so that nothing of it is created before it is in
  // reach: a template's own flag is cleared for the copy (a template scene
  // tells nobody) and put back. An original of the live scene is copied as
  // it is and stays out of the streaming.
  engine::Entity& source = const_cast<engine::Entity&>(original);
  const bool streamed = source.activeSelf() && !source.scene().live();
  if (streamed) source.SetActive(false);
  engine::Entity* copy = nullptr;
  try {
    copy = scene().Instantiate(original);
  } catch (...) {
    // The flag must be put back on this path too. A template left inactive would make streamed
    // false for its next copy, which would then stay out of placed_ and never be switched on by
    // Stream.
    if (streamed) source.SetActive(true);
    throw;
  }
  if (streamed) source.SetActive(true);
  copy->transform().SetParent(&transform(), true);
  // Written after the parenting, so that z counts from the generator and not from the world's
  // origin.
  copy->transform().SetLocalPosition({0, 0, z});
  if (streamed) placed_.emplace_back(copy);
  if (engine::Trace::enabled()) {
    const engine::Vec3 at = copy->transform().position();
    char where[96];
    std::snprintf(where, sizeof where, " at (%.2f, %.2f, %.2f), %.2f along the course", at.x, at.y,
                  at.z, z);
    engine::Trace::Write("segment " + original.name() + " spawned" + where);
  }
  return copy;
}

// Finds the copy at z by dividing by the pitch instead of searching: with size 10 and space 2, z
// 30 gives floor(2.5), so index 2. A z before the start or past the end is held to the first or
// last entry. This relies on placed_ having one entry for each pitch step from 0; a template that
// is empty or not streamed adds no entry and shifts the later indices.
engine::Entity* ObstacleGenerator::CopyAt(float z) const {
  const float pitch = _segmentSize + _segmentSpace;
  if (placed_.empty() || !(pitch > 0)) return nullptr;
  const float stretch = std::clamp(std::floor(z / pitch), 0.0f, float(placed_.size() - 1));
  return placed_[static_cast<size_t>(stretch)].get();
}

void ObstacleGenerator::Stream() {
  const engine::Camera* camera = engine::Camera::Main(scene());
  const float pitch = std::max(_segmentSize + _segmentSpace, 0.0f);
  const engine::Vec3 along = transform().forward();
  // How far a copy's start is ahead of the camera along its view.
  auto depth = [&](const engine::Entity& e) {
    return engine::Vec3::Dot(e.transform().position() - camera->transform().position(),
                             camera->transform().forward());
  };
  for (; next_ < placed_.size(); ++next_) {
    engine::Entity* copy = placed_[next_].get();
    // An entry whose copy is gone is stepped over, so that it does not hold up those behind it.
    if (!copy) continue;
    // One pitch is taken off as a margin: with a far plane at 100 and a pitch of 12, a copy is
    // switched on once its start is 112 or less ahead. Stopping at the first one too far away
    // relies on the list running in the direction of view. Without a camera nothing stops the loop
    // and all copies are switched on.
    if (camera && depth(*copy) - pitch > camera->farClipPlane) break;
    copy->SetActive(true);
  }
  if (!camera) return;
  // Bounded by next_, so a copy is switched off only after the loop above has passed it. Neither
  // index goes back here, so a retired copy is not switched on again.
  for (; retired_ < next_; ++retired_) {
    engine::Entity* copy = placed_[retired_].get();
    if (!copy) continue;
    const engine::Vec3 end = copy->transform().position() + along * pitch;
    // Measures the copy's far end, one pitch past its start. With a pitch of 12 the copy is
    // retired once that end is 24 or more behind the camera, which leaves a margin before it
    // vanishes.
    if (engine::Vec3::Dot(end - camera->transform().position(), camera->transform().forward()) >
        -2 * pitch)
      break;
    copy->SetActive(false);
  }
}

void ObstacleGenerator::Generate() {
  struct Keyed {
    float key;
    engine::Entity* segment;
  };
  std::vector<Keyed> order;
  // Shuffles by giving each template a random key and sorting by it. Sorting on stored keys keeps
  // the comparison consistent, which drawing random numbers inside the comparison would not.
  for (auto& segment : _obstacleSegments)
    order.push_back({engine::Random::Shared().Value(), segment.get()});
  std::stable_sort(order.begin(), order.end(),
                   [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  const float pitch = _segmentSize + _segmentSpace;
  placed_.clear();
  next_ = retired_ = 0;
  // The shuffled order repeats when it runs out: templates drawn as B, C, A with five segments
  // give B, C, A, B, C at 0 to 4 pitches. An empty template leaves its stretch bare without moving
  // the others. The check for an empty order also keeps the remainder from dividing by zero.
  if (!order.empty())
    for (int i = 0; i < _numberOfSegments; ++i)
      if (engine::Entity* segment = order[static_cast<size_t>(i) % order.size()].segment)
        Place(*segment, pitch * static_cast<float>(i));
  // Goes where the next segment would start: five segments at a pitch of 12 put the finish at 60.
  // A count of zero or below puts it at 0.
  if (engine::Entity* finish = _levelDoneTrigger.get())
    Place(*finish, pitch * static_cast<float>(std::max(_numberOfSegments, 0)));
}

// MovingObstacle ---------------------------------------------------------------

void MovingObstacle::Describe(engine::TypeBuilder<MovingObstacle>& t) {
  t.Field("_slideAxis", &MovingObstacle::_slideAxis, "Local direction of the slide; zero for none");
  t.Field("_slideDistance", &MovingObstacle::_slideDistance,
          "Distance from the middle to each end of the slide");
  t.Field("_slidePeriod", &MovingObstacle::_slidePeriod, "Seconds of one slide there and back");
  t.Field("_spin", &MovingObstacle::_spin, "Spin in degrees per second about x, y and z");
  t.Field("_swingAngle", &MovingObstacle::_swingAngle,
          "A pendulum's swing: degrees either way about the local z axis (0: none)");
  t.Field("_swingPeriod", &MovingObstacle::_swingPeriod,
          "Seconds of one whole swing there and back");
}

void MovingObstacle::Validate(engine::ContentReport& report) const {
  std::string where = entity().path();
  // Written as a negated comparison so that a period that is not a number is reported along with
  // zero and negative ones.
  if (_swingAngle != 0 && !(_swingPeriod > 0))
    report.Error(where, "MovingObstacle swings but its \"_swingPeriod\" is not above 0");
  if (!(std::fabs(_swingAngle) <= 90))
    report.Error(where, "MovingObstacle: \"_swingAngle\" is -90 to 90 degrees");
  // The checks below concern only the slide, so checks for anything else belong above this return.
  if (_slideDistance == 0) return;
  if (_slideAxis.SqrLength() == 0)
    report.Error(where, "MovingObstacle slides but its \"_slideAxis\" has no direction");
  if (!(_slidePeriod > 0))
    report.Error(where, "MovingObstacle slides but its \"_slidePeriod\" is not above 0");
}

void MovingObstacle::OnFirstFrame() {
  // Not when enabled: a course generator places a segment after copying it,
  // so the place to slide about is only known from the first frame on.
  start_ = transform().localPosition();
  startRotation_ = transform().localRotation();
}

void MovingObstacle::OnUpdate() {
  engine::Engine* e = scene().engineIfAny();
  if (!e) return;
  const float dt = e->clock().deltaTime();
  elapsed_ += e->clock().deltaTicks();
  engine::Transform& t = transform();
  if (_slideDistance != 0 && _slidePeriod > 0) {
    // The phase comes from the total elapsed time and the offset is added to start_, so position
    // errors do not build up from frame to frame. With distance 2 and period 4, the obstacle is 2
    // units along the axis after 1 second, back in the middle after 2, and 2 units the other way
    // after 3.
    double phase = 2 * std::numbers::pi * engine::TicksToSeconds(elapsed_) / _slidePeriod;
    t.SetLocalPosition(start_ + _slideAxis.Normalized() *
                                    (_slideDistance * static_cast<float>(std::sin(phase))));
  }
  // Turns from startRotation_ and not from the current rotation, so the pendulum stays centred on
  // its placed pose. An angle of 30 swings between 30 and -30 degrees.
  if (_swingAngle != 0 && _swingPeriod > 0) {
    double phase = 2 * std::numbers::pi * engine::TicksToSeconds(elapsed_) / _swingPeriod;
    t.SetLocalRotation(
        startRotation_ *
        engine::Quat::Euler({0, 0, _swingAngle * static_cast<float>(std::sin(phase))}));
  }
  // Works on the current rotation, scaled by the frame time: 90 degrees per second over a frame of
  // 0.02 seconds turns it by 1.8 degrees.
  if (_spin.x != 0 || _spin.y != 0 || _spin.z != 0)
    t.SetLocalRotation(t.localRotation() * engine::Quat::Euler(_spin * dt));
}

}  // namespace mirn_project_base::mirn_game::Scripts::Obstacles

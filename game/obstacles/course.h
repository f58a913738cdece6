// The course of a level.
//   ObstacleGenerator  lays the course out once, when it is created (while
//                      the level template is being copied, so the course
//                      exists before level started): the segment templates in
//                      a fresh shuffled order (a key in [0, 1] per template, a
//                      stable sort) repeated as a cycle, `_numberOfSegments`
//                      copies under the generator at z = i * (size + space),
//                      then the finish one pitch after the last. Segments to
//                      lay out without templates, or no finish, are content
//                      errors. With a main camera only the stretch it can
//                      see is active: a copy waits inactive (not yet
//                      created) until it comes within one pitch of the
//                      camera's far plane, and goes inactive for good once
//                      it is two pitches behind the camera, so a long
//                      course costs a frame what its visible part costs.
//                      Without a camera every copy is active at once.
//   MovingObstacle     slides its entity back and forth along a local axis
//                      about where it is at its first frame (after the
//                      generator placed it) and/or spins it, on game time;
//                      with a kinematic rigid body the physics world follows.
//                      A slide without a direction or a period is a content
//                      error.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/scene/component.h"
#include "platform/scene/entity.h"
#include "platform/time/clock.h"

namespace mirn_project_base::mirn_game::Scripts::Obstacles {

class ObstacleGenerator : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<ObstacleGenerator>& t);
  // The most segments one course lays out (each holds a few bodies).
  static constexpr int kMaxSegments = 2000;
  void OnCreated() override;
  void OnUpdate() override;
  void Validate(engine::ContentReport& report) const override;

  // The placed copy whose stretch of the course holds `z` (along the course,
  // in its own space), the first or the last beyond the ends; null when no
  // copy is streamed. What stands beside the course is parented to it, so
  // that it comes into reach and is retired with that stretch.
  engine::Entity* CopyAt(float z) const;

  std::vector<engine::Ref<engine::Entity>> _obstacleSegments;
  engine::Ref<engine::Entity> _levelDoneTrigger;
  int _numberOfSegments = 0;
  float _segmentSize = 0;
  float _segmentSpace = 0;

 private:
  void Generate();
  engine::Entity* Place(const engine::Entity& original, float z);
  // Activates the copies coming into reach and retires those left behind.
  void Stream();

  // Every copy in course order (the finish last), and how far along it the
  // copies are active (from retired_ to next_).
  std::vector<engine::Ref<engine::Entity>> placed_;
  size_t next_ = 0;
  size_t retired_ = 0;
};

class MovingObstacle : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<MovingObstacle>& t);
  void Validate(engine::ContentReport& report) const override;
  void OnFirstFrame() override;
  void OnUpdate() override;

  engine::Vec3 _slideAxis{1, 0, 0};  // local, from the start position
  float _slideDistance = 0;          // the farthest it goes either way
  float _slidePeriod = 2;            // seconds for one whole back-and-forth
  engine::Vec3 _spin;                // degrees per second about local x, y, z
  // A pendulum's swing: degrees either way about local z, and the seconds of
  // one whole swing there and back (0 degrees: no swing).
  float _swingAngle = 0;
  float _swingPeriod = 2;

 private:
  engine::Vec3 start_;          // its local position at its first frame
  engine::Quat startRotation_;  // its local rotation at its first frame
  engine::Ticks elapsed_ = 0;   // game time since then
};

}  // namespace mirn_project_base::mirn_game::Scripts::Obstacles

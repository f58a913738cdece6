// Two components that follow the main camera each frame, through a routine
// bound to their entity and started once, when the component is created.
//   VisibilityCheck  tests its collider's world box against the camera's six
//                    view planes and fires onBecomeVisible / onBecomeInvisible
//                    when that changes (a box partly in view counts as in);
//                    RightPos and LeftPos are world points beside the view
//                    (viewport x 1.1 and -1.1, mid height, 33 units out).
//   LookAtCamera     turns its entity's forward toward the camera, world up.
// A routine runs on its component: destroying the component alone ends it.
#pragma once

#include <array>

#include "platform/core/callback_list.h"
#include "platform/core/math.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/scene/component.h"
#include "platform/time/routine.h"

namespace mirn_project_base::mirn_game::Scripts::Visibility {

class VisibilityCheck : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<VisibilityCheck>& t);
  void OnCreated() override;
  void OnDestroyed() override;
  void Validate(engine::ContentReport& report) const override;

  engine::Vec3 RightPos();
  engine::Vec3 LeftPos();
  bool wasVisible() const { return _wasVisible; }

  engine::CallbackList<> onBecomeVisible;
  engine::CallbackList<> onBecomeInvisible;

 private:
  engine::Routine CheckRoutine();
  void Check();
  engine::Camera* ThisCamera();

  bool _wasVisible = false;
  std::array<engine::Plane, 6> _planes{};
  engine::Ref<engine::Collider> _collider;
  engine::Ref<engine::Camera> _c;
  engine::RoutineHandle routine_;
};

class LookAtCamera : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<LookAtCamera>& t);
  void OnCreated() override;
  void OnDestroyed() override;

 private:
  engine::Routine LookRoutine();
  engine::Ref<engine::Camera> _c;
  engine::RoutineHandle routine_;
};

}  // namespace mirn_project_base::mirn_game::Scripts::Visibility

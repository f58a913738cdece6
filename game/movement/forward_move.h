// Forward running of the player character while the finger is down.
//   ForwardMove            moves its entity along its forward by `_moveSpeed`
//                          world units each frame while its routine runs (a
//                          fixed step per frame, bound to the entity);
//   ForwardMoveController  starts that on a press of the input hub and stops
//                          it on release and when the level completes or fails;
//   LevelFailCheck         raises level failed on every release until the
//                          level completes, then removes itself.
#pragma once

#include "framework/core/events.h"
#include "framework/input/custom_input.h"
#include "platform/scene/component.h"
#include "platform/time/routine.h"

namespace mirn_project_base::mirn_game::Scripts::Movement {

using MIRN::Systems::Core::Events::SimpleEvent;
using MIRN::Systems::Input::CustomInput;

class ForwardMove : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<ForwardMove>& t);
  // The routine is bound to the entity; destroying this component alone
  // must end it too.
  void OnDestroyed() override { StopMove(); }

  void StartMove();
  void StopMove();
  bool moving() const;

  float _moveSpeed = 0;

 private:
  engine::Routine MoveRoutine();
  engine::RoutineHandle _moveRoutine;
};

class ForwardMoveController : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<ForwardMoveController>& t);
  void OnCreated() override;
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<CustomInput> _customInput;
  engine::Ref<SimpleEvent> _levelFailedEvent;
  engine::Ref<SimpleEvent> _levelCompleteEvent;

 private:
  void StartMove();
  void StopMove();
  engine::Ref<ForwardMove> _forwardMove;
};

class LevelFailCheck : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<LevelFailCheck>& t);
  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  engine::Ref<CustomInput> _customInput;
  engine::Ref<SimpleEvent> _levelFailEvent;
  engine::Ref<SimpleEvent> _levelCompleteEvent;

 private:
  void OnLevelComplete();
  void OnPointerUp();
};

}  // namespace mirn_project_base::mirn_game::Scripts::Movement

// UIBehaviour: a screen, open in the UI states of `activeStates` and closed in
// the others (an unlisted pop-up state leaves it as it is; no state at all
// closes it). While enabled it follows the UISystem's onStateChanged and
// animates the change with `transition` over `time`: the child "Content"
// moves, the group fader fades, UIAnimateable children pop in, add-ons are
// told, onOpen / onClose fire. All motion is tweens (nothing per frame);
// tweens of an earlier change are not stopped, each completion putting the
// content at its own end point. The tweens and the delayed alpha reset run
// on the interface's unscaled time, so screens open and close while the
// game's time is stopped. With the engine's reduced motion every transition
// is a Fade and animateables do not pop in.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/callback_list.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/entity.h"
#include "platform/time/tween_engine.h"
#include "platform/ui/group_fader.h"
#include "platform/ui/rect_transform.h"

namespace MIRN::Systems::UI {

class UISystem;
class UIState;
class UIAnimateable;
class UIBehaviour_Component;

enum class ScreenTransition : int32_t {
  FromLeft = 0,
  FromRight = 1,
  FromBottom = 2,
  FromTop = 3,
  Dissolve = 4,
  Scale = 5,
  Fade = 6,
};

class UIBehaviour : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<UIBehaviour>& t);

  // How far a closed screen's content is parked: x for the side slides and
  // the in-place transitions, the screen's height + 1 for the vertical ones.
  static constexpr float kSideDistance = 4096;
  static constexpr float kParkDistance = 2048;
  // Delay between the pop-ins of successive animateables.
  static constexpr float kAnimateableStagger = 0.025f;

  void OnCreated() override;
  void OnEnabled() override;
  void OnFirstFrame() override;
  void Validate(engine::ContentReport& report) const override;

  // The open-or-close decision for a state change.
  virtual void UISystem_OnStateChanged(UIState* state);

  // Moves the content to its closed place at once; nothing else changes.
  void InstantHide();

  bool IsOpen() const { return _isOpen; }
  ScreenTransition screenTransition() const { return transition; }
  float transitionTime() const { return time; }
  engine::Entity* content() const { return _content.get(); }
  engine::Vec3 inactivePoint() const { return _inactivePoint; }

  engine::Ref<UIState> currentActiveState;
  engine::CallbackList<> onOpen;
  engine::CallbackList<> onClose;

 protected:
  virtual void OnOpened();
  virtual void OnClosed();

  engine::Ref<UISystem> uiSystem;
  std::vector<engine::Ref<UIState>> activeStates;
  ScreenTransition transition = ScreenTransition::FromLeft;
  float time = 0.5f;
  bool _isOpen = false;

  bool Lists(const UIState* state) const;

 private:
  void HandleStateChanged(UIState* state) { UISystem_OnStateChanged(state); }
  // Looks the content, fader and rectangle up and computes the inactive
  // point, once (at the first frame, or at an earlier state change).
  void AssignReferences();
  void InstantShow();
  void ActivateContent();
  void DeactivateContent();
  // The set-up both transitions share: the references assigned, and the
  // tween engine of the scene's engine (null in a scene without one).
  engine::TweenEngine* BeginTransition();
  // Moves the content to `to` over the transition time and leaves it at
  // `settleAt` once there; fades the group to `alpha`.
  engine::Tween SlideContent(engine::TweenEngine& tweens, engine::Transform& content,
                             engine::Vec3 to, engine::Vec3 settleAt);
  engine::Tween FadeGroup(engine::TweenEngine& tweens, engine::ui::GroupFader& fader, float alpha);

  std::vector<engine::Ref<UIBehaviour_Component>> comps;
  engine::Ref<engine::ui::GroupFader> _canvasGroup;
  engine::Ref<engine::Entity> _content;
  static engine::Vec3 Home(const engine::Entity& content);
  engine::Vec3 _activePoint;  // from Home
  engine::Vec3 _inactivePoint;
  engine::Ref<engine::ui::RectTransform> _canvas;
  std::vector<engine::Ref<UIAnimateable>> _animateables;
  bool referencesAssigned_ = false;
  // The transition the change under way shows (Fade with reduced motion).
  ScreenTransition shownTransition_ = ScreenTransition::Fade;
  bool reducedMotion_ = false;
  bool animateablesCollected_ = false;
  bool warnedNoContent_ = false;
};

}  // namespace MIRN::Systems::UI

/*
 * Turns a change of UI state into a screen's opening or closing. UISystem_OnStateChanged compares
 * the listed states with _isOpen, starts ActivateContent or DeactivateContent, and only then flips
 * the flag and fires the callbacks. Both transitions begin in BeginTransition, which sees that the
 * references are assigned and picks the transition to show. The content's places are Home plus the
 * active or inactive point, and tweens and a delayed call finish the change after the handler has
 * returned.
 */
#include "framework/ui/ui_behaviour.h"

#include "platform/core/reflection.h"

#include <algorithm>

#include "framework/ui/motion_settings.h"
#include "framework/ui/tween_animation.h"
#include "framework/ui/ui_animateable.h"
#include "framework/ui/ui_behaviour_component.h"
#include "framework/ui/ui_diagnostics.h"
#include "framework/ui/ui_state.h"
#include "framework/ui/ui_system.h"
#include "platform/core/trace.h"
#include "platform/engine/engine.h"
#include "platform/ui/rect_transform.h"

namespace MIRN::Systems::UI {

using engine::Ease;
using engine::Vec3;
using engine::ui::GroupFader;
using engine::ui::RectTransform;

namespace {
// Looks at immediate children only, so a match nested deeper is not found; of several with the
// name, the first in child order wins.
engine::Entity* DirectChild(const engine::Entity& parent, std::string_view name) {
  for (engine::Transform* child : parent.transform().children())
    if (child->entity().name() == name) return &child->entity();
  return nullptr;
}
constexpr const char* kContentName = "Content";
}  // namespace

void UIBehaviour::Describe(engine::TypeBuilder<UIBehaviour>& t) {
  t.Field("uiSystem", &UIBehaviour::uiSystem, "The UI state machine followed");
  t.Field("activeStates", &UIBehaviour::activeStates, "UI states in which the screen is open",
          engine::ReferenceRole::ShownIn);
  t.Field("transition", &UIBehaviour::transition, "How the screen's content enters and leaves");
  t.Field("time", &UIBehaviour::time, "Seconds a transition takes");
  // A screen authored open is not parked by AssignReferences, and the first change to no state or
  // to an unlisted state that is not a pop-up closes it.
  t.Field("_isOpen", &UIBehaviour::_isOpen, "Whether the screen starts open");
  t.Method("InstantHide", &UIBehaviour::InstantHide,
           "Closes the screen at once, without a transition");
}

void UIBehaviour::OnCreated() {
  // A screen always has a group fader; add one when the content has none.
  if (!GetComponent<GroupFader>()) entity().AddComponent<GroupFader>();
}

void UIBehaviour::OnEnabled() {
  // Rebuilt from empty, since enabling the screen a second time would otherwise enter each add-on
  // twice and have it told twice.
  comps.clear();
  for (auto* c : entity().GetComponentsInChildren<UIBehaviour_Component>(true))
    comps.emplace_back(c);
  if (UISystem* s = uiSystem.get())
    subscriptions().Add(*s, s->onStateChanged,
                        engine::Callback<UIState*>::Bind<&UIBehaviour::HandleStateChanged>(this));
}

void UIBehaviour::OnFirstFrame() {
  if (!referencesAssigned_) AssignReferences();
}

void UIBehaviour::Validate(engine::ContentReport& report) const {
  std::string where = entity().path();
  if (!DirectChild(entity(), kContentName))
    report.Error(where, "a screen needs a direct child named \"Content\" (what it moves)");
  if (!engine::ui::GetRectTransform(entity()))
    report.Error(where, "a screen needs a layout rectangle (\"transformType\": \"RectTransform\")");
  if (!uiSystem) report.Error(where, "a screen needs its \"uiSystem\"");
  if (activeStates.empty()) report.Warning(where, "the screen lists no state: it never opens");
}

// Compares by identity, not by content. A null state would match an entry whose reference is
// empty, so callers rule null out first.
bool UIBehaviour::Lists(const UIState* state) const {
  return std::any_of(activeStates.begin(), activeStates.end(),
                     [state](const engine::Ref<UIState>& s) { return s.get() == state; });
}

void UIBehaviour::UISystem_OnStateChanged(UIState* state) {
  // No state at all (a dialog closed with nothing to go back to) lists no
  // screen, so every open one closes.
  bool listed = state && Lists(state);
  if (state && state->isPopUp && !listed) return;  // drawn over this screen, which stays as it is
  // Both if-chains test the same old _isOpen, because the flag changes only in OnOpened and
  // OnClosed. Add-ons called from here therefore still see the previous value. Going from one
  // listed state to another matches neither branch and starts nothing. In a scene without an
  // engine the content stays put, but the flag and callbacks below still follow the state.
  if (listed && !_isOpen)
    ActivateContent();
  else if (!listed && _isOpen)
    DeactivateContent();

  if (listed && !_isOpen) {
    OnOpened();
    // Set after onOpen has fired, so its listeners do not see the new state here yet; likewise
    // onClose listeners can still read the state the screen was open in.
    currentActiveState = state;
    if (engine::Trace::enabled()) engine::Trace::Write("screen " + entity().name() + " opened");
  } else if (_isOpen && !listed) {
    OnClosed();
    currentActiveState = nullptr;
    if (engine::Trace::enabled()) engine::Trace::Write("screen " + entity().name() + " closed");
  }
}

void UIBehaviour::OnOpened() {
  // The flag comes before the callback, so a listener that asks IsOpen gets the new answer.
  _isOpen = true;
  onOpen.Fire();
}

void UIBehaviour::OnClosed() {
  _isOpen = false;
  onClose.Fire();
}

void UIBehaviour::AssignReferences() {
  if (referencesAssigned_) return;
  // Must be set before the work below: InstantHide at the end calls AssignReferences again, and
  // without the flag the two would call each other endlessly.
  referencesAssigned_ = true;
  _content = DirectChild(entity(), kContentName);
  _canvasGroup = GetComponent<GroupFader>();
  _canvas = engine::ui::GetRectTransform(entity());
  _activePoint = Vec3{0, 0, 0};
  // Computed once: later changes of the screen's size do not move it.
  float height = (_canvas ? _canvas->rect().height : 0) + 1;
  // With a rectangle 1080 high, FromBottom parks the content at y = -1081 and FromTop at y = 1081,
  // one unit past the full height. Without a rectangle the offset is just 1.
  switch (transition) {
    case ScreenTransition::FromLeft:
      _inactivePoint = {-kSideDistance, _activePoint.y, _activePoint.z};
      break;
    case ScreenTransition::FromRight:
      _inactivePoint = {kSideDistance, _activePoint.y, _activePoint.z};
      break;
    case ScreenTransition::FromBottom:
      _inactivePoint = {_activePoint.x, -height, _activePoint.z};
      break;
    case ScreenTransition::FromTop:
      _inactivePoint = {_activePoint.x, height, _activePoint.z};
      break;
    // Dissolve, Scale and Fade have no side of their own and park at x = -2048.
    default:
      _inactivePoint = {-kParkDistance, 0, 0};
      break;
  }
  if (!_content)
    WarnOnce(warnedNoContent_, "screen " + entity().path() +
                                   " has no \"Content\" child; it opens and closes without "
                                   "moving anything");
  if (!_isOpen) InstantHide();
}

// Where the content rests when its layout alone places it: the middle of the
// screen unless its layout rectangle is off the middle (a SafeArea fitted to
// a notch). The open and closed places are counted from there.
Vec3 UIBehaviour::Home(const engine::Entity& content) {
  if (const auto* rt = dynamic_cast<const engine::ui::RectTransform*>(&content.transform())) {
    const engine::Vec2 at = rt->AnchorReferencePoint();
    return {at.x, at.y, 0};
  }
  // Content without a layout rectangle is counted from its parent's origin.
  return {};
}

void UIBehaviour::InstantHide() {
  // Callers may come before the first frame, when the inactive point is not computed yet.
  AssignReferences();
  if (engine::Entity* c = _content.get())
    c->transform().SetLocalPosition(Home(*c) + _inactivePoint);
}

void UIBehaviour::InstantShow() {
  AssignReferences();
  if (engine::Entity* c = _content.get()) c->transform().SetLocalPosition(Home(*c) + _activePoint);
}

engine::TweenEngine* UIBehaviour::BeginTransition() {
  AssignReferences();
  engine::Engine* e = scene().engineIfAny();
  if (!e) return nullptr;
  // With reduced motion every screen changes by fading only.
  reducedMotion_ = MotionSettings::ReducedIn(scene());
  shownTransition_ = reducedMotion_ ? ScreenTransition::Fade : transition;
  return &e->uiTweens();
}

engine::Tween UIBehaviour::SlideContent(engine::TweenEngine& tweens, engine::Transform& content,
                                        Vec3 to, Vec3 settleAt) {
  // The completion reaches the transform through a Ref and tests it, as the content may be gone
  // when the slide ends. On opening settleAt equals the target; on closing it is the parking
  // place.
  engine::Ref<engine::Transform> target = &content;
  return tweens.LocalMove(content, to, time).SetAutoKill(true).OnComplete([target, settleAt] {
    if (auto* t = target.get()) t->SetLocalPosition(settleAt);
  });
}

engine::Tween UIBehaviour::FadeGroup(engine::TweenEngine& tweens, GroupFader& fader, float alpha) {
  GroupFader* f = &fader;
  return tweens.To(
      f, [f] { return f->alpha(); }, [f](float a) { f->SetAlpha(a); }, alpha, time);
}

void UIBehaviour::ActivateContent() {
  engine::TweenEngine* transitionTweens = BeginTransition();
  if (!transitionTweens) return;
  auto& tweens = *transitionTweens;
  engine::Entity* content = _content.get();
  if (content) {
    engine::Transform& t = content->transform();
    const Vec3 home = Home(*content);
    // Starts from the closed place even if an earlier closing left the content elsewhere. FromLeft
    // thus runs from 4096 left of home to home.
    t.SetLocalPosition(home + _inactivePoint);
    if (shownTransition_ == ScreenTransition::Fade)
      InstantShow();
    else
      SlideContent(tweens, t, home + _activePoint, home + _activePoint).SetEase(Ease::Linear);
  }
  // The group fades in with every transition, not only Fade and Dissolve, because each closing
  // ends with alpha 0.
  if (GroupFader* fader = _canvasGroup.get()) FadeGroup(tweens, *fader, 1.0f).SetEase(Ease::Linear);
  if (content && shownTransition_ == ScreenTransition::Scale)
    tweens.LocalScale(content->transform(), Vec3{1, 1, 1}, time).SetEase(Ease::Linear);

  // Collected at the first opening and kept, so animateables added or activated later do not pop
  // in.
  if (!animateablesCollected_) {
    animateablesCollected_ = true;
    for (auto* a : entity().GetComponentsInChildren<UIAnimateable>(false))
      _animateables.emplace_back(a);
  }
  // Counts only the entries that pop in, so one that is gone leaves no gap in the stagger. The
  // third starts after 2 * 0.025 = 0.05 s and, with a time of 0.5, is full size at 0.55 s.
  int index = 0;
  for (auto& ref : _animateables) {
    UIAnimateable* a = ref.get();
    if (!a) continue;
    engine::Transform& t = a->transform();
    // Full size is set directly, and no tween means no completion, so the flourish is not
    // restarted either.
    if (reducedMotion_) {  // no pop-in
      t.SetLocalScale(Vec3{1, 1, 1});
      continue;
    }
    t.SetLocalScale(Vec3{0, 0, 0});
    engine::Ref<engine::Entity> owner = &a->entity();
    tweens.LocalScale(t, Vec3{1, 1, 1}, time)
        .SetEase(Ease::Linear)
        .SetDelay(static_cast<float>(index) * kAnimateableStagger)
        .OnComplete([owner] {
          if (engine::Entity* en = owner.get())
            if (auto* flourish = en->GetComponent<TweenAnimation>()) flourish->Restart();
        });
    ++index;
  }
  for (auto& c : comps)
    if (auto* comp = c.get()) comp->Activated();
}

void UIBehaviour::DeactivateContent() {
  engine::TweenEngine* transitionTweens = BeginTransition();
  if (!transitionTweens) return;
  auto& tweens = *transitionTweens;
  engine::Entity* content = _content.get();
  if (content) {
    // Puts the content at its open place first, so that it leaves from there even when the opening
    // slide had not finished.
    InstantShow();
    // With FromLeft the content slides from home to 4096 on the right, then jumps to 4096 on the
    // left, ready for the next opening. Fade parks it at once.
    if (shownTransition_ == ScreenTransition::Fade)
      InstantHide();
    else  // leaves on the side opposite to the one it came from, then is parked
      SlideContent(tweens, content->transform(), Home(*content) - _inactivePoint,
                   Home(*content) + _inactivePoint)
          .SetEase(Ease::Linear);
  }
  GroupFader* fader = _canvasGroup.get();
  // Only Dissolve lowers the alpha gradually; the others keep it until the delayed call below.
  if (fader && shownTransition_ == ScreenTransition::Dissolve)
    FadeGroup(tweens, *fader, 0.0f).SetAutoKill(true);
  if (content && shownTransition_ == ScreenTransition::Scale)
    tweens.LocalScale(content->transform(), Vec3{0, 0, 0}, time)
        .SetEase(Ease::Linear)
        .SetAutoKill(true);
  for (auto& c : comps)
    if (auto* comp = c.get()) comp->Deactivated();
  engine::Ref<GroupFader> faderRef = fader;
  // Brings alpha to 0 once the transition time is over, whichever transition was shown. The early
  // return above ensures that the scene has an engine here, and the Ref covers a fader that is
  // missing or gone by then.
  scene().engine().uiScheduler().CallDelayed(time, [faderRef] {
    if (GroupFader* f = faderRef.get()) f->SetAlpha(0);
  });
}

}  // namespace MIRN::Systems::UI

/*
 * Plays one configurable tween on its own entity: a scale, a move, or the alpha of a group or a
 * graphic. Play and Restart build the tween through Make when none is active and otherwise reuse
 * the handle `tween_`. Reduced motion comes first: both then settle instead of playing, and a
 * change of the setting arrives in OnMotionChanged, which settles the tween or starts an
 * autoplaying one.
 */
#include "framework/ui/tween_animation.h"

#include "platform/core/reflection.h"

#include "framework/ui/motion_settings.h"
#include "framework/ui/ui_diagnostics.h"
#include "platform/engine/engine.h"
#include "platform/time/ease.h"
#include "platform/ui/graphic.h"
#include "platform/ui/group_fader.h"

namespace MIRN::Systems::UI {

using engine::ui::Graphic;
using engine::ui::GroupFader;

void TweenAnimation::Describe(engine::TypeBuilder<TweenAnimation>& t) {
  t.Field("animationType", &TweenAnimation::animationType,
          "What is animated: scale, position, group alpha or graphic alpha");
  t.Field("endValue", &TweenAnimation::endValue, "Scale or position reached");
  t.Field("endAlpha", &TweenAnimation::endAlpha, "Alpha reached");
  t.Field("useFrom", &TweenAnimation::useFrom,
          "Starts from `from` / `fromAlpha` instead of the current value");
  t.Field("from", &TweenAnimation::from, "Starting scale or position when useFrom is set");
  t.Field("fromAlpha", &TweenAnimation::fromAlpha, "Starting alpha when useFrom is set");
  t.Field("duration", &TweenAnimation::duration, "Seconds one pass takes");
  t.Field("delay", &TweenAnimation::delay, "Seconds before it starts");
  t.Field("ease", &TweenAnimation::ease, "Easing curve name (\"Linear\", \"OutBack\", ...)");
  t.Field("loops", &TweenAnimation::loops, "Passes played; -1 repeats for ever");
  t.Field("loopType", &TweenAnimation::loopType,
          "How passes follow each other: restart, back and forth, or add up");
  t.Field("relative", &TweenAnimation::relative, "Treats the end values as offsets from the start");
  t.Field("autoPlay", &TweenAnimation::autoPlay, "Plays when the component is first enabled");
  t.Method("Restart", &TweenAnimation::Restart, "Rewinds to the start and plays again");
  t.Method("Play", &TweenAnimation::Play, "Plays from where it is");
}

void TweenAnimation::OnEnabled() {
  if (MotionSettings* motion = MotionSettings::Of(scene()))
    subscriptions().Add(*motion, motion->onChanged,
                        engine::Callback<bool>::Bind<&TweenAnimation::OnMotionChanged>(this));
  // A tween still active from an earlier enabling is left as it is.
  if (autoPlay && !tween_.IsActive()) Play();
}

void TweenAnimation::OnMotionChanged(bool reduced) {
  if (reduced) {
    Settle();
  } else if (autoPlay && !tween_.IsActive()) {
    // Settle killed the earlier tween, so this builds a new one. Without `autoPlay` the animation
    // waits for the next Play or Restart.
    Play();
  }
}

void TweenAnimation::Settle() {
  // At its end value, where a bump or a pulse comes to rest.
  if (tween_.IsActive()) tween_.Complete();
  // Once killed, the tween is no longer reused, so the next Play or Restart goes through Make.
  tween_.Kill();
}

void TweenAnimation::Validate(engine::ContentReport& report) const {
  if (!engine::EaseFromName(ease))
    report.Error(entity().path(), "TweenAnimation: unknown ease \"" + ease + "\"");
  // Only the alpha kinds need a component of their own; scale and move work on the transform.
  if (animationType == TweenAnimationType::GroupAlpha && !GetComponent<GroupFader>())
    report.Error(entity().path(), "TweenAnimation of the group alpha needs a GroupFader");
  if (animationType == TweenAnimationType::GraphicAlpha && !GetComponent<Graphic>())
    report.Error(entity().path(), "TweenAnimation of the graphic alpha needs an Image or a Text");
}

bool TweenAnimation::MotionReduced() const {
  return MotionSettings::ReducedIn(scene());
}

void TweenAnimation::Restart() {
  // A flourish (a pulse, a bump) is left out with reduced motion; one that
  // is running settles at its end.
  if (MotionReduced()) return Settle();
  // An active tween keeps the values it was built with: a changed `duration` or `endValue` is read
  // only when Make runs again.
  if (tween_.IsActive())
    tween_.Restart();
  else
    Make();
}

void TweenAnimation::Play() {
  if (MotionReduced()) return Settle();
  if (tween_.IsActive())
    tween_.Play();
  else
    Make();
}

void TweenAnimation::Rewind() {
  tween_.Rewind();
}

// Builds the tween from the fields and stores it in `tween_`. Both ways of returning false come
// before any write, so the target and the old handle stay as they were.
bool TweenAnimation::Make() {
  engine::Engine* e = scene().engineIfAny();
  if (!e || MotionReduced()) return false;
  auto& tweens = e->tweens();
  engine::Transform& t = transform();
  switch (animationType) {
    case TweenAnimationType::LocalScale:
      // The start value is written to the target at once, before the tween exists, so it already
      // shows during `delay`.
      if (useFrom) t.SetLocalScale(from);
      tween_ = tweens.LocalScale(t, endValue, duration);
      break;
    case TweenAnimationType::LocalMove:
      if (useFrom) t.SetLocalPosition(from);
      tween_ = tweens.LocalMove(t, endValue, duration);
      break;
    case TweenAnimationType::GroupAlpha:
    case TweenAnimationType::GraphicAlpha: {
      GroupFader* fader = GetComponent<GroupFader>();
      Graphic* graphic = GetComponent<Graphic>();
      bool group = animationType == TweenAnimationType::GroupAlpha;
      // Tests just the component that the chosen kind fades; the other may be absent.
      if (group ? !fader : !graphic) {
        WarnOnce(warnedNoTarget_,
                 "TweenAnimation on " + entity().path() + " has nothing to fade; it does not play");
        return false;
      }
      if (group) {
        if (useFrom) fader->SetAlpha(fromAlpha);
        tween_ = tweens.To(
            fader, [fader] { return fader->alpha(); }, [fader](float a) { fader->SetAlpha(a); },
            endAlpha, duration);
      } else {
        if (useFrom) graphic->SetAlpha(fromAlpha);
        tween_ = tweens.To(
            graphic, [graphic] { return graphic->alpha(); },
            [graphic](float a) { graphic->SetAlpha(a); }, endAlpha, duration);
      }
      break;
    }
  }
  // With `relative` the end is an offset: from x = 10, an `endValue` of x = 5 ends at 15 instead
  // of 5.
  tween_.SetEase(ease).SetDelay(delay).SetLoops(loops, loopType).SetRelative(relative);
  // Keeps the finished tween for Restart and Rewind. Otherwise a replay would go through Make,
  // which without `useFrom` sets out from where the last pass ended.
  tween_.SetAutoKill(false);
  return true;
}

}  // namespace MIRN::Systems::UI

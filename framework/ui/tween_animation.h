// TweenAnimation: a tween authored on an entity, played by the tween engine.
// It drives the entity's local scale or local position, or the alpha of its
// group fader or of its graphic, from the value the target has when it
// starts (or from `from` when useFrom is set) to `endValue` / `endAlpha`.
// The tween is kept after it finishes, so Restart rewinds it to its start and
// plays it forward again (a display's change animation, an animateable's
// flourish). With autoPlay it first plays when the component is enabled.
// With the engine's reduced motion it does not play: Restart and Play, and
// the switch to reduced motion, put a running tween at its end and drop it;
// switched back, an autoPlay tween plays again.
#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/entity.h"
#include "platform/time/tween.h"

namespace MIRN::Systems::UI {

enum class TweenAnimationType { LocalScale, LocalMove, GroupAlpha, GraphicAlpha };

class TweenAnimation : public engine::Component {
 public:
  static void Describe(engine::TypeBuilder<TweenAnimation>& t);

  void OnEnabled() override;
  void Validate(engine::ContentReport& report) const override;

  // Plays from the start (making the tween on first use).
  void Restart();
  // Plays the tween once made, or makes and plays it.
  void Play();
  // Puts the start value back and pauses.
  void Rewind();
  bool IsPlaying() const { return tween_.IsPlaying(); }

  TweenAnimationType animationType = TweenAnimationType::LocalScale;
  engine::Vec3 endValue{1, 1, 1};
  float endAlpha = 1;
  bool useFrom = false;
  engine::Vec3 from;
  float fromAlpha = 0;
  float duration = 1;
  float delay = 0;
  std::string ease = "OutQuad";
  int loops = 1;
  engine::LoopType loopType = engine::LoopType::Restart;
  bool relative = false;
  bool autoPlay = false;

 private:
  bool Make();
  bool MotionReduced() const;
  void OnMotionChanged(bool reduced);
  void Settle();
  engine::Tween tween_;
  bool warnedNoTarget_ = false;
};

}  // namespace MIRN::Systems::UI

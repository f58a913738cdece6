#include "platform/time/tween_engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/scene/scene.h"

namespace engine {
namespace {

// A plain tween target whose death the test controls.
struct Target : Object {
  float value = 0;
};

TEST(Ease, CurvesMatchTheirStandardShape) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  const Case cases[] = {
      {Ease::Linear, 0.5f, 0.5f},          {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},        {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InCubic, 0.5f, 0.125f},       {Ease::InOutCubic, 0.75f, 0.9375f},
      {Ease::OutQuart, 0.5f, 0.9375f},     {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::InSine, 0.5f, 0.2928932f},    {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::OutExpo, 0.5f, 0.96875f},     {Ease::InCirc, 0.5f, 0.1339746f},
      {Ease::OutBack, 0.5f, 1.0876975f},   {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutElastic, 0.5f, 1.015625f}, {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f},   {Ease::InOutBounce, 0.5f, 0.5f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 1e-5f) << EaseName(c.ease);
  for (int i = 0; i < kEaseCount; ++i) {
    Ease e = static_cast<Ease>(i);
    EXPECT_EQ(Evaluate(e, 0.0f), 0.0f) << EaseName(e);
    EXPECT_EQ(Evaluate(e, 1.0f), 1.0f) << EaseName(e);
    EXPECT_NEAR(Evaluate(e, 0.999f), 1.0f, 0.05f) << EaseName(e);  // continuous at the end
    EXPECT_EQ(EaseFromName(EaseName(e)), e);
  }
  EXPECT_EQ(EaseFromName("OutBack"), Ease::OutBack);
  EXPECT_EQ(EaseFromName("outback"), std::nullopt);
  EXPECT_EQ(EaseFromName(""), std::nullopt);
}

class TweenTest : public ::testing::Test {
 protected:
  void Step(float seconds, int times = 1) {
    for (int i = 0; i < times; ++i) tweens_.Update(seconds);
  }
  TweenEngine tweens_;
  Target target_;
};

TEST_F(TweenTest, LoopTypesEndAndPassThroughWhereTheyShould) {
  struct Case {
    LoopType type;
    int loops;
    float at1_25;  // value 1.25 s in (duration 1 s, 0 -> 10, linear)
    float end;
  };
  const Case cases[] = {
      {LoopType::Restart, 3, 2.5f, 10.0f},
      {LoopType::Yoyo, 2, 7.5f, 0.0f},
      {LoopType::Yoyo, 3, 7.5f, 10.0f},
      {LoopType::Incremental, 3, 12.5f, 30.0f},
  };
  for (const Case& c : cases) {
    TweenEngine tweens;
    float value = 0;
    int completions = 0;
    Tween t = tweens.To(nullptr, &value, 10.0f, 1.0f)
                  .SetEase(Ease::Linear)
                  .SetLoops(c.loops, c.type)
                  .OnComplete([&] { ++completions; });
    for (int i = 0; i < 5; ++i) tweens.Update(0.25f);
    EXPECT_FLOAT_EQ(value, c.at1_25) << c.loops;
    for (int i = 0; i < 20; ++i) tweens.Update(0.25f);
    EXPECT_FLOAT_EQ(value, c.end) << c.loops;
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(t.IsActive());
  }
}

TEST_F(TweenTest, LeftoverTimeCarriesSoInfiniteYoyoDoesNotDrift) {
  float value = 0;
  tweens_.To(nullptr, &value, 1.0f, 0.1f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
  // 1/60 s frames never line up with the 0.1 s loop ends; after 10 s (100
  // loops) the phase must be where the clock says, not shifted by rounding.
  for (int i = 0; i < 603; ++i) tweens_.UpdateTicks(kDefaultFrameStep);
  // 603 frames = 10.05 s + 201 ns: half way through an even (forward) loop.
  EXPECT_NEAR(value, 0.5f, 1e-4f);
  EXPECT_EQ(tweens_.activeCount(), 1u);
}

TEST_F(TweenTest, RelativeEndsAtStartPlusGivenAndStartIsReadAfterTheDelay) {
  target_.value = 5;
  tweens_.To(&target_, &target_.value, 3.0f, 1.0f).SetRelative().SetEase(Ease::Linear);
  float delayed = 0;
  tweens_.To(nullptr, &delayed, 10.0f, 1.0f).SetDelay(0.5f).SetEase(Ease::Linear);
  Step(0.25f);
  delayed = 2;  // changed during the delay: the tween starts from here
  Step(0.25f);
  EXPECT_FLOAT_EQ(delayed, 2.0f);
  Step(0.5f);
  EXPECT_FLOAT_EQ(delayed, 6.0f);
  EXPECT_FLOAT_EQ(target_.value, 8.0f);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  EXPECT_EQ(tweens_.defaultEase, Ease::OutQuad);
  float value = 0;
  tweens_.To(nullptr, &value, 1.0f, 1.0f);
  Step(0.5f);
  EXPECT_FLOAT_EQ(value, 0.75f);
}

TEST_F(TweenTest, KillWithAndWithoutCompletion) {
  struct Case {
    bool complete;
    LoopType type;
    int loops;
    float value;  // after killing half way through the first loop
    int completions;
  };
  const Case cases[] = {
      {false, LoopType::Restart, 1, 5.0f, 0},
      {true, LoopType::Restart, 1, 10.0f, 1},
      {true, LoopType::Yoyo, 2, 0.0f, 1},  // a pulse snaps back to where it began
      {true, LoopType::Incremental, 2, 20.0f, 1},
      {true, LoopType::Restart, -1, 10.0f, 1},  // infinite: the end of the current loop
  };
  for (const Case& c : cases) {
    TweenEngine tweens;
    float value = 0;
    int completions = 0;
    Tween t = tweens.To(nullptr, &value, 10.0f, 1.0f)
                  .SetEase(Ease::Linear)
                  .SetLoops(c.loops, c.type)
                  .OnComplete([&] { ++completions; });
    tweens.Update(0.5f);
    t.Kill(c.complete);
    EXPECT_FLOAT_EQ(value, c.value) << c.complete << int(c.type);
    EXPECT_EQ(completions, c.completions);
    EXPECT_FALSE(t.IsActive());
    t.Kill(true);  // stale: nothing
    tweens.Update(1.0f);
    EXPECT_EQ(completions, c.completions);
    EXPECT_FLOAT_EQ(value, c.value);
  }
}

TEST_F(TweenTest, KillWithCompletionBeforeTheStartUsesTheCurrentValue) {
  target_.value = 4;
  tweens_.To(&target_, &target_.value, 1.0f, 0.1f)
      .SetRelative()
      .SetLoops(2, LoopType::Yoyo)
      .Kill(true);
  EXPECT_FLOAT_EQ(target_.value, 4.0f);
  tweens_.To(&target_, &target_.value, 1.0f, 0.1f).SetRelative().Kill(true);
  EXPECT_FLOAT_EQ(target_.value, 5.0f);
}

TEST_F(TweenTest, FinishedTweenWithoutAutoKillCanBeRestartedRewoundAndCompleted) {
  float value = 0;
  int completions = 0;
  Tween t = tweens_.To(nullptr, &value, 10.0f, 1.0f)
                .SetEase(Ease::Linear)
                .SetAutoKill(false)
                .OnComplete([&] { ++completions; });
  Step(1.5f);
  EXPECT_FLOAT_EQ(value, 10.0f);
  EXPECT_TRUE(t.IsActive());
  EXPECT_TRUE(t.IsComplete());
  EXPECT_FALSE(t.IsPlaying());

  value = 99;  // restart replays from the captured start, not from here
  t.Restart();
  EXPECT_FLOAT_EQ(value, 0.0f);
  EXPECT_TRUE(t.IsPlaying());
  Step(0.5f);
  EXPECT_FLOAT_EQ(value, 5.0f);

  t.Rewind();
  EXPECT_FLOAT_EQ(value, 0.0f);
  EXPECT_FALSE(t.IsPlaying());
  Step(0.5f);
  EXPECT_FLOAT_EQ(value, 0.0f);

  t.Complete();
  EXPECT_FLOAT_EQ(value, 10.0f);
  EXPECT_EQ(completions, 2);
  EXPECT_TRUE(t.IsActive());
  t.Kill();
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, PauseHoldsTheTimelineAndPlayGoesOn) {
  float value = 0;
  Tween t = tweens_.To(nullptr, &value, 1.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
  Step(0.25f);
  t.Pause();  // in the delay
  Step(1.0f);
  EXPECT_FLOAT_EQ(value, 0.0f);
  EXPECT_FALSE(t.IsPlaying());
  t.Play();
  Step(0.5f);  // 0.25 s of delay left, then 0.25 s of the tween
  EXPECT_FLOAT_EQ(value, 0.25f);
  t.Pause();
  Step(5.0f);
  t.Play();
  Step(0.5f);
  EXPECT_FLOAT_EQ(value, 0.75f);
}

TEST_F(TweenTest, TweenWhoseTargetDiesIsDroppedWithoutTouchingIt) {
  auto owned = std::make_unique<Target>();
  int completions = 0;
  Tween t = tweens_.To(owned.get(), &owned->value, 1.0f, 1.0f).OnComplete([&] { ++completions; });
  Step(0.5f);
  ObjectLiveness::MarkDestroyed(*owned);
  owned.reset();  // freed: any touch is a use after free under ASan
  EXPECT_FALSE(t.IsActive());
  Step(1.0f);
  t.Kill(true);
  tweens_.KillAll(true);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tweens_.activeCount(), 0u);
}

TEST_F(TweenTest, TransformTweensDropWhenTheEntityIsDestroyed) {
  Scene scene;
  Entity* parent = scene.CreateEntity("parent");
  parent->transform().SetPosition({10, 0, 0});
  Entity* child = scene.CreateEntity("child", &parent->transform());
  tweens_.Move(child->transform(), {20, 0, 0}, 1.0f).SetEase(Ease::Linear);
  tweens_.LocalScale(child->transform(), {3, 3, 3}, 1.0f).SetEase(Ease::Linear);
  Step(0.5f);
  EXPECT_FLOAT_EQ(child->transform().position().x, 15.0f);
  EXPECT_FLOAT_EQ(child->transform().localScale().y, 2.0f);
  scene.Destroy(parent);
  scene.RunDestructionPass();
  Step(0.25f);
  EXPECT_EQ(tweens_.activeCount(), 0u);
}

// Neighbouring tweens of different kinds, eases, owners and directions are
// each updated by their own curve; a dead target among them is dropped
// without touching it or its neighbours, and tweens made by a callback early
// in an update (the storage grows) leave the rest of that update intact.
TEST_F(TweenTest, MixedNeighboursKeepTheirOwnCurveWhenOneTargetDies) {
  struct Case {
    bool vec3;
    Ease ease;
    bool owned;
    bool yoyo;  // two 0.4 s loops instead of one 1 s loop
  };
  const Case cases[] = {
      {false, Ease::Linear, true, false},  {false, Ease::Linear, false, false},
      {false, Ease::InQuad, true, false},  {false, Ease::InQuad, true, false},  // dies
      {true, Ease::OutQuad, true, false},  {true, Ease::OutQuad, false, false},
      {false, Ease::OutBack, true, true},  {false, Ease::OutBack, true, false},
      {true, Ease::InOutSine, true, true}, {false, Ease::Linear, true, true},
  };
  constexpr size_t kDies = 3;
  struct Owner : Object {
    float value = 0;
    Vec3 vec;
  };
  std::vector<std::unique_ptr<Owner>> owners;
  float first = 0;
  std::vector<float> made(100);
  tweens_.To(nullptr, &first, 1.0f, 0.25f).SetEase(Ease::Linear).OnComplete([&] {
    for (float& m : made) tweens_.To(&target_, &m, 1.0f, 1.0f);
  });
  for (const Case& c : cases) {
    owners.push_back(std::make_unique<Owner>());
    Owner* o = owners.back().get();
    Object* owner = c.owned ? o : nullptr;
    Tween t = c.vec3 ? tweens_.To(owner, &o->vec, Vec3{10, 20, 30}, c.yoyo ? 0.4f : 1.0f)
                     : tweens_.To(owner, &o->value, 10.0f, c.yoyo ? 0.4f : 1.0f);
    t.SetEase(c.ease);
    if (c.yoyo) t.SetLoops(2, LoopType::Yoyo);
  }
  Step(0.25f);
  EXPECT_EQ(tweens_.activeCount(), 110u);  // the first one completed and made 100
  ObjectLiveness::MarkDestroyed(*owners[kDies]);
  owners[kDies].reset();  // freed: any touch is a use after free under ASan
  Step(0.25f);
  EXPECT_EQ(tweens_.activeCount(), 109u);
  EXPECT_FLOAT_EQ(made.back(), 0.4375f);  // OutQuad, 0.25 s after the update that made it
  for (size_t i = 0; i < std::size(cases); ++i) {
    if (i == kDies) continue;
    const Case& c = cases[i];
    // 0.5 s in: half way, or 0.1 s into the backward loop (0.75 of it left).
    float e = Evaluate(c.ease, c.yoyo ? 0.75f : 0.5f);
    if (c.vec3) {
      EXPECT_FLOAT_EQ(owners[i]->vec.x, 10 * e) << i;
      EXPECT_FLOAT_EQ(owners[i]->vec.z, 30 * e) << i;
    } else {
      EXPECT_FLOAT_EQ(owners[i]->value, 10 * e) << i;
    }
  }
}

TEST_F(TweenTest, CallbacksDuringAnUpdateMayMakeAndKillTweens) {
  float a = 0, later = 0, made = 0;
  Tween laterTween;
  tweens_.To(nullptr, &a, 1.0f, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
    laterTween.Kill();
    tweens_.To(nullptr, &made, 1.0f, 1.0f).SetEase(Ease::Linear);
  });
  laterTween = tweens_.To(nullptr, &later, 1.0f, 1.0f).SetEase(Ease::Linear);
  Step(0.5f);
  EXPECT_FLOAT_EQ(a, 1.0f);
  EXPECT_FLOAT_EQ(later, 0.0f);  // killed before its turn: skipped
  EXPECT_FLOAT_EQ(made, 0.0f);   // made during the update: first updated in the next
  Step(0.25f);
  EXPECT_FLOAT_EQ(made, 0.25f);
  EXPECT_EQ(tweens_.activeCount(), 1u);
}

TEST_F(TweenTest, AccessorTweensAndEaseByName) {
  ScopedConsoleCapture capture;
  float alpha = 1;
  Vec3 offset{};
  tweens_
      .To(
          &target_, [&] { return alpha; }, [&](float v) { alpha = v; }, 0.0f, 1.0f)
      .SetEase("Linear");
  tweens_
      .To(
          &target_, [&] { return offset; }, [&](const Vec3& v) { offset = v; }, Vec3{2, 4, 6}, 1.0f)
      .SetEase("NoSuchCurve");  // unknown: warned, the default ease stays
  Step(0.5f);
  EXPECT_FLOAT_EQ(alpha, 0.5f);
  EXPECT_FLOAT_EQ(offset.y, 3.0f);  // OutQuad at 0.5
  ASSERT_EQ(capture.texts().size(), 1u);
  EXPECT_NE(capture.texts()[0].find("NoSuchCurve"), std::string::npos);
  tweens_.KillAll(&target_);
  EXPECT_EQ(tweens_.activeCount(), 0u);
}

TEST_F(TweenTest, TweenMadeEarlierInAFrameStartsWithoutAdvancing) {
  float value = 0;
  tweens_.BeginFrame();
  tweens_.To(nullptr, &value, 1.0f, 1.0f).SetEase(Ease::Linear);
  Step(0.25f);  // the frame it was made in: starts at its own time
  EXPECT_FLOAT_EQ(value, 0.0f);
  Step(0.25f);
  EXPECT_FLOAT_EQ(value, 0.25f);
}

TEST_F(TweenTest, RestartFromItsOwnCompletionLosesNoTime) {
  float value = 0;
  int completions = 0;
  Tween t;
  t = tweens_.To(nullptr, &value, 1.0f, 0.5f)
          .SetEase(Ease::Linear)
          .SetAutoKill(false)
          .OnComplete([&] {
            if (++completions == 1) t.Restart();
          });
  tweens_.BeginFrame();  // as the engine does; the restart must not skip the next update
  Step(0.5f);
  EXPECT_FLOAT_EQ(value, 0.0f);  // completed at 1, restarted to the start
  tweens_.BeginFrame();
  Step(0.25f);
  EXPECT_FLOAT_EQ(value, 0.5f);
  Step(0.25f, 2);
  EXPECT_EQ(completions, 2);
  EXPECT_TRUE(t.IsComplete());
}

// A pulse restarted mid-way, between frames or inside one (after
// BeginFrame, as a hit in the physics step), keeps its transform, ease,
// duration and loops: the scale snaps back to where it began and the whole
// out-and-back plays again from there, as a fresh pulse would.
TEST_F(TweenTest, ARestartInPlaceKeepsTargetEaseAndDuration) {
  for (bool inFrame : {false, true}) {
    SCOPED_TRACE(inFrame ? "restarted inside a frame" : "restarted between frames");
    Scene scene;
    Transform& pulsed = scene.CreateEntity("Pulsed")->transform();
    Transform& other = scene.CreateEntity("Other")->transform();
    TweenEngine tweens;
    Tween pulse = tweens.LocalScale(pulsed, {1, 1, 1}, 0.4f)
                      .SetRelative()
                      .SetEase(Ease::InQuad)
                      .SetLoops(2, LoopType::Yoyo);
    tweens.Update(0.1f);  // starts: base scale 1
    tweens.Update(0.1f);  // 0.2 s of 0.4 s out, InQuad: 1 + 0.25
    ASSERT_FLOAT_EQ(pulsed.localScale().x, 1.25f);
    other.SetLocalScale({3, 3, 3});

    if (inFrame) tweens.BeginFrame();
    ASSERT_TRUE(pulse.Restart());
    EXPECT_EQ(pulsed.localScale(), (Vec3{1, 1, 1})) << "back where it began";
    EXPECT_EQ(tweens.activeCount(), 1u) << "the same tween, not a new one";
    if (inFrame) tweens.Update(0.1f);  // the frame it was restarted in: its start
    tweens.Update(0.2f);
    EXPECT_FLOAT_EQ(pulsed.localScale().x, 1.25f) << "the same ease over the same duration";
    tweens.Update(0.2f);
    EXPECT_FLOAT_EQ(pulsed.localScale().x, 2.0f) << "out by the relative end, not more";
    tweens.Update(0.2f);
    EXPECT_FLOAT_EQ(pulsed.localScale().x, 1.25f) << "and back along the same curve";
    tweens.Update(0.2f);
    EXPECT_EQ(pulsed.localScale(), (Vec3{1, 1, 1}));
    EXPECT_FALSE(pulse.IsActive()) << "two loops, then auto-killed as before";
    EXPECT_EQ(other.localScale(), (Vec3{3, 3, 3})) << "nothing else was written";
  }
}

// Without auto-kill a tween that ended plays again on Restart, from its
// captured start, as often as it is restarted; with auto-kill it is gone and
// Restart says so, so its owner makes a new one.
TEST_F(TweenTest, ARestartAfterTheEndPlaysAgain) {
  float value = 0;
  int completions = 0;
  Tween kept = tweens_.To(nullptr, &value, 4.0f, 0.5f)
                   .SetEase(Ease::Linear)
                   .SetAutoKill(false)
                   .OnComplete([&] { ++completions; });
  float other = 0;
  Tween gone = tweens_.To(nullptr, &other, 1.0f, 0.5f);
  for (int round = 1; round <= 3; ++round) {
    Step(0.25f);
    EXPECT_FLOAT_EQ(value, 2.0f) << "round " << round;
    Step(0.5f);
    EXPECT_FLOAT_EQ(value, 4.0f) << "round " << round;
    EXPECT_EQ(completions, round);
    EXPECT_TRUE(kept.IsComplete());
    value = -1;
    ASSERT_TRUE(kept.Restart()) << "round " << round;
    EXPECT_FLOAT_EQ(value, 0.0f);
    EXPECT_TRUE(kept.IsPlaying());
  }
  EXPECT_FALSE(gone.Restart());
  EXPECT_FLOAT_EQ(other, 1.0f);
}

// A delay set right after a restart, before the next update, applies to that
// start; once the tween runs, it waits for the next restart.
TEST_F(TweenTest, ADelaySetRightAfterARestartApplies) {
  float value = 0;
  Tween t = tweens_.To(nullptr, &value, 10.0f, 1.0f).SetEase(Ease::Linear).SetAutoKill(false);
  Step(0.5f);
  t.Restart();
  t.SetDelay(0.5f);
  Step(0.5f);
  EXPECT_FLOAT_EQ(value, 0.0f) << "in its new delay";
  Step(0.5f);
  EXPECT_FLOAT_EQ(value, 5.0f);
  t.SetDelay(0);  // running: changes nothing now
  Step(0.25f);
  EXPECT_FLOAT_EQ(value, 7.5f);
  t.Restart();
  Step(0.25f);
  EXPECT_FLOAT_EQ(value, 2.5f) << "the next restart has no delay";
}

TEST_F(TweenTest, ZeroDurationCompletesWhenItStarts) {
  float value = 0;
  int completions = 0;
  tweens_.To(nullptr, &value, 3.0f, 0.0f).SetLoops(3, LoopType::Incremental).OnComplete([&] {
    ++completions;
  });
  Step(0.0f);
  EXPECT_FLOAT_EQ(value, 9.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tweens_.activeCount(), 0u);
}

}  // namespace
}  // namespace engine

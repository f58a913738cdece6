/*
 * Checks how a clock turns steps into integer ticks of game time, either from a fixed step or from
 * a time source it reads on each tick. One second is 1000000000 ticks, and most expectations are
 * exact tick counts, so a rounding slip fails. Scaled and unscaled time are compared side by side.
 */
#include "platform/time/clock.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Clock, SixFramesAtSixtyReachATenthOfASecondFiveDoNot) {
  Clock clock;
  EXPECT_EQ(clock.step(), 16666667);
  // Five steps give 83333335 ticks and the sixth 100000002, just past the 100000000 of a tenth of
  // a second; a step rounded down to 16666666 would end 4 ticks short.
  for (int i = 0; i < 5; ++i) clock.Tick();
  EXPECT_LT(clock.now(), SecondsToTicks(0.1));
  clock.Tick();
  EXPECT_GE(clock.now(), SecondsToTicks(0.1));
  EXPECT_EQ(clock.frameCount(), 6u);
  EXPECT_EQ(clock.deltaTicks(), 16666667);
  EXPECT_FLOAT_EQ(clock.deltaTime(), 1.0f / 60.0f);
  EXPECT_NEAR(clock.time(), 0.1, 1e-6);
}

TEST(Clock, TimeScaleSlowsGameTimeButNotUnscaledTime) {
  Clock clock(SecondsToTicks(0.1));
  clock.timeScale = 0.5f;
  clock.Tick();
  clock.timeScale = 0.0f;
  clock.Tick();
  EXPECT_EQ(clock.now(), SecondsToTicks(0.05));
  EXPECT_EQ(clock.deltaTicks(), 0);
  EXPECT_EQ(clock.unscaledNow(), SecondsToTicks(0.2));
  EXPECT_EQ(clock.unscaledDeltaTicks(), SecondsToTicks(0.1));
  EXPECT_DOUBLE_EQ(clock.unscaledTime(), 0.2);
}

TEST(Clock, RealDriverMeasuresFramesAndClampsAStall) {
  Ticks source = 5'000;
  Clock clock = Clock::Real([&] { return source; });
  EXPECT_TRUE(clock.isReal());
  source += SecondsToTicks(0.02);
  clock.Tick();
  EXPECT_EQ(clock.deltaTicks(), SecondsToTicks(0.02));
  source += SecondsToTicks(3.0);  // a stall
  clock.Tick();
  EXPECT_EQ(clock.deltaTicks(), SecondsToTicks(0.1));
  source -= 100;  // a source that steps back gives an empty frame
  clock.Tick();
  EXPECT_EQ(clock.deltaTicks(), 0);
  // 0.02 s measured, 0.1 s kept of the 3 s stall, then nothing.
  EXPECT_EQ(clock.now(), SecondsToTicks(0.12));
}

TEST(Clock, SecondsBecomeExactTicks) {
  struct Case {
    double seconds;
    Ticks ticks;
  };
  for (Case c : {Case{1.0 / 60, 16666667}, Case{0.1, 100000000}, Case{-0.25, -250000000}})
    EXPECT_EQ(SecondsToTicks(c.seconds), c.ticks) << c.seconds;
  // Float durations mean their decimal value: 1.1f is 1.10000002 s as a double.
  struct FloatCase {
    float seconds;
    Ticks ticks;
  };
  // Widened straight to a double, 1.1f would round to 1100000024 ticks.
  for (FloatCase c : {FloatCase{0.1f, 100000000}, FloatCase{1.1f, 1100000000},
                      FloatCase{0.33f, 330000000}, FloatCase{0.0f, 0}})
    EXPECT_EQ(FloatSecondsToTicks(c.seconds), c.ticks) << c.seconds;
}

}  // namespace
}  // namespace engine

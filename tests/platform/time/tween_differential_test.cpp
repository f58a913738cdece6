// The tween engine updates a tween mid-loop either in a run loop (RunFast:
// flags clear or only asking for the timeline to be anchored, kind Float,
// Vec3, LocalPosition or LocalScale, consecutive records of one kind, ease
// and direction) or the general way (UpdateOne). The run loops are an
// optimisation only, so an engine with them and one without must write the
// same values, bit for bit, on every frame, and complete every tween on the
// same frame with the same value. Each case is one ease under one frame
// schedule, with a tween for every loop setting, mode, delay and kind side by
// side in one engine (see Layout), so runs form, break and resume.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "platform/scene/scene.h"
#include "platform/time/tween_engine.h"

namespace engine {

struct TweenEngineTestAccess {
  static void SetFastRuns(TweenEngine& engine, bool on) { engine.fastRuns_ = on; }
};

namespace {

constexpr float kDuration = 0.25f;
constexpr float kDelay = 0.1f;
// Long enough for several loops of the infinite tweens after every finite
// one has completed (the longest: delay + 3 loops = 0.85 s).
constexpr Ticks kRunLength = 2 * kTicksPerSecond;
// The owners of some tweens are destroyed between the frames around this
// time, mid-loop for most of them: a dead target is dropped untouched.
constexpr Ticks kDeathTime = 2 * kTicksPerSecond / 5;

struct Config {
  LoopType type;
  int loops;  // 0 counts as 1; -1 is infinite
  bool relative;
  bool delayed;
  bool vec3;
  Ease ease;
  bool dies;  // its owner is destroyed at kDeathTime
};

// Every loop setting, mode and delay, for both kinds, on `ease` and on a
// neighbour ease. They are laid out in blocks of four settings, so that run
// loops span several records and break where only the ease changes (float
// `ease` -> float neighbour, Vec3 neighbour -> Vec3 `ease`) and where only
// the kind changes (float neighbour -> Vec3 neighbour, Vec3 `ease` -> the
// next block's float `ease`). Within a block yoyo loops, delayed or not,
// differ only in direction once their phases part.
std::vector<Config> Layout(Ease ease) {
  const Ease other = static_cast<Ease>((static_cast<int>(ease) + 1) % kEaseCount);
  std::vector<Config> settings;
  for (LoopType type : {LoopType::Restart, LoopType::Yoyo, LoopType::Incremental})
    for (int loops : {0, 1, 3, -1})
      for (bool relative : {false, true})
        for (bool delayed : {false, true})
          settings.push_back({type, loops, relative, delayed, false, ease, false});
  const struct {
    bool vec3;
    Ease ease;
  } order[] = {{false, ease}, {false, other}, {true, other}, {true, ease}};
  std::vector<Config> configs;
  for (size_t block = 0; block < settings.size(); block += 4)
    for (const auto& o : order)
      for (size_t k = block; k < block + 4; ++k) {
        Config c = settings[k];
        c.vec3 = o.vec3;
        c.ease = o.ease;
        c.dies = configs.size() % 5 == 2;  // spread over kinds, eases and settings
        configs.push_back(c);
      }
  return configs;
}

std::string Describe(const Config& c) {
  const char* types[] = {"Restart", "Yoyo", "Incremental"};
  return std::string(c.vec3 ? "Vec3 " : "float ") + std::string(EaseName(c.ease)) + " " +
         types[static_cast<int>(c.type)] + " x" + std::to_string(c.loops) +
         (c.relative ? " relative" : " absolute") + (c.delayed ? " delayed" : "") +
         (c.dies ? " dies" : "");
}

bool SameBits(const Vec3& a, const Vec3& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// One engine with a tween per config, made in its first frame.
class Timeline {
 public:
  Timeline(bool fastRuns, const std::vector<Config>& configs)
      : configs_(configs),
        owners_(configs.size()),
        floats_(configs.size()),
        vecs_(configs.size()),
        done_(configs.size()) {
    TweenEngineTestAccess::SetFastRuns(engine_, fastRuns);
    engine_.BeginFrame();  // made during the first frame, as game code does
    for (size_t i = 0; i < configs.size(); ++i) {
      const Config& c = configs[i];
      Tween t;
      if (c.vec3) {
        vecs_[i] = {1.0f, -2.0f, 3.0f};
        t = engine_.To(&owners_[i], &vecs_[i], Vec3{4.0f, 5.0f, -6.0f}, kDuration);
      } else {
        floats_[i] = 2.0f;
        t = engine_.To(&owners_[i], &floats_[i], 5.0f, kDuration);
      }
      t.SetEase(c.ease).SetLoops(c.loops, c.type).SetRelative(c.relative).OnComplete([this, i] {
        done_[i].count++;
        done_[i].frame = frame_;
        done_[i].value = Value(i);
      });
      if (c.delayed) t.SetDelay(kDelay);
      tweens_.push_back(t);
    }
  }

  // Destroys the owners of the tweens that die; their memory stays, so a
  // write to a dead target shows as a difference.
  void KillOwners() {
    for (size_t i = 0; i < configs_.size(); ++i)
      if (configs_[i].dies) ObjectLiveness::MarkDestroyed(owners_[i]);
  }

  void Frame(Ticks dt) {
    if (frame_ > 0) engine_.BeginFrame();
    engine_.UpdateTicks(dt);
    ++frame_;
  }

  Vec3 Value(size_t i) const { return configs_[i].vec3 ? vecs_[i] : Vec3{floats_[i], 0, 0}; }

  struct Done {
    int count = 0;
    int frame = -1;  // the frame whose update fired the callback
    Vec3 value;      // the value the callback saw
  };
  const Done& done(size_t i) const { return done_[i]; }
  const Tween& tween(size_t i) const { return tweens_[i]; }
  size_t activeCount() const { return engine_.activeCount(); }

 private:
  TweenEngine engine_;
  const std::vector<Config>& configs_;
  std::deque<Object> owners_;
  std::vector<float> floats_;  // sized up front: the tweens hold pointers into them
  std::vector<Vec3> vecs_;
  std::vector<Done> done_;
  std::vector<Tween> tweens_;
  int frame_ = 0;
};

struct Schedule {
  const char* name;
  std::vector<Ticks> steps;  // repeated until the run length is reached
};

Ticks Ms(double ms) {
  return SecondsToTicks(ms / 1000.0);
}

const std::vector<Schedule>& Schedules() {
  static const std::vector<Schedule> schedules = {
      {"Step60", {kDefaultFrameStep}},
      {"Step30", {SecondsToTicks(1.0 / 30.0)}},
      // Lands exactly on every delay and loop end.
      {"Step50ms", {Ms(50)}},
      // Uneven, with an empty frame and one frame longer than a whole loop.
      {"Uneven", {Ms(16), Ms(33), Ms(7), 0, Ms(51), Ms(300), Ms(1), Ms(24.5), Ms(90)}},
  };
  return schedules;
}

struct Param {
  Ease ease;
  size_t schedule;
};

class TweenFastPathTest : public ::testing::TestWithParam<Param> {};

TEST_P(TweenFastPathTest, RunLoopsMatchTheGeneralPathEveryFrame) {
  const Ease ease = GetParam().ease;
  const Schedule& schedule = Schedules()[GetParam().schedule];
  const std::vector<Config> configs = Layout(ease);
  Timeline fast(true, configs);
  Timeline general(false, configs);

  std::vector<Vec3> first(configs.size());
  std::vector<bool> moved(configs.size(), false);
  for (size_t i = 0; i < configs.size(); ++i) first[i] = fast.Value(i);

  Ticks now = 0;
  bool killed = false;
  for (int frame = 0; now < kRunLength; ++frame) {
    if (!killed && now >= kDeathTime) {
      fast.KillOwners();
      general.KillOwners();
      killed = true;
    }
    Ticks dt = schedule.steps[frame % schedule.steps.size()];
    now += dt;
    fast.Frame(dt);
    general.Frame(dt);
    ASSERT_EQ(fast.activeCount(), general.activeCount()) << "frame " << frame;
    for (size_t i = 0; i < configs.size(); ++i) {
      Vec3 a = fast.Value(i), b = general.Value(i);
      const Timeline::Done &da = fast.done(i), &db = general.done(i);
      ASSERT_TRUE(SameBits(a, b)) << Describe(configs[i]) << ", frame " << frame << ": fast ("
                                  << a.x << ", " << a.y << ", " << a.z << ") general (" << b.x
                                  << ", " << b.y << ", " << b.z << ")";
      ASSERT_EQ(da.count, db.count) << Describe(configs[i]) << ", frame " << frame;
      ASSERT_EQ(da.frame, db.frame) << Describe(configs[i]) << ", frame " << frame;
      ASSERT_TRUE(SameBits(da.value, db.value)) << Describe(configs[i]) << ", frame " << frame;
      ASSERT_EQ(fast.tween(i).IsActive(), general.tween(i).IsActive())
          << Describe(configs[i]) << ", frame " << frame;
      moved[i] = moved[i] || !SameBits(a, first[i]);
    }
  }

  // Both engines really ran the tweens: every one moved, a finite one
  // completed once with the value it kept, an infinite one is still going,
  // and one whose owner died is gone.
  for (size_t i = 0; i < configs.size(); ++i) {
    const Timeline::Done& d = fast.done(i);
    EXPECT_TRUE(moved[i]) << Describe(configs[i]);
    if (configs[i].dies) {
      EXPECT_FALSE(fast.tween(i).IsActive()) << Describe(configs[i]);
    } else if (configs[i].loops < 0) {
      EXPECT_EQ(d.count, 0) << Describe(configs[i]);
      EXPECT_TRUE(fast.tween(i).IsPlaying()) << Describe(configs[i]);
    } else {
      EXPECT_EQ(d.count, 1) << Describe(configs[i]);
      EXPECT_TRUE(SameBits(d.value, fast.Value(i))) << Describe(configs[i]);
      EXPECT_FALSE(fast.tween(i).IsActive()) << Describe(configs[i]);
    }
  }
}

// Transform tweens restarted in place, as hit pulses are: between frames
// and inside them (after BeginFrame), mid-loop, at a loop end and after
// they ended, some with a delay. Restarted records are anchored by the run
// loops, so both engines must still agree on every frame.
class TransformTimeline {
 public:
  explicit TransformTimeline(bool fastRuns, Ease ease) {
    TweenEngineTestAccess::SetFastRuns(engine_, fastRuns);
    for (int i = 0; i < kCount; ++i) {
      Transform& t = scene_.CreateEntity("T" + std::to_string(i))->transform();
      t.SetLocalPosition({1, 2, 3});
      t.SetLocalScale({1, 1, 1});
      const bool scale = i % 2 == 0;
      Tween tween = scale ? engine_.LocalScale(t, {0.5f, 0.25f, 1}, kDuration)
                          : engine_.LocalMove(t, {-2, 4, 0.5f}, kDuration);
      const LoopType types[] = {LoopType::Restart, LoopType::Yoyo, LoopType::Incremental};
      tween
          .SetEase(i % 3 == 0 ? ease : static_cast<Ease>((static_cast<int>(ease) + 1) % kEaseCount))
          .SetLoops(i % 4 == 0 ? 1 : 2, types[i % 3])
          .SetRelative(i % 5 != 0)
          .SetAutoKill(i % 7 != 0);
      if (i % 6 == 5) tween.SetDelay(kDelay);
      transforms_.push_back(&t);
      tweens_.push_back(tween);
    }
  }

  // Restarts every tween whose turn it is this frame, between frames
  // (before BeginFrame) or inside the frame.
  void Frame(int frame, Ticks dt) {
    auto due = [frame](int i, bool inFrame) {
      return (i + frame) % (inFrame ? 5 : 7) == 0 && (i % 2 == 0) == inFrame;
    };
    for (int i = 0; i < kCount; ++i)
      if (due(i, false)) tweens_[i].Restart();
    engine_.BeginFrame();
    for (int i = 0; i < kCount; ++i)
      if (due(i, true)) tweens_[i].Restart();
    engine_.UpdateTicks(dt);
  }

  Vec3 Value(int i) const {
    return i % 2 == 0 ? transforms_[i]->localScale() : transforms_[i]->localPosition();
  }
  bool Active(int i) const { return tweens_[i].IsActive(); }

  static constexpr int kCount = 60;

 private:
  Scene scene_;
  TweenEngine engine_;
  std::vector<Transform*> transforms_;
  std::vector<Tween> tweens_;
};

TEST_P(TweenFastPathTest, RestartedTransformTweensMatchTheGeneralPathEveryFrame) {
  const Ease ease = GetParam().ease;
  const Schedule& schedule = Schedules()[GetParam().schedule];
  TransformTimeline fast(true, ease);
  TransformTimeline general(false, ease);
  Ticks now = 0;
  for (int frame = 0; now < kRunLength; ++frame) {
    const Ticks dt = schedule.steps[frame % schedule.steps.size()];
    now += dt;
    fast.Frame(frame, dt);
    general.Frame(frame, dt);
    for (int i = 0; i < TransformTimeline::kCount; ++i) {
      const Vec3 a = fast.Value(i), b = general.Value(i);
      ASSERT_TRUE(SameBits(a, b)) << "tween " << i << ", frame " << frame << ": fast (" << a.x
                                  << ", " << a.y << ", " << a.z << ") general (" << b.x << ", "
                                  << b.y << ", " << b.z << ")";
      ASSERT_EQ(fast.Active(i), general.Active(i)) << "tween " << i << ", frame " << frame;
    }
  }
}

std::vector<Param> AllParams() {
  std::vector<Param> params;
  for (int e = 0; e < kEaseCount; ++e)
    for (size_t s = 0; s < Schedules().size(); ++s) params.push_back({static_cast<Ease>(e), s});
  return params;
}

INSTANTIATE_TEST_SUITE_P(EveryEaseAndFrameSchedule, TweenFastPathTest,
                         ::testing::ValuesIn(AllParams()),
                         [](const ::testing::TestParamInfo<Param>& p) {
                           return std::string(EaseName(p.param.ease)) + "_" +
                                  Schedules()[p.param.schedule].name;
                         });

}  // namespace
}  // namespace engine

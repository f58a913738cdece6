/*
 * Drives coroutine routines through a scheduler by hand, one run at a time, and checks when their
 * steps happen. Small routines write to a log or a counter around their waits, so the expected
 * values give both the order and the frame of a resume. Run executes a routine up to its first
 * wait; later steps come from RunUpdate or RunSlowUpdate, which take absolute time in ticks.
 * Kills, entity state and exceptions then end routines early, and a guard inside the routine shows
 * when its frame goes.
 */
#include "platform/time/scheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/scene/scene.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Sets a flag when the routine's frame is destroyed.
struct FrameGuard {
  bool* destroyed;
  ~FrameGuard() { *destroyed = true; }
};

class SchedulerTest : public ::testing::Test {
 protected:
  // One frame at 60 fps; returns its number (1 for the first).
  int Frame() {
    ++frame_;
    now_ += kDefaultFrameStep;
    scheduler_.RunUpdate(now_);
    return frame_;
  }

  Scheduler scheduler_;
  Ticks now_ = 0;
  int frame_ = 0;
};

// Suspends `steps` times, so 2 logs a0, a1 and a-end over two frames, while 0 finishes inside Run.
// The name is taken by value because the coroutine needs it across waits, after the caller's
// temporary has gone.
Routine Record(Log* log, std::string name, int steps) {
  for (int i = 0; i < steps; ++i) {
    log->push_back(name + std::to_string(i));
    co_await NextFrame{};
  }
  log->push_back(name + "-end");
}

Routine WaitThenMark(WaitForSeconds wait, int* frameCounter, int* resumedOn) {
  co_await wait;
  *resumedOn = *frameCounter;
}

TEST_F(SchedulerTest, FirstStepRunsInsideRunThenOneStepPerFrame) {
  Log log;
  RoutineHandle h = scheduler_.Run(Record(&log, "a", 2));
  EXPECT_EQ(log, (Log{"a0"}));
  EXPECT_TRUE(scheduler_.IsRunning(h));
  Frame();
  EXPECT_EQ(log, (Log{"a0", "a1"}));
  Frame();
  EXPECT_EQ(log, (Log{"a0", "a1", "a-end"}));
  EXPECT_FALSE(scheduler_.IsRunning(h));
  EXPECT_EQ(scheduler_.runningCount(), 0u);
}

TEST_F(SchedulerTest, TimedWaitEndsOnTheFirstFrameAtOrPastItsEnd) {
  struct Case {
    WaitForSeconds wait;
    int frame;
  };
  // Frame n ends at n * 16666667 ticks, and a wait ends at the first such time at or past its
  // length. For 1.1f that is frame 66, 1100000022 ticks against 1100000000; widening the float
  // straight to a double would ask for 1100000024 and take 67. A wait of zero still costs one run.
  const Case cases[] = {
      {0.1f, 6}, {1.1f, 66}, {0.25f, 15}, {1.0 / 60.0, 1}, {0.0f, 1}, {2, 120},
  };
  for (const Case& c : cases) {
    Scheduler scheduler;
    int frame = 0, resumedOn = -1;
    scheduler.Run(WaitThenMark(c.wait, &frame, &resumedOn));
    Ticks now = 0;
    while (resumedOn < 0 && frame < 1000) {
      ++frame;
      now += kDefaultFrameStep;
      scheduler.RunUpdate(now);
    }
    EXPECT_EQ(resumedOn, c.frame) << c.wait.ticks;
  }
}

Routine WaitThenRecord(Log* log) {
  log->push_back("w0");
  co_await WaitForSeconds{0.0f};
  log->push_back("w1");
}

// Starts two routines from inside a run, one waiting for the next frame and one for zero seconds,
// as either wait might otherwise be met by the run in progress.
Routine Spawner(Scheduler* s, Log* log) {
  log->push_back("spawner");
  co_await NextFrame{};
  log->push_back("spawn");
  s->Run(Record(log, "n", 1));
  s->Run(WaitThenRecord(log));
  co_await NextFrame{};
}

TEST_F(SchedulerTest, RoutineStartedDuringARunGetsNoSecondStepInThatRun) {
  Log log;
  scheduler_.Run(Spawner(&scheduler_, &log));
  Frame();
  EXPECT_EQ(log, (Log{"spawner", "spawn", "n0", "w0"}));
  Frame();
  // w1 comes before n-end although n was started first: the timed wait that is due resumes ahead
  // of the next-frame wait.
  EXPECT_EQ(log, (Log{"spawner", "spawn", "n0", "w0", "w1", "n-end"}));
}

// The handle comes by pointer because it does not exist until Run returns; it is read only after
// the first wait, when the caller has stored it.
Routine KillsItself(Scheduler* s, RoutineHandle* self, Log* log, bool* destroyed) {
  FrameGuard guard{destroyed};
  co_await NextFrame{};
  log->push_back("before kill");
  s->Kill(*self);
  log->push_back("after kill");  // runs on to the next suspension
  co_await NextFrame{};
  log->push_back("never");
}

TEST_F(SchedulerTest, RoutineKilledFromInsideEndsAtItsNextSuspension) {
  Log log;
  bool destroyed = false;
  RoutineHandle self;
  self = scheduler_.Run(KillsItself(&scheduler_, &self, &log, &destroyed));
  Frame();
  EXPECT_EQ(log, (Log{"before kill", "after kill"}));
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(scheduler_.IsRunning(self));
  Frame();
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(SchedulerTest, KillingEmptyFinishedOrKilledHandlesDoesNothing) {
  Log log;
  scheduler_.Kill({});
  RoutineHandle finished = scheduler_.Run(Record(&log, "f", 0));
  EXPECT_FALSE(scheduler_.IsRunning(finished));
  RoutineHandle killed = scheduler_.Run(Record(&log, "k", 5));
  scheduler_.Kill(killed);
  // New routines reuse the freed slots; the stale handles must not reach them.
  RoutineHandle a = scheduler_.Run(Record(&log, "a", 3));
  RoutineHandle b = scheduler_.Run(Record(&log, "b", 3));
  for (RoutineHandle stale : {finished, killed, killed}) scheduler_.Kill(stale);
  EXPECT_TRUE(scheduler_.IsRunning(a));
  EXPECT_TRUE(scheduler_.IsRunning(b));
  Frame();
  EXPECT_EQ(log, (Log{"f-end", "k0", "a0", "b0", "a1", "b1"}));
}

TEST_F(SchedulerTest, KillingAWaitingRoutineDestroysItsFrameAtOnce) {
  bool destroyed = false;
  RoutineHandle self;
  // The null log is never used: the routine is killed at its first wait, before the line that
  // would write to it.
  self = scheduler_.Run(KillsItself(&scheduler_, &self, nullptr, &destroyed));
  scheduler_.Kill(self);
  EXPECT_TRUE(destroyed);
  Frame();  // the stale queue entry is skipped
  EXPECT_EQ(scheduler_.runningCount(), 0u);
}

// Logs each step; on its second step kills `victim`, if given.
Routine Stepper(Scheduler* s, Log* log, std::string name, const RoutineHandle* victim,
                bool* destroyed) {
  FrameGuard guard{destroyed};
  for (int i = 0;; ++i) {
    log->push_back(name + std::to_string(i));
    // Done on step 1, not 0, so that the caller has stored the handle of a victim started after
    // this routine.
    if (victim && i == 1) s->Kill(*victim);
    co_await NextFrame{};
  }
}

TEST_F(SchedulerTest, KillingAWaitingRoutineDuringARunEndsItWhereverItIsQueued) {
  // With the victim first, it has already stepped in this run and waits for the next one;
  // otherwise its turn in this run is still to come. Only the first order logs v1.
  for (bool victimFirst : {false, true}) {
    Scheduler scheduler;
    Log log;
    bool killerDestroyed = false, victimDestroyed = false;
    RoutineHandle victim;
    if (victimFirst)
      victim = scheduler.Run(Stepper(&scheduler, &log, "v", nullptr, &victimDestroyed));
    scheduler.Run(Stepper(&scheduler, &log, "k", &victim, &killerDestroyed));
    if (!victimFirst)
      victim = scheduler.Run(Stepper(&scheduler, &log, "v", nullptr, &victimDestroyed));
    scheduler.RunUpdate(kDefaultFrameStep);
    EXPECT_TRUE(victimDestroyed) << victimFirst;  // at once, not at its turn
    EXPECT_FALSE(scheduler.IsRunning(victim));
    scheduler.RunUpdate(2 * kDefaultFrameStep);
    EXPECT_EQ(log,
              victimFirst ? (Log{"v0", "k0", "v1", "k1", "k2"}) : (Log{"k0", "v0", "k1", "k2"}));
    EXPECT_EQ(scheduler.runningCount(), 1u);
  }
}

// The first step, kill included, runs nested inside the victim's own call to Run, so the victim is
// still executing and its frame cannot be destroyed yet.
Routine KillOnStart(Scheduler* s, const RoutineHandle* victim, Log* log) {
  s->Kill(*victim);
  log->push_back("inner");
  co_await NextFrame{};
  log->push_back("inner again");
}

Routine StartsItsKiller(Scheduler* s, RoutineHandle* self, Log* log, bool* destroyed) {
  FrameGuard guard{destroyed};
  co_await NextFrame{};
  s->Run(KillOnStart(s, self, log));  // kills this routine while it runs
  log->push_back("outer goes on");
  co_await NextFrame{};
  log->push_back("never");
}

TEST_F(SchedulerTest, RoutineKilledByOneItStartedEndsAtItsNextSuspension) {
  Log log;
  bool destroyed = false;
  RoutineHandle outer;
  outer = scheduler_.Run(StartsItsKiller(&scheduler_, &outer, &log, &destroyed));
  Frame();
  EXPECT_EQ(log, (Log{"inner", "outer goes on"}));
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(scheduler_.IsRunning(outer));
  Frame();
  EXPECT_EQ(log, (Log{"inner", "outer goes on", "inner again"}));
  EXPECT_EQ(scheduler_.runningCount(), 0u);
}

TEST_F(SchedulerTest, NextFrameWaitIssuedEarlierInAFrameSkipsThatFramesRun) {
  Log log;
  scheduler_.Run(Record(&log, "old", 3));
  Frame();
  now_ += kDefaultFrameStep;
  // BeginFrame opens the frame ahead of its run, so the wait after new0 counts from this frame and
  // new1 comes one run later. Frame() leaves this call out, so routines the other tests start
  // between frames step in the very next run.
  scheduler_.BeginFrame(now_);
  scheduler_.Run(Record(&log, "new", 2));  // waits from this frame on
  scheduler_.RunUpdate(now_);
  EXPECT_EQ(log, (Log{"old0", "old1", "new0", "old2"}));
  Frame();
  EXPECT_EQ(log, (Log{"old0", "old1", "new0", "old2", "old-end", "new1"}));
}

// Never returns, so its frame goes only when something else ends the routine. The count rises once
// in Run and once in each run that resumes it.
Routine CountFrames(int* count, bool* destroyed) {
  FrameGuard guard{destroyed};
  for (;;) {
    ++*count;
    co_await NextFrame{};
  }
}

TEST_F(SchedulerTest, BoundRoutineEndsWithItsEntity) {
  struct Case {
    const char* name;
    void (*act)(Scene&, Entity& parent, Entity& child);
  };
  const Case cases[] = {
      {"deactivated", [](Scene&, Entity&, Entity& e) { e.SetActive(false); }},
      {"parent deactivated", [](Scene&, Entity& p, Entity&) { p.SetActive(false); }},
      {"deactivated and reactivated",
       [](Scene&, Entity&, Entity& e) {
         e.SetActive(false);
         // Reactivating must not bring the routine back: turning inactive ended it for good.
         e.SetActive(true);
       }},
      {"destroyed at once", [](Scene& s, Entity&, Entity& e) { s.DestroyImmediate(&e); }},
      {"destroyed at the end of the frame",
       [](Scene& s, Entity&, Entity& e) {
         s.Destroy(&e);
         s.RunDestructionPass();
       }},
  };
  for (const Case& c : cases) {
    Scene scene;
    Entity* parent = scene.CreateEntity("parent");
    Entity* child = scene.CreateEntity("child", &parent->transform());
    Scheduler scheduler;
    int count = 0;
    bool destroyed = false;
    RoutineHandle h = scheduler.Run(CountFrames(&count, &destroyed), Segment::Update, child);
    scheduler.RunUpdate(kDefaultFrameStep);
    EXPECT_EQ(count, 2) << c.name;
    c.act(scene, *parent, *child);
    // The handle must report the end right after the action, while the routine's frame is only
    // required to be gone after the next run.
    EXPECT_FALSE(scheduler.IsRunning(h)) << c.name;
    scheduler.RunUpdate(2 * kDefaultFrameStep);
    EXPECT_EQ(count, 2) << c.name;
    EXPECT_TRUE(destroyed) << c.name;
  }
}

TEST_F(SchedulerTest, RoutineBoundToAnInactiveEntityIsNotStarted) {
  ScopedConsoleCapture capture;
  Scene scene;
  Entity* e = scene.CreateEntity("sleeper");
  e->SetActive(false);
  int count = 0;
  bool destroyed = false;
  // A refused start returns an empty handle, never enters the body and leaves one console message
  // naming the entity.
  RoutineHandle h = scheduler_.Run(CountFrames(&count, &destroyed), Segment::Update, e);
  EXPECT_FALSE(h);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(capture.texts().size(), 1u);
  EXPECT_NE(capture.texts()[0].find("sleeper"), std::string::npos);
}

TEST_F(SchedulerTest, DelayedCallRunsOnceWhenDueUnlessKilledOrItsEntityGoes) {
  Scene scene;
  Entity* e = scene.CreateEntity("target");
  Log log;
  RoutineHandle due =
      scheduler_.CallDelayed(0.1f, [&] { log.push_back("due@" + std::to_string(frame_)); });
  RoutineHandle killed = scheduler_.CallDelayed(0.05f, [&] { log.push_back("killed"); });
  scheduler_.CallDelayed(
      0.05f, [&] { log.push_back("bound"); }, e);
  scheduler_.Kill(killed);
  e->SetActive(false);
  EXPECT_TRUE(scheduler_.IsRunning(due));
  // Ten frames pass both due times: 0.05 s falls in frame 3 (50000001 ticks), where the killed and
  // the bound call would have logged, and 0.1 s in frame 6.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(log, (Log{"due@6"}));
  EXPECT_FALSE(scheduler_.IsRunning(due));
}

Routine SlowWait(Log* log, const Ticks* now) {
  co_await WaitForSeconds{0.1f};
  log->push_back("slow@" + std::to_string(*now / kDefaultFrameStep));
  co_await NextFrame{};
  log->push_back("slow next@" + std::to_string(*now / kDefaultFrameStep));
}

TEST_F(SchedulerTest, SlowSegmentWaitsOnItsOwnRuns) {
  Log log;
  scheduler_.Run(SlowWait(&log, &now_), Segment::SlowUpdate);
  scheduler_.Run(Record(&log, "u", 1));
  // Slow runs every fourth frame; the update run never resumes slow routines.
  for (int i = 0; i < 12; ++i) {
    Frame();
    if (frame_ % 4 == 0) scheduler_.RunSlowUpdate(now_);
  }
  // The 0.1 s are over in frame 6, but slow runs come only in frames 4, 8 and 12, so the routine
  // resumes in 8 and its next-frame wait ends in 12.
  EXPECT_EQ(log, (Log{"u0", "u-end", "slow@8", "slow next@12"}));
}

Routine WaitForFlag(const bool* flag, Log* log) {
  co_await WaitUntil{[flag] { return *flag; }};
  log->push_back("first");
  co_await WaitUntil{[] { return true; }};  // already true: goes straight on
  log->push_back("second");
}

TEST_F(SchedulerTest, WaitUntilResumesInTheFirstRunItHolds) {
  bool flag = false;
  Log log;
  scheduler_.Run(WaitForFlag(&flag, &log));
  Frame();
  Frame();
  EXPECT_TRUE(log.empty());
  flag = true;
  // The predicate was false in Run and in two frames; this run finds it true, and the second wait,
  // already met, costs no further frame.
  Frame();
  EXPECT_EQ(log, (Log{"first", "second"}));
}

Routine Throws(int throwAtStep) {
  for (int step = 0;; ++step) {
    if (step == throwAtStep) throw std::runtime_error("boom");
    co_await NextFrame{};
  }
}

TEST_F(SchedulerTest, AnExceptionEndsItsRoutineIsLoggedAndTheRunGoesOn) {
  ScopedConsoleCapture capture;
  RoutineHandle first = scheduler_.Run(Throws(0));
  EXPECT_FALSE(scheduler_.IsRunning(first));
  EXPECT_EQ(scheduler_.runningCount(), 0u);

  Log log;
  Scene scene;
  Entity* owner = scene.CreateEntity("Owner");
  RoutineHandle thrower = scheduler_.Run(Throws(1), Segment::Update, owner);
  scheduler_.Run(Record(&log, "after", 3));
  // A zero delay still means the next run, where this call fires before the next-frame waits. Its
  // message therefore precedes the one from Owner's routine, which was started first.
  scheduler_.CallDelayed(0, [] { throw std::runtime_error("late"); });
  scheduler_.Run(Record(&log, "later", 2));
  EXPECT_NO_THROW(Frame());
  EXPECT_FALSE(scheduler_.IsRunning(thrower));
  EXPECT_EQ(log, (Log{"after0", "later0", "after1", "later1"}));
  EXPECT_EQ(capture.texts(),
            (Log{"exception in a routine: boom", "exception in a delayed call: late",
                 "exception in a routine of Owner: boom"}));
}

Routine WaitTicks(Ticks ticks, int id, std::vector<int>* order) {
  co_await WaitForSeconds::FromTicks(ticks);
  order->push_back(id);
}

TEST_F(SchedulerTest, ManyTimedWaitsResumeInDeadlineThenStartOrder) {
  std::vector<int> order;
  const Ticks ticks[] = {30, 10, 20, 10, 40, 30};
  for (int i = 0; i < 6; ++i) scheduler_.Run(WaitTicks(ticks[i], i, &order));
  for (int i = 0; i < 200; ++i) scheduler_.Run(WaitTicks(1'000'000'000, 100, &order));
  // Has to drop all 206 routines, or ids of the first batch would show up twice in the order
  // below.
  scheduler_.KillAll();
  for (int i = 0; i < 6; ++i) scheduler_.Run(WaitTicks(ticks[i], i, &order));
  scheduler_.RunUpdate(100);
  // By length: 10 (ids 1 and 3), 20 (id 2), 30 (ids 0 and 5), 40 (id 4); equal lengths keep their
  // start order. The single run at tick 100 is past them all.
  EXPECT_EQ(order, (std::vector<int>{1, 3, 2, 0, 5, 4}));
  EXPECT_EQ(scheduler_.runningCount(), 0u);
}

Routine WaitForDeadlineThenMark(const Ticks* deadline, int* frameCounter, int* resumedOn,
                                bool* destroyed) {
  FrameGuard guard{destroyed};
  co_await WaitForDeadline{deadline};
  *resumedOn = *frameCounter;
}

// The deadline is read when the wait begins and each time it comes due, so
// moving it later (before or after the first due time) puts the single
// resume off; one already past resumes in the next run.
TEST_F(SchedulerTest, DeadlineWaitResumesOnceAtTheFirstRunPastItsLastDeadline) {
  struct Move {
    int atFrame;  // moved right after this frame's run (0: before the first)
    Ticks to;
  };
  struct Case {
    const char* name;
    Ticks first;
    std::vector<Move> moves;
    int resumedOn;
  };
  const Ticks f = kDefaultFrameStep;
  // In the fourth case the routine waits for 6 f, finds 9 f when that comes due, finds 12 f in
  // frame 9 and resumes in 12. In the last one the move to 3 f goes unnoticed, because the next
  // reading comes only in frame 10.
  const Case cases[] = {
      {"unmoved", 6 * f, {}, 6},
      {"already past", -5 * f, {}, 1},
      {"moved later before the first run", 6 * f, {{0, 9 * f}}, 9},
      {"moved later every frame", 6 * f, {{1, 7 * f}, {2, 8 * f}, {3, 9 * f}, {8, 12 * f}}, 12},
      {"moved past the next due time twice", 2 * f, {{1, 4 * f}, {3, 20 * f}}, 20},
      {"moved earlier: it keeps the deadline it read", 10 * f, {{1, 3 * f}}, 10},
  };
  for (const Case& c : cases) {
    Scheduler scheduler;
    Ticks deadline = c.first;
    int frame = 0, resumedOn = -1;
    bool destroyed = false;
    scheduler.Run(WaitForDeadlineThenMark(&deadline, &frame, &resumedOn, &destroyed));
    Ticks now = 0;
    // Applied after Run, which has already read the first deadline, and before any run.
    for (const Move& m : c.moves)
      if (m.atFrame == 0) deadline = m.to;
    while (resumedOn < 0 && frame < 100) {
      ++frame;
      now += f;
      scheduler.RunUpdate(now);
      for (const Move& m : c.moves)
        if (m.atFrame == frame) deadline = m.to;
    }
    EXPECT_EQ(resumedOn, c.resumedOn) << c.name;
    EXPECT_TRUE(destroyed) << c.name;
    EXPECT_EQ(scheduler.runningCount(), 0u) << c.name;
  }
}

// A deadline often lives in a component of the entity the routine is bound
// to: once that entity is inactive or gone, the deadline is not read again
// (the sanitizer build sees a read of the freed deadline) and the routine
// ends when it comes due.
TEST_F(SchedulerTest, BoundDeadlineWaitEndsWithItsEntityWithoutReadingTheDeadline) {
  Scene scene;
  Entity* e = scene.CreateEntity("flashing");
  auto deadline = std::make_unique<Ticks>(3 * kDefaultFrameStep);
  int resumedOn = -1;
  bool destroyed = false;
  RoutineHandle h = scheduler_.Run(
      WaitForDeadlineThenMark(deadline.get(), &frame_, &resumedOn, &destroyed), Segment::Update, e);
  Frame();
  *deadline = 10 * kDefaultFrameStep;
  // Frames 2 to 4: the wait comes due in frame 3, reads 10 steps there and goes on.
  for (int i = 0; i < 3; ++i) Frame();  // due once, moved on: still waiting
  EXPECT_TRUE(scheduler_.IsRunning(h));
  EXPECT_FALSE(destroyed);
  scene.DestroyImmediate(e);
  EXPECT_FALSE(scheduler_.IsRunning(h));
  // Freed before the loop below runs on to frame 14, so the due time in frame 10 passes with the
  // deadline gone. By then the routine's frame must be destroyed without having resumed.
  deadline.reset();
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(resumedOn, -1);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(scheduler_.runningCount(), 0u);
}

}  // namespace
}  // namespace engine

/*
 * Runs whole engines frame by frame through Tick and checks what happens on which frame.
 * Components, stages, routines and tweens write to a log or store the clock's frame count, and the
 * tests compare these with exact sequences and numbers. Each test builds its own engine, so clocks
 * and scenes start fresh. The later tests cover failures inside a frame, a clock scaled to zero,
 * and audio.
 */
#include "platform/engine/engine.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_types.h"
#include "platform/core/console.h"

namespace engine {
namespace {

using Log = std::vector<std::string>;

// Records the notifications it gets.
class Spy : public Component {
 public:
  // May stay null; the spy then gets its notifications without recording them.
  Log* log = nullptr;
  bool destroyOnUpdate = false;

  void OnFirstFrame() override { Record("first-frame"); }
  void OnUpdate() override {
    Record("update");
    if (destroyOnUpdate) scene().Destroy(this);
  }
  void OnDestroyed() override { Record("destroyed"); }
  void OnApplicationPause(bool paused) override { Record(paused ? "pause" : "resume"); }
  void OnApplicationQuit() override { Record("quit"); }

 private:
  void Record(const char* what) {
    if (log) log->push_back(what);
  }
};

// An endless routine that logs once per resume. It holds pointers across its suspensions, so the
// log and the name must stay alive as long as it is resumed.
Routine Every(Log* log, const char* name) {
  for (;;) {
    log->push_back(name);
    co_await NextFrame{};
  }
}

// The stages are added in reverse, so the log shows that the order comes from FrameStage and not
// from the order of the AddStage calls.
TEST(Engine, TickRunsOneFrameInTheDocumentedOrder) {
  Engine engine;
  Log log;
  engine.AddStage(FrameStage::Render, [&] { log.push_back("render"); });
  engine.AddStage(FrameStage::Physics, [&] { log.push_back("physics"); });
  engine.AddStage(FrameStage::Input, [&] { log.push_back("input"); });
  Entity* e = engine.scene().CreateEntity("spy");
  e->AddComponent<Spy>()->log = &log;
  // Has no log during frame 1, which is why that frame shows one "first-frame" and one "update"
  // although two spies exist. Frame 2 shows two updates.
  Spy* doomed = e->AddComponent<Spy>();
  engine.scheduler().Run(Every(&log, "routine"));
  engine.scheduler().Run(Every(&log, "slow"), Segment::SlowUpdate);
  engine.tweens().To(
      nullptr, [] { return 0.0f; }, [&](float) { log.push_back("tween"); }, 1.0f, 10.0f);
  // Drops whatever the setup has logged, so the comparison covers the two ticks alone.
  log.clear();

  engine.Tick();
  doomed->log = &log;
  doomed->destroyOnUpdate = true;
  engine.Tick();
  EXPECT_EQ(log, (Log{
                     // frame 1
                     "input",
                     "physics",
                     "first-frame",
                     "update",
                     "routine",
                     "slow",
                     "tween",
                     "render",
                     // frame 2: the spy destroyed in its update goes in the destruction pass
                     "input",
                     "physics",
                     "update",
                     "update",
                     "routine",
                     "slow",
                     "tween",
                     "destroyed",
                     "render",
                 }));
  EXPECT_EQ(engine.clock().frameCount(), 2u);
}

// Stores the number of the frame on which the wait ends. The clock is passed by pointer, as the
// count must be read on resuming and not when the routine is made.
Routine MarkAfter(float seconds, const Clock* clock, uint64_t* frame) {
  co_await WaitForSeconds{seconds};
  *frame = clock->frameCount();
}

// A frame lasts 1/60 s, so 0.1 s is 6 frames. Work made before the first tick ends on frame 6; the
// tween made during frame 1 starts from that frame's time and ends on 1 + 6 = 7.
TEST(Engine, TimedWorkEndsOnTheFrameTheClockReachesIt) {
  Engine engine;
  uint64_t routineFrame = 0, tweenFrame = 0, lateTweenFrame = 0;
  engine.scheduler().Run(MarkAfter(0.1f, &engine.clock(), &routineFrame));
  float a = 0, b = 0;
  Clock& clock = engine.clock();
  engine.tweens().To(nullptr, &a, 1.0f, 0.1f).OnComplete([&] { tweenFrame = clock.frameCount(); });
  // Made during frame 1's notifications: it runs from frame 1's time.
  engine.AddStage(FrameStage::Input, [&] {
    // The stage runs on each of the 12 ticks; the test for frame 1 makes the tween just once.
    if (clock.frameCount() == 1)
      engine.tweens().To(nullptr, &b, 1.0f, 0.1f).OnComplete([&] {
        lateTweenFrame = clock.frameCount();
      });
  });
  engine.Tick(12);
  EXPECT_EQ(routineFrame, 6u);
  EXPECT_EQ(tweenFrame, 6u);
  EXPECT_EQ(lateTweenFrame, 7u);
}

Routine CountSlow(int* count) {
  for (;;) {
    ++*count;
    co_await NextFrame{};
  }
}

TEST(Engine, SlowSegmentRunsWhenItsIntervalIsDue) {
  // With three frame steps between runs, nine ticks give three runs, where a segment run on each
  // frame would give nine.
  Engine engine({.slowUpdateInterval = 3 * kDefaultFrameStep});
  int slowRuns = 0;
  engine.scheduler().Run(CountSlow(&slowRuns), Segment::SlowUpdate);
  // The count restarts here, so that only the runs made by Tick are compared.
  slowRuns = 0;
  engine.Tick(9);  // due on frames 1, 4, 7
  EXPECT_EQ(slowRuns, 3);
}

// On frame 1 the first stage logs and adds another, which does not run until the next frame; the
// remover then takes the first stage out. Frames 2 and 3 each log "second", which makes three
// entries.
TEST(Engine, StagesAddedOrRemovedDuringAFrame) {
  Engine engine;
  Log log;
  Engine::StageId second = 0;
  Engine::StageId first = engine.AddStage(FrameStage::Input, [&] {
    log.push_back("first");
    if (!second) second = engine.AddStage(FrameStage::Input, [&] { log.push_back("second"); });
  });
  // Runs on each frame, so from frame 2 on it passes the id of a stage already removed, which must
  // do no harm.
  engine.AddStage(FrameStage::Input, [&] { engine.RemoveStage(first); });
  engine.Tick(3);
  EXPECT_EQ(log, (Log{"first", "second", "second"}));
}

TEST(Engine, OwnsItsSceneAndDisplayAndBroadcastsPauseAndQuit) {
  {
    Engine engine;
    EXPECT_EQ(&engine.scene().engine(), &engine);
    EXPECT_EQ(engine.scene().Service<ui::Display>(), &engine.display());
    Log log;
    Entity* e = engine.scene().CreateEntity("spy");
    e->AddComponent<Spy>()->log = &log;
    Entity* off = engine.scene().CreateEntity("off");
    off->AddComponent<Spy>()->log = &log;
    // The spy on the inactive entity shares the log, so three entries instead of six show that the
    // broadcasts pass it by.
    off->SetActive(false);
    engine.Pause(true);
    engine.Pause(false);
    engine.Quit();
    EXPECT_EQ(log, (Log{"pause", "resume", "quit"}));
    EXPECT_TRUE(engine.quitRequested());
  }
}

Routine ThrowOnSecondFrame(int* frames) {
  ++*frames;
  co_await NextFrame{};
  // Comes after a suspension, so the exception leaves the routine inside Tick and not in the call
  // that started it.
  throw std::runtime_error("routine failed");
}

TEST(Engine, AThrowingRoutineOrUpdateIsLoggedAndTheFramesGoOn) {
  ScopedConsoleCapture capture;
  Engine engine;
  struct Failing : Component {
    int updates = 0;
    void OnUpdate() override {
      // Throws on the first update only; reaching 3 updates shows that the component is still
      // called after its failure.
      if (++updates == 1) throw std::logic_error("update failed");
    }
  };
  Entity* e = engine.scene().CreateEntity("Runner");
  auto* failing = e->AddComponent<Failing>();
  int frames = 0;
  // The entity given as owner is the one the logged message names.
  engine.scheduler().Run(ThrowOnSecondFrame(&frames), Segment::Update, e);
  EXPECT_NO_THROW(engine.Tick(3));
  EXPECT_EQ(failing->updates, 3) << "the frames after the failures ran";
  EXPECT_EQ(engine.clock().frameCount(), 3u);
  ASSERT_EQ(capture.texts().size(), 2u);
  // A prefix test: rfind from position 0 can match only at the start, and the text after the
  // parenthesis is left open. This message is first because the update fails on frame 1 and
  // updates run before routines.
  EXPECT_EQ(capture.texts()[0].rfind("exception in OnUpdate of Runner (", 0), 0u);
  EXPECT_EQ(capture.texts()[1], "exception in a routine of Runner: routine failed");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// With the clock's scale at 0 the game stands still while the interface's
// tweens and delayed calls go on by unscaled time.
TEST(Engine, AStoppedClockFreezesGameTweensAndCallsButNotTheInterfaces) {
  Engine e;
  float game = 0, ui = 0;
  bool gameCalled = false, uiCalled = false;
  // Linear easing makes the value equal to the elapsed share of the time: 0.25 s of 0.5 s gives
  // 0.5.
  e.tweens().To(nullptr, &game, 1.0f, 0.5f).SetEase(Ease::Linear);
  e.uiTweens().To(nullptr, &ui, 1.0f, 0.5f).SetEase(Ease::Linear);
  e.scheduler().CallDelayed(0.25f, [&] { gameCalled = true; });
  e.uiScheduler().CallDelayed(0.25f, [&] { uiCalled = true; });
  e.clock().timeScale = 0;
  e.Tick(15);  // a quarter of a second
  EXPECT_EQ(game, 0.0f);
  EXPECT_FALSE(gameCalled);
  EXPECT_FLOAT_EQ(ui, 0.5f);
  EXPECT_TRUE(uiCalled);
  e.clock().timeScale = 1;
  // Another quarter of a second brings the interface tween to its end, while the game tween has
  // now run for 0.25 s in all and stands at one half.
  e.Tick(15);
  EXPECT_FLOAT_EQ(game, 0.5f);
  EXPECT_TRUE(gameCalled);
  EXPECT_FLOAT_EQ(ui, 1.0f);
}

// Audio follows its output, which plays on while the game's time is stopped:
// a pause screen's one-shot ends after its length. An application pause
// holds the output, with playback where it was.
TEST(Engine, AudioPlaysOnUnscaledTimeAndIsHeldWhileTheApplicationIsPaused) {
  RegisterAudioTypes(TypeRegistry::Global());
  Engine e;
  AudioClip halfSecond;
  // 22050 mono samples at 44100 per second last 0.5 s, or 30 frames: the source still plays after
  // 29 ticks and has ended after one more.
  halfSecond.SetSamples(std::vector<int16_t>(22050, 1000), 1, 44100);
  auto* source = e.scene().CreateEntity("Click")->AddComponent<AudioSource>();
  source->SetClip(&halfSecond);
  source->Play();
  e.clock().timeScale = 0;
  e.Tick(29);  // 0.483 s
  EXPECT_TRUE(source->isPlaying());
  e.Tick(1);
  EXPECT_FALSE(source->isPlaying());

  e.Pause(true);
  EXPECT_TRUE(e.audio().paused());
  e.Pause(false);
  EXPECT_FALSE(e.audio().paused());
}

}  // namespace
}  // namespace engine

/*
 * Wires the subsystems to one scene and drives them through a frame. Construction registers the
 * engine, the display and the frame services with the scene; destruction withdraws them in reverse
 * order while the members still exist. Tick interleaves the app's stage callbacks with the
 * subsystem updates, and these read one clock that advances once near the start, so they agree on
 * the frame's time.
 */
#include "platform/engine/engine.h"

#include <algorithm>

#include "platform/scene/notification_guard.h"

namespace engine {

Engine::Engine(const EngineSettings& settings)
    : slowUpdateInterval(settings.slowUpdateInterval),
      clock_(settings.realTime ? Clock::Real() : Clock(settings.fixedStep)),
      physics_(scene_, settings.physics),
      audio_(scene_, settings.audio) {
  scene_.SetEngine(this);
  scene_.SetService<ui::Display>(&display_);
  scene_.SetService<FrameServices>(&frameServices_);
}

Engine::~Engine() {
  scene_.SetService<FrameServices>(nullptr);
  scene_.SetService<ui::Display>(nullptr);
  scene_.SetEngine(nullptr);
}

void Engine::Tick() {
  RunStage(FrameStage::Start);
  // The destructor clears the flag on every way out of Tick, also when a step throws.
  struct EndFrame {
    bool& inFrame;
    ~EndFrame() { inFrame = false; }
  } endFrame{inFrame_};
  clock_.Tick();
  inFrame_ = true;
  const Ticks now = clock_.now();
  audio_.Update(clock_.unscaledDeltaTicks());
  scheduler_.BeginFrame(now);
  tweens_.BeginFrame();
  uiScheduler_.BeginFrame(clock_.unscaledNow());
  uiTweens_.BeginFrame();

  RunStage(FrameStage::Input);
  physics_.Step(clock_.deltaTicks());
  RunStage(FrameStage::Physics);
  scene_.DeliverFirstFrames();
  scene_.DeliverUpdates();
  scheduler_.RunUpdate(now);
  uiScheduler_.RunUpdate(clock_.unscaledNow());
  if (!slowUpdateStarted_ || now >= nextSlowUpdate_) {
    // The first frame runs it; later ones keep that phase and skip missed runs.
    Ticks interval = std::max<Ticks>(slowUpdateInterval, 1);
    if (!slowUpdateStarted_) nextSlowUpdate_ = now;
    slowUpdateStarted_ = true;
    // Moves to the first point of the phase after now: with nextSlowUpdate_ 100, interval 50 and
    // now 230, (130 / 50 + 1) * 50 adds 150 and gives 250. The interval is at least 1, which the
    // division needs.
    nextSlowUpdate_ += ((now - nextSlowUpdate_) / interval + 1) * interval;
    scheduler_.RunSlowUpdate(now);
  }
  tweens_.UpdateTicks(clock_.deltaTicks());
  uiTweens_.UpdateTicks(clock_.unscaledDeltaTicks());
  particles_.Update(clock_.deltaTime());
  cameraRig_.Update(clock_.deltaTime());
  scene_.RunDestructionPass();
  RunStage(FrameStage::Render);
}

Engine::StageId Engine::AddStage(FrameStage stage, std::function<void()> callback) {
  StageId id = nextStageId_++;
  stages_.push_back({id, stage, std::move(callback)});
  return id;
}

void Engine::RemoveStage(StageId id) {
  // Erasing here would shift the elements under a running RunStage loop, so the entry is only
  // marked with 0, a value below the first id handed out.
  for (auto& s : stages_)
    if (s.id == id) s.id = 0;  // erased after the stage that may be running
}

void Engine::RunStage(FrameStage stage) {
  // The count is fixed before the loop, so callbacks appended by a running one are not reached in
  // this pass.
  size_t count = stages_.size();
  for (size_t i = 0; i < count; ++i) {
    if (stages_[i].id == 0 || stages_[i].stage != stage) continue;
    Guarded(nullptr, "a frame-stage callback", stages_[i].callback);
  }
  std::erase_if(stages_, [](const StageCallback& s) { return s.id == 0; });
}

void Engine::Pause(bool paused) {
  paused_ = paused;
  audio_.SetPaused(paused);
  scene_.BroadcastApplicationPause(paused);
  onPause.Fire(paused);
}

void Engine::Quit() {
  quitRequested_ = true;
  scene_.BroadcastApplicationQuit();
}

}  // namespace engine

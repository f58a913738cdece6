#include "framework/core/dispatcher.h"

#include "platform/scene/notification_guard.h"
#include "platform/time/frame_services.h"

namespace MIRN::Systems::Utility {
namespace {
engine::Routine RunThenWaitAFrame(std::function<void()> callback) {
  if (callback) callback();
  co_await engine::NextFrame{};
}
}  // namespace

Dispatcher::Dispatcher() {
  mainThread_ = std::this_thread::get_id();
}

Dispatcher::~Dispatcher() {
  // A scene torn down without notifications frees its dispatcher here.
  Withdraw();
}

void Dispatcher::Queue::Push(std::function<engine::Routine()> makeRoutine) {
  std::lock_guard guard(lock);
  work.push_back(std::move(makeRoutine));
}

bool Dispatcher::OnMainThread() {
  return std::this_thread::get_id() == mainThread_.load();
}

void Dispatcher::Publish(Dispatcher* d) {
  std::lock_guard guard(publishedLock_);
  published_ = d ? d->queue_ : nullptr;
}

std::shared_ptr<Dispatcher::Queue> Dispatcher::Published() {
  std::lock_guard guard(publishedLock_);
  return published_;
}

void Dispatcher::Withdraw() {
  std::lock_guard guard(publishedLock_);
  if (published_ == queue_) published_ = nullptr;
}

void Dispatcher::OnCreated() {
  Singleton<Dispatcher>::OnCreated();
  // Other threads may post from now on, before the first update.
  if (Instance() == this) Publish(this);
}

bool Dispatcher::Post(std::function<void()> callback) {
  std::shared_ptr<Queue> queue;
  if (OnMainThread()) {
    // The main thread may search the scene: it finds a dispatcher that is
    // there but not yet created (later on the same entity, say).
    Dispatcher* shared = Instance();
    Publish(shared);
    if (shared) queue = shared->queue_;
  } else {
    queue = Published();
  }
  if (!queue) {
    Log::Warning("RunOnMain: no dispatcher in the scene; the callback is dropped");
    return false;
  }
  queue->Push([callback = std::move(callback)]() mutable {
    return RunThenWaitAFrame(std::move(callback));
  });
  return true;
}

void Dispatcher::RunOnMain(std::function<void()> callback) {
  Post(std::move(callback));
}

void Dispatcher::Enqueue(std::function<engine::Routine()> makeRoutine) {
  queue_->Push(std::move(makeRoutine));
}

void Dispatcher::OnUpdate() {
  // Keeps the threads' queue current when the shared dispatcher changed.
  Publish(Instance());
  auto* frames = scene().Service<engine::FrameServices>();
  std::lock_guard guard(queue_->lock);
  auto& work = queue_->work;
  while (!work.empty()) {
    std::function<engine::Routine()> make = std::move(work.front());
    work.pop_front();
    if (!frames || !make) continue;
    engine::Guarded(this, "a dispatcher job",
                    [&] { frames->scheduler.Run(make(), engine::Segment::Update, &entity()); });
  }
}

void Dispatcher::OnDestroyed() {
  Withdraw();
  Singleton<Dispatcher>::OnDestroyed();
}

size_t Dispatcher::pendingCount() const {
  std::lock_guard guard(queue_->lock);
  return queue_->work.size();
}

}  // namespace MIRN::Systems::Utility

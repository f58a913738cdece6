#include "framework/core/dispatcher.h"

#include "platform/engine/engine.h"
#include "platform/scene/notification_guard.h"

namespace MIRN::Systems::Utility {
namespace {
engine::Routine RunThenWaitAFrame(std::function<void()> callback) {
  if (callback) callback();
  co_await engine::NextFrame{};
}
}  // namespace

void Dispatcher::OnCreated() {
  mainThread_ = std::this_thread::get_id();
  Singleton<Dispatcher>::OnCreated();
}

Dispatcher* Dispatcher::SharedFromAnyThread() {
  if (std::this_thread::get_id() == mainThread_) {
    Dispatcher* shared = Instance();
    std::lock_guard lock(sharedLock_);
    sharedForThreads_ = shared;
    return shared;
  }
  // Other threads must not search the scene; they use the last shared
  // dispatcher the main thread saw.
  std::lock_guard lock(sharedLock_);
  return sharedForThreads_.get();
}

bool Dispatcher::Post(std::function<void()> callback) {
  Dispatcher* shared = SharedFromAnyThread();
  if (!shared) {
    Log::Warning("RunOnMain: no dispatcher in the scene; the callback is dropped");
    return false;
  }
  shared->Enqueue([callback = std::move(callback)]() mutable {
    return RunThenWaitAFrame(std::move(callback));
  });
  return true;
}

void Dispatcher::RunOnMain(std::function<void()> callback) {
  Post(std::move(callback));
}

void Dispatcher::Enqueue(std::function<engine::Routine()> makeRoutine) {
  std::lock_guard lock(qLock_);
  engine::Ref<Dispatcher> self(this);
  q.push_back([self, makeRoutine = std::move(makeRoutine)] {
    Dispatcher* d = self.get();
    engine::Engine* e = d ? d->scene().engineIfAny() : nullptr;
    if (!e || !makeRoutine) return;
    e->scheduler().Run(makeRoutine(), engine::Segment::Update, &d->entity());
  });
}

void Dispatcher::OnUpdate() {
  {
    std::lock_guard lock(sharedLock_);
    sharedForThreads_ = Instance();
  }
  std::lock_guard lock(qLock_);
  while (!q.empty()) {
    std::function<void()> work = std::move(q.front());
    q.pop_front();
    if (work) engine::Guarded(this, "a dispatcher job", work);
  }
}

void Dispatcher::OnDestroyed() {
  {
    std::lock_guard lock(sharedLock_);
    if (sharedForThreads_.raw() == this) sharedForThreads_ = nullptr;
  }
  Singleton<Dispatcher>::OnDestroyed();
}

size_t Dispatcher::pendingCount() const {
  std::lock_guard lock(qLock_);
  return q.size();
}

}  // namespace MIRN::Systems::Utility

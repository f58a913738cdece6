// Dispatcher: runs work on the main thread during its next frame update.
//
// RunOnMain posts a callback (from any thread); every frame the dispatcher
// drains its queue first in, first out, under the queue's lock, which is
// re-entrant: a callback that posts more work has it run in the same update.
// A callback that throws ends this update's drain (the lock is released);
// the rest of the queue runs in the next update, and the exception reaches
// the frame loop, which logs it. While disabled it drains nothing. Work
// posted when no dispatcher exists is dropped with a warning.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "framework/core/singleton.h"
#include "platform/time/scheduler.h"

namespace MIRN::Systems::Utility {

class Dispatcher : public Singleton<Dispatcher> {
 public:
  static void Describe(engine::TypeBuilder<Dispatcher>&) {}

  // Posts `callback` to run on the main thread in the shared dispatcher's
  // next update, as the first step of a short routine bound to it.
  void RunOnMain(std::function<void()> callback);
  // The same through whichever dispatcher is shared; false when none exists.
  static bool Post(std::function<void()> callback);
  // Posts the start of a routine bound to this dispatcher: the routine is
  // made and started (its first step runs) during the drain.
  void Enqueue(std::function<engine::Routine()> makeRoutine);

  void OnCreated() override;
  void OnUpdate() override;
  void OnDestroyed() override;

  size_t pendingCount() const;

 private:
  static Dispatcher* SharedFromAnyThread();

  std::deque<std::function<void()>> q;
  mutable std::recursive_mutex qLock_;
  static inline std::mutex sharedLock_;
  // The shared dispatcher as the main thread last saw it, for other threads.
  static inline engine::Ref<Dispatcher> sharedForThreads_;
  static inline std::thread::id mainThread_;
};

}  // namespace MIRN::Systems::Utility

// Dispatcher: runs work on the main thread during its next frame update.
//
// RunOnMain posts a callback (from any thread); every frame the dispatcher
// drains its queue first in, first out, under the queue's lock, which is
// re-entrant: a callback that posts more work has it run in the same update.
// A callback that throws is logged with the dispatcher's name and the drain
// goes on. While disabled it drains nothing. Work posted when no dispatcher
// exists is dropped with a warning.
//
// Other threads never touch an Object (the liveness table belongs to the main
// thread, which moves it as it grows): they post into the shared dispatcher's
// queue, which the main thread publishes for them as soon as that dispatcher
// is created or found, and which lives on while a post still holds it.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "framework/core/singleton.h"
#include "platform/time/scheduler.h"

namespace MIRN::Systems::Utility {

class Dispatcher : public Singleton<Dispatcher> {
 public:
  static void Describe(engine::TypeBuilder<Dispatcher>&) {}

  Dispatcher();
  ~Dispatcher() override;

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
  // The pending work of one dispatcher: makers of the routines to start.
  struct Queue {
    std::recursive_mutex lock;
    std::deque<std::function<engine::Routine()>> work;
    void Push(std::function<engine::Routine()> makeRoutine);
  };

  static bool OnMainThread();
  // Makes `d`'s queue the one other threads post to (none for null).
  static void Publish(Dispatcher* d);
  static std::shared_ptr<Queue> Published();
  // Unpublishes this dispatcher's queue if it is the published one.
  void Withdraw();

  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();

  static inline std::mutex publishedLock_;
  static inline std::shared_ptr<Queue> published_;
  // The thread that builds scenes (and so dispatchers): the main thread.
  static inline std::atomic<std::thread::id> mainThread_;
};

}  // namespace MIRN::Systems::Utility

// Scheduler: runs routines and delayed calls in two segments, Update (every
// frame) and SlowUpdate (when the engine finds its interval due).
//
// - Run starts a routine and runs its first step inside the call. A routine
//   started while a segment runs gets no second step in that same run.
// - A wait of s seconds issued at time t resumes in the first run of its
//   segment whose time >= t + s. t is the time of the run the wait is issued
//   in, or, outside a run, the scheduler's current time (BeginFrame).
// - NextFrame resumes in the first run of its segment in a later frame. A frame
//   begins with BeginFrame, or implicitly with a run when no frame has begun
//   since that segment's previous run (so plain RunUpdate calls are frames).
// - A run resumes due timed waits (earliest deadline first, then in the order
//   they began waiting), then next-frame and until waits in queue order (an
//   unbound routine that waits for the next frame again keeps its place).
// - A deadline wait reads its deadline when it is issued and again whenever
//   it comes due; one that has moved later waits on without a resume, so a
//   deadline put off many times costs one bucket entry per due time, not a
//   resume of the routine.
// - Bound to an entity, a routine or delayed call ends (never resumes) once
//   the entity is destroyed, inactive in the hierarchy, or its
//   deactivationCount changed since the start. A binding is checked when the
//   routine would resume, which is also when its frame is destroyed, so the
//   locals of a bound routine must not touch the entity from their destructors.
// - Kill ends a routine; killing an empty, stale or finished handle does
//   nothing. A routine that kills itself (or is killed while it is running, by
//   something it called) runs on to its next suspension point, never resumes,
//   and its frame is destroyed right after it suspends.
// - An exception thrown inside a routine, its wait condition or a delayed call
//   ends it (marked finished, frame destroyed) and is logged through the
//   notification guard, naming the entity it is bound to; the run goes on
//   with the other routines, also when it was the first step inside Run.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/object.h"
#include "platform/time/clock.h"
#include "platform/time/routine.h"

namespace engine {

class Entity;

class Scheduler {
 public:
  Scheduler() = default;
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  RoutineHandle Run(Routine routine, Segment segment = Segment::Update, Entity* bindTo = nullptr);
  // Calls `fn` in the first run of `segment` at or after now + seconds.
  RoutineHandle CallDelayed(float seconds, std::function<void()> fn, Entity* bindTo = nullptr,
                            Segment segment = Segment::Update);

  void Kill(RoutineHandle handle);
  void KillAll();
  // True while the routine or delayed call can still resume or run.
  bool IsRunning(RoutineHandle handle) const;
  size_t runningCount() const { return live_; }

  // Starts a frame at `now`: the time of waits issued outside runs.
  void BeginFrame(Ticks now);
  void RunUpdate(Ticks now) { RunSegment(Segment::Update, now); }
  void RunSlowUpdate(Ticks now) { RunSegment(Segment::SlowUpdate, now); }
  Ticks now() const { return now_; }

 private:
  using State = detail::RunState;

  // Names a routine or delayed call for its handle. A routine's run state
  // lives in its frame (promise); the slot's state then only says "in use".
  struct Slot {
    Routine::Handle frame;  // null for a delayed call
    uint32_t generation = 1;
    State state = State::Free;
    Segment segment = Segment::Update;
    bool bound = false;
    bool waitingTimed = false;  // has an entry in its segment's timed buckets
  };
  // Read only by delayed calls and bound routines.
  struct SlotExtra {
    std::function<void()> call;
    Entity* boundEntity = nullptr;
    ObjectHandle boundHandle;
    uint32_t boundDeactivations = 0;
  };
  // Timed waits are bucketed by their exact deadline: the routines resumed in
  // one run and waiting the same time share a bucket, so a run touches only
  // the due buckets and the heap stays small.
  struct Waiter {
    uint32_t slot;
    uint32_t generation;
  };
  struct Bucket {
    Ticks deadline;
    uint64_t order;  // creation order: ties go first in, first out
    uint32_t list;   // index in SegmentQueues::lists
  };
  struct Timed {
    Ticks deadline;
    uint32_t slot;
    uint32_t generation;
  };
  static constexpr uint32_t kNoList = UINT32_MAX;
  struct SegmentQueues {
    std::vector<Bucket> buckets;             // min-heap by (deadline, order)
    std::vector<std::vector<Waiter>> lists;  // bucket contents, reused
    std::vector<uint32_t> freeLists;
    uint32_t openList = kNoList;  // the newest bucket, still taking waiters
    Ticks openDeadline = 0;
    std::vector<Timed> deferred;  // timed waits issued during this segment's run
    // Next-frame and until waits, as frames in queue order. A killed entry
    // becomes null (each frame knows its place); a run compacts the list.
    std::vector<Routine::Handle> ready;
    size_t settled = 0;  // leading entries present when the last run ended
    uint64_t lastRunFrame = 0;
    size_t timedCount = 0;  // entries in the buckets, stale ones included
    size_t staleTimed = 0;
    bool running = false;
  };

  RoutineHandle Start(Routine::Handle frame, std::function<void()> call, Segment segment,
                      Entity* bindTo);
  uint32_t AllocateSlot();
  void FreeSlot(uint32_t index);
  bool Valid(RoutineHandle h) const {
    return h.index != 0 && h.index <= slots_.size() &&
           slots_[h.index - 1].generation == h.generation &&
           slots_[h.index - 1].state != State::Free;
  }
  State StateOf(uint32_t index) const;
  void RequestKill(uint32_t index);
  bool BindingHolds(uint32_t index) const;
  // The entity a routine is bound to, for error reports; null when unbound.
  const Object* BoundOwner(uint32_t index) const;
  void Step(uint32_t index);
  void AfterStep(uint32_t index);
  void Enqueue(uint32_t index);
  void PushReady(SegmentQueues& q, Routine::Handle frame);
  void PushTimed(SegmentQueues& q, Timed entry);
  void FileTimed(SegmentQueues& q, Timed entry);
  void RunTimed(SegmentQueues& q, Ticks now);
  bool WaitsOn(SegmentQueues& q, uint32_t index, Ticks now);
  template <bool kSettled>
  void TakeReady(SegmentQueues& q, size_t at, size_t& kept, uint32_t thisFrame);
  void RunSegment(Segment segment, Ticks now);
  void FinishRun(SegmentQueues& q, size_t kept, size_t from, size_t to);
  void Resume(uint32_t index);
  void DropStaleTimed(SegmentQueues& q);
  SegmentQueues& Queues(Segment s) { return segments_[static_cast<size_t>(s)]; }
  uint32_t FrameStamp() const { return static_cast<uint32_t>(frame_); }

  std::vector<Slot> slots_;
  std::vector<SlotExtra> extras_;  // parallel to slots_
  std::vector<uint32_t> freeSlots_;
  SegmentQueues segments_[2];
  Ticks now_ = 0;
  uint64_t frame_ = 0;
  uint64_t order_ = 0;
  size_t live_ = 0;
  size_t killsPending_ = 0;  // routines killed while running, not yet ended
};

}  // namespace engine

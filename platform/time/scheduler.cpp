#include "platform/time/scheduler.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/core/console.h"
#include "platform/scene/entity.h"
#include "platform/scene/notification_guard.h"

namespace engine {
namespace {
// Min-heap order for std::push_heap (which builds a max-heap).
struct Later {
  template <class T>
  bool operator()(const T& a, const T& b) const {
    return a.deadline != b.deadline ? a.deadline > b.deadline : a.order > b.order;
  }
};
}  // namespace

Scheduler::~Scheduler() {
  for (uint32_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].state != State::Free) FreeSlot(i);
}

// ---------------------------------------------------------------------------
// Starting and ending.

RoutineHandle Scheduler::Run(Routine routine, Segment segment, Entity* bindTo) {
  Routine::Handle frame = routine.Release();
  if (!frame) return {};
  RoutineHandle handle = Start(frame, nullptr, segment, bindTo);
  if (handle) Step(handle.index - 1);
  return handle;
}

RoutineHandle Scheduler::CallDelayed(float seconds, std::function<void()> fn, Entity* bindTo,
                                     Segment segment) {
  RoutineHandle handle = Start({}, std::move(fn), segment, bindTo);
  if (!handle) return handle;
  uint32_t index = handle.index - 1;
  slots_[index].state = State::Waiting;
  slots_[index].waitingTimed = true;
  PushTimed(Queues(segment),
            {now_ + std::max<Ticks>(FloatSecondsToTicks(seconds), 0), index, handle.generation});
  return handle;
}

RoutineHandle Scheduler::Start(Routine::Handle frame, std::function<void()> call, Segment segment,
                               Entity* bindTo) {
  if (bindTo && (!bindTo->IsAlive() || !bindTo->activeInHierarchy())) {
    Console::Warning(bindTo->IsAlive()
                         ? "Scheduler: not started, its entity \"" + bindTo->name() +
                               "\" is inactive"
                         : std::string("Scheduler: not started, its entity is destroyed"));
    if (frame) frame.destroy();
    return {};
  }
  uint32_t index = AllocateSlot();
  Slot& slot = slots_[index];
  slot.frame = frame;
  slot.segment = segment;
  // A routine's own state is in its frame; the slot only says it is in use.
  slot.state = frame ? State::Waiting : State::Running;
  slot.waitingTimed = false;
  slot.bound = bindTo != nullptr;
  if (frame) {
    auto& promise = frame.promise();
    promise.slot = index;
    promise.waitKind = detail::WaitKind::Running;
  }
  if (call || bindTo) {
    SlotExtra& extra = extras_[index];
    extra.call = std::move(call);
    if (bindTo) {
      extra.boundEntity = bindTo;
      extra.boundHandle = bindTo->handle();
      extra.boundDeactivations = bindTo->deactivationCount();
    }
  }
  return {index + 1, slot.generation};
}

uint32_t Scheduler::AllocateSlot() {
  ++live_;
  if (!freeSlots_.empty()) {
    uint32_t index = freeSlots_.back();
    freeSlots_.pop_back();
    return index;
  }
  slots_.emplace_back();
  extras_.emplace_back();
  return static_cast<uint32_t>(slots_.size() - 1);
}

void Scheduler::FreeSlot(uint32_t index) {
  const State state = StateOf(index);
  Slot& slot = slots_[index];
  Routine::Handle frame = std::exchange(slot.frame, {});
  std::function<void()> call;
  if (slot.bound || !frame) {
    SlotExtra& extra = extras_[index];
    call = std::move(extra.call);
    extra.call = nullptr;
    extra.boundEntity = nullptr;
    extra.boundHandle = {};
  }
  if (state == State::Waiting && slot.waitingTimed) ++Queues(slot.segment).staleTimed;
  if (frame) {
    if (frame.promise().killRequested) --killsPending_;
    // Its entry in the ready list, if it has one, is skipped from now on. A
    // place it left holds a stale copy at most, which no run takes again.
    auto& ready = Queues(slot.segment).ready;
    uint32_t pos = frame.promise().readyPos;
    if (pos < ready.size() && ready[pos] == frame) ready[pos] = {};
  }
  slot.state = State::Free;
  slot.waitingTimed = false;
  slot.bound = false;
  if (++slot.generation == 0) slot.generation = 1;
  freeSlots_.push_back(index);
  --live_;
  // Last: destroying the frame or the call runs destructors that may call back.
  if (frame) frame.destroy();
}

const Object* Scheduler::BoundOwner(uint32_t index) const {
  return slots_[index].bound ? extras_[index].boundEntity : nullptr;
}

bool Scheduler::BindingHolds(uint32_t index) const {
  if (!slots_[index].bound) return true;
  const SlotExtra& extra = extras_[index];
  return Object::IsAlive(extra.boundHandle) && extra.boundEntity->activeInHierarchy() &&
         extra.boundEntity->deactivationCount() == extra.boundDeactivations;
}

bool Scheduler::IsRunning(RoutineHandle handle) const {
  if (!Valid(handle)) return false;
  State state = StateOf(handle.index - 1);
  return (state == State::Running || state == State::Waiting) && BindingHolds(handle.index - 1);
}

void Scheduler::Kill(RoutineHandle handle) {
  if (!Valid(handle)) return;
  uint32_t index = handle.index - 1;
  Slot& slot = slots_[index];
  State state = StateOf(index);
  if (state == State::Running) {
    RequestKill(index);  // ends when it next suspends
    return;
  }
  if (state != State::Waiting) return;
  Segment segment = slot.segment;
  FreeSlot(index);
  DropStaleTimed(Queues(segment));
}

void Scheduler::KillAll() {
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].state == State::Free) continue;
    State state = StateOf(i);
    if (state == State::Waiting)
      FreeSlot(i);
    else if (state == State::Running)
      RequestKill(i);
  }
  for (auto& q : segments_) DropStaleTimed(q);
}

// ---------------------------------------------------------------------------
// Steps and waits.

void Scheduler::BeginFrame(Ticks now) {
  ++frame_;
  now_ = now;
}

Scheduler::State Scheduler::StateOf(uint32_t index) const {
  const Slot& s = slots_[index];
  if (!s.frame) return s.state;
  const auto& promise = s.frame.promise();
  switch (promise.waitKind) {
    case detail::WaitKind::NextFrame:
    case detail::WaitKind::Duration:
    case detail::WaitKind::Deadline:
    case detail::WaitKind::Until:
      return State::Waiting;
    default:  // running, or finished and about to be freed by its resumer
      return promise.killRequested ? State::KillRequested : State::Running;
  }
}

void Scheduler::RequestKill(uint32_t index) {
  Slot& slot = slots_[index];
  if (!slot.frame) {
    slot.state = State::KillRequested;
    return;
  }
  auto& promise = slot.frame.promise();
  if (promise.killRequested) return;
  promise.killRequested = true;
  ++killsPending_;  // tells the resume loop to look after each resume
}

void Scheduler::Step(uint32_t index) {
  Routine::Handle frame = slots_[index].frame;
  frame.promise().waitKind = detail::WaitKind::Running;
  frame.resume();  // may start or kill routines: slots_ may move
  AfterStep(index);
}

void Scheduler::AfterStep(uint32_t index) {
  Routine::Handle frame = slots_[index].frame;
  auto& promise = frame.promise();
  if (promise.waitKind == detail::WaitKind::Finished) {
    if (std::exception_ptr error = detail::TakeRoutineError()) {
      const Object* owner = BoundOwner(index);
      Guarded(owner, "a routine", [&] { std::rethrow_exception(error); });
    }
    FreeSlot(index);
    return;
  }
  if (promise.killRequested) {
    FreeSlot(index);
    return;
  }
  Enqueue(index);
}

void Scheduler::Enqueue(uint32_t index) {
  Slot& slot = slots_[index];
  SegmentQueues& q = Queues(slot.segment);
  auto& promise = slot.frame.promise();
  if (promise.waitKind == detail::WaitKind::Duration ||
      promise.waitKind == detail::WaitKind::Deadline) {
    const Ticks due = promise.waitKind == detail::WaitKind::Duration
                          ? now_ + std::max<Ticks>(promise.waitTicks, 0)
                          : std::max(*promise.deadline, now_);
    slot.waitingTimed = true;
    PushTimed(q, {due, index, slot.generation});
  } else {
    slot.waitingTimed = false;
    promise.slow = promise.waitKind == detail::WaitKind::Until || slot.bound;
    PushReady(q, slot.frame);
  }
}

void Scheduler::PushReady(SegmentQueues& q, Routine::Handle frame) {
  auto& promise = frame.promise();
  promise.stamp = FrameStamp();
  promise.readyPos = static_cast<uint32_t>(q.ready.size());
  q.ready.push_back(frame);
}

void Scheduler::PushTimed(SegmentQueues& q, Timed entry) {
  if (q.running) {
    q.deferred.push_back(entry);  // not due again in the run that issued it
    return;
  }
  FileTimed(q, entry);
}

// Files a wait in the bucket of its deadline. Safe inside RunTimed for a
// deadline after the run's time: the bucket being run has left the heap and
// its list is never the open one, and a later bucket is not due in this run.
void Scheduler::FileTimed(SegmentQueues& q, Timed entry) {
  ++q.timedCount;
  if (q.openList != kNoList && q.openDeadline == entry.deadline) {
    q.lists[q.openList].push_back({entry.slot, entry.generation});
    return;
  }
  uint32_t list;
  if (!q.freeLists.empty()) {
    list = q.freeLists.back();
    q.freeLists.pop_back();
  } else {
    list = static_cast<uint32_t>(q.lists.size());
    q.lists.emplace_back();
  }
  q.lists[list].push_back({entry.slot, entry.generation});
  q.buckets.push_back({entry.deadline, order_++, list});
  std::push_heap(q.buckets.begin(), q.buckets.end(), Later{});
  q.openList = list;
  q.openDeadline = entry.deadline;
}

void Scheduler::DropStaleTimed(SegmentQueues& q) {
  if (q.staleTimed < 64 || q.staleTimed * 2 < q.timedCount) return;
  for (const Bucket& b : q.buckets) {
    size_t before = q.lists[b.list].size();
    std::erase_if(q.lists[b.list], [&](const Waiter& w) {
      return slots_[w.slot].generation != w.generation || StateOf(w.slot) != State::Waiting;
    });
    q.timedCount -= before - q.lists[b.list].size();
  }
  q.staleTimed = 0;
}

// Resumes the waiters of every due bucket, in bucket order and, inside one,
// in the order they began waiting.
void Scheduler::RunTimed(SegmentQueues& q, Ticks now) {
  while (!q.buckets.empty() && q.buckets.front().deadline <= now) {
    std::pop_heap(q.buckets.begin(), q.buckets.end(), Later{});
    Bucket bucket = q.buckets.back();
    q.buckets.pop_back();
    if (q.openList == bucket.list) q.openList = kNoList;
    size_t next = 0;
    // The list does not move: waits issued during the run are deferred.
    while (next < q.lists[bucket.list].size()) {
      Waiter w = q.lists[bucket.list][next++];
      --q.timedCount;
      if (slots_[w.slot].generation != w.generation || StateOf(w.slot) != State::Waiting) {
        if (q.staleTimed) --q.staleTimed;
        continue;
      }
      slots_[w.slot].waitingTimed = false;
      if (!WaitsOn(q, w.slot, now)) Resume(w.slot);
    }
    q.lists[bucket.list].clear();
    q.freeLists.push_back(bucket.list);
  }
}

// A deadline wait whose deadline has moved past this run goes back into the
// buckets without its routine being resumed. False when it is due, is not a
// deadline wait, or its binding no longer holds (Resume then ends it).
bool Scheduler::WaitsOn(SegmentQueues& q, uint32_t index, Ticks now) {
  Slot& slot = slots_[index];
  if (!slot.frame) return false;
  const auto& promise = slot.frame.promise();
  if (promise.waitKind != detail::WaitKind::Deadline) return false;
  // The binding first: a deadline may belong to a component of the entity
  // the routine is bound to, which must not be read once that is gone.
  if (!BindingHolds(index)) return false;
  const Ticks deadline = *promise.deadline;
  if (deadline <= now) return false;
  slot.waitingTimed = true;
  FileTimed(q, {deadline, index, slot.generation});
  return true;
}

// Resumes a waiting routine or runs a delayed call, checking its binding and,
// for an until wait, its predicate first.
void Scheduler::Resume(uint32_t index) {
  if (!BindingHolds(index)) {
    FreeSlot(index);
    return;
  }
  Slot& slot = slots_[index];
  if (!slot.frame) {
    std::function<void()> call = std::move(extras_[index].call);
    slot.state = State::Running;
    if (call) Guarded(BoundOwner(index), "a delayed call", call);
    FreeSlot(index);
    return;
  }
  Routine::Handle frame = slot.frame;
  auto& promise = frame.promise();
  if (promise.waitKind == detail::WaitKind::Until) {
    // Running while the predicate is called, so a Kill from it is deferred.
    promise.waitKind = detail::WaitKind::Running;
    bool done = true;  // a predicate that throws ends its routine
    Guarded(BoundOwner(index), "a routine's wait condition", [&] { done = (*promise.until)(); });
    if (promise.killRequested) {
      FreeSlot(index);
      return;
    }
    if (!done) {
      promise.waitKind = detail::WaitKind::Until;
      PushReady(Queues(slots_[index].segment), frame);
      return;
    }
  }
  Step(index);
}

// One entry of the ready list, taken by a run: resumed, or kept for a later
// frame. Entries that wait on for the next frame stay at `kept`.
template <bool kSettled>
[[gnu::always_inline]] inline void Scheduler::TakeReady(SegmentQueues& q, size_t at, size_t& kept,
                                                        uint32_t thisFrame) {
  Routine::Handle frame = q.ready[at];
  if (!frame) [[unlikely]]
    return;  // killed
  auto& promise = frame.promise();
  if (!kSettled && promise.stamp == thisFrame) {
    promise.readyPos = static_cast<uint32_t>(kept);
    q.ready[kept++] = frame;  // issued in this frame: waits for a later one
    return;
  }
  if (promise.slow) [[unlikely]] {
    Resume(promise.slot);
    return;
  }
  // The common case inline: an unbound routine going from frame to frame.
  // Its awaiter overwrites Running with the wait, so one load tells all.
  promise.waitKind = detail::WaitKind::Running;
  frame.resume();  // may start or kill routines: q.ready may move
  if (promise.waitKind != detail::WaitKind::NextFrame || killsPending_ != 0) [[unlikely]] {
    AfterStep(promise.slot);  // finished, killed or waiting on something else
    return;
  }
  if (kept != at) [[unlikely]] {
    promise.readyPos = static_cast<uint32_t>(kept);
    q.ready[kept] = frame;
  }
  ++kept;
}

void Scheduler::RunSegment(Segment segment, Ticks now) {
  SegmentQueues& q = Queues(segment);
  if (q.running) {
    Console::Error("Scheduler: a segment run was started from inside the same segment; ignored");
    return;
  }
  if (q.lastRunFrame >= frame_) BeginFrame(now);
  q.lastRunFrame = frame_;
  now_ = now;
  q.running = true;
  const uint32_t thisFrame = FrameStamp();
  // The entries present now are taken in order; those that wait on move up
  // in place (`kept`). Waits issued during the run are appended after
  // `count`, so they are not taken in this run. The first `settled` entries
  // were there when this segment's previous run ended, in an earlier frame,
  // so they are due without looking at the frame their wait was issued in.
  const size_t count = q.ready.size();
  const size_t settled = std::min(q.settled, count);
  size_t next = 0;  // first entry not taken yet
  size_t kept = 0;
  RunTimed(q, now);
  while (next < settled) TakeReady<true>(q, next++, kept, thisFrame);
  while (next < count) TakeReady<false>(q, next++, kept, thisFrame);
  FinishRun(q, kept, count, count);
}

// Closes a run: the untaken entries [from, to) and the ones appended during the
// run follow the kept ones; every moved frame learns its new place.
void Scheduler::FinishRun(SegmentQueues& q, size_t kept, size_t from, size_t to) {
  auto moveDown = [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      Routine::Handle frame = q.ready[i];
      if (!frame) continue;
      frame.promise().readyPos = static_cast<uint32_t>(kept);
      q.ready[kept++] = frame;
    }
  };
  moveDown(from, to);
  moveDown(to, q.ready.size());
  q.ready.resize(kept);
  q.settled = kept;
  q.running = false;
  for (const Timed& e : q.deferred) PushTimed(q, e);
  q.deferred.clear();
}

}  // namespace engine

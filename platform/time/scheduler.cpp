#include "platform/time/scheduler.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/core/console.h"
#include "platform/scene/entity.h"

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
  slot.state = State::Running;
  slot.waitingTimed = false;
  slot.bound = bindTo != nullptr;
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
  if (slot.state == State::Waiting && slot.waitingTimed) ++Queues(slot.segment).staleTimed;
  slot.state = State::Free;
  slot.waitingTimed = false;
  slot.bound = false;
  if (++slot.generation == 0) slot.generation = 1;
  freeSlots_.push_back(index);
  --live_;
  // Last: destroying the frame or the call runs destructors that may call back.
  if (frame) frame.destroy();
}

bool Scheduler::BindingHolds(uint32_t index) const {
  if (!slots_[index].bound) return true;
  const SlotExtra& extra = extras_[index];
  return Object::IsAlive(extra.boundHandle) && extra.boundEntity->activeInHierarchy() &&
         extra.boundEntity->deactivationCount() == extra.boundDeactivations;
}

bool Scheduler::IsRunning(RoutineHandle handle) const {
  if (!Valid(handle)) return false;
  const Slot& slot = slots_[handle.index - 1];
  return (slot.state == State::Running || slot.state == State::Waiting) &&
         BindingHolds(handle.index - 1);
}

void Scheduler::Kill(RoutineHandle handle) {
  if (!Valid(handle)) return;
  uint32_t index = handle.index - 1;
  Slot& slot = slots_[index];
  if (slot.state == State::Running) {
    slot.state = State::KillRequested;  // ends when it next suspends
    return;
  }
  if (slot.state != State::Waiting) return;
  Segment segment = slot.segment;
  FreeSlot(index);
  DropStaleTimed(Queues(segment));
}

void Scheduler::KillAll() {
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].state == State::Running)
      slots_[i].state = State::KillRequested;
    else if (slots_[i].state == State::Waiting)
      FreeSlot(i);
  }
  for (auto& q : segments_) DropStaleTimed(q);
}

// ---------------------------------------------------------------------------
// Steps and waits.

void Scheduler::BeginFrame(Ticks now) {
  ++frame_;
  now_ = now;
}

void Scheduler::Step(uint32_t index) {
  slots_[index].state = State::Running;
  slots_[index].frame.resume();  // may start or kill routines: slots_ may move
  AfterStep(index);
}

void Scheduler::AfterStep(uint32_t index) {
  Slot& slot = slots_[index];
  Routine::Handle frame = slot.frame;
  if (frame.done()) {
    std::exception_ptr error = detail::TakeRoutineError();
    FreeSlot(index);
    if (error) std::rethrow_exception(error);
    return;
  }
  if (slot.state == State::KillRequested) {
    FreeSlot(index);
    return;
  }
  slot.state = State::Waiting;
  Enqueue(index, frame.promise().waitKind, frame.promise().waitTicks);
}

void Scheduler::Enqueue(uint32_t index, detail::WaitKind kind, Ticks ticks) {
  Slot& slot = slots_[index];
  SegmentQueues& q = Queues(slot.segment);
  if (kind == detail::WaitKind::Duration) {
    slot.waitingTimed = true;
    PushTimed(q, {now_ + std::max<Ticks>(ticks, 0), index, slot.generation});
  } else {
    slot.waitingTimed = false;
    uint32_t slow = kind == detail::WaitKind::Until || slot.bound ? kSlow : 0;
    q.ready.push_back({index, slot.generation, FrameStamp() | slow});
  }
}

void Scheduler::PushTimed(SegmentQueues& q, Timed entry) {
  if (q.running) {
    q.deferred.push_back(entry);  // not due again in the run that issued it
    return;
  }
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
      const Slot& s = slots_[w.slot];
      return s.generation != w.generation || s.state != State::Waiting;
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
    try {
      // The list does not move: waits issued during the run are deferred.
      while (next < q.lists[bucket.list].size()) {
        Waiter w = q.lists[bucket.list][next++];
        --q.timedCount;
        Slot& slot = slots_[w.slot];
        if (slot.generation != w.generation || slot.state != State::Waiting) {
          if (q.staleTimed) --q.staleTimed;
          continue;
        }
        slot.waitingTimed = false;
        Resume(w.slot);
      }
    } catch (...) {
      // The waiters not reached yet stay due.
      auto& list = q.lists[bucket.list];
      list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(next));
      q.buckets.push_back(bucket);
      std::push_heap(q.buckets.begin(), q.buckets.end(), Later{});
      throw;
    }
    q.lists[bucket.list].clear();
    q.freeLists.push_back(bucket.list);
  }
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
    try {
      if (call) call();
    } catch (...) {
      FreeSlot(index);
      throw;
    }
    FreeSlot(index);
    return;
  }
  auto& promise = slot.frame.promise();
  if (promise.waitKind == detail::WaitKind::Until) {
    // Running while the predicate is called, so a Kill from it is deferred.
    slot.state = State::Running;
    bool done;
    try {
      done = (*promise.until)();
    } catch (...) {
      FreeSlot(index);
      throw;
    }
    Slot& after = slots_[index];
    if (after.state == State::KillRequested) {
      FreeSlot(index);
      return;
    }
    if (!done) {
      after.state = State::Waiting;
      Queues(after.segment).ready.push_back({index, after.generation, FrameStamp() | kSlow});
      return;
    }
  }
  Step(index);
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
  q.current.clear();
  std::swap(q.current, q.ready);  // q.ready is now empty, with its capacity
  const uint32_t thisFrame = FrameStamp();
  // Entries that wait on are moved up in place (`kept`); waits issued by the
  // routines this run resumes go to q.ready and follow them. Nothing else
  // touches q.current during the run, so its storage stays put.
  Ready* const list = q.current.data();
  const size_t count = q.current.size();
  size_t next = 0;  // first entry of the list not taken yet
  size_t kept = 0;
  try {
    RunTimed(q, now);
    while (next < count) {
      const Ready e = list[next++];
      Slot& slot = slots_[e.slot];
      if (slot.generation != e.generation || slot.state != State::Waiting) continue;
      if ((e.frame & ~kSlow) == thisFrame) {
        list[kept++] = e;  // issued in this frame: waits for a later one
        continue;
      }
      if (e.frame & kSlow) [[unlikely]] {  // bound, or an until wait
        Resume(e.slot);
        continue;
      }
      // The common case inline: an unbound routine going from frame to frame.
      // Only the index is kept across the resume (the rest is read again),
      // which keeps this loop in registers.
      const uint32_t index = e.slot;
      slot.state = State::Running;
      slot.frame.resume();
      Slot& after = slots_[index];
      if (after.state != State::Running ||
          after.frame.promise().waitKind != detail::WaitKind::NextFrame) [[unlikely]] {
        AfterStep(index);  // finished, killed or waiting on something else
        continue;
      }
      after.state = State::Waiting;
      list[kept++] = {index, after.generation, FrameStamp()};
    }
  } catch (...) {
    // Keep the waits this run did not reach for the next run, in order.
    std::copy(list + next, list + count, list + kept);
    FinishRun(q, kept + (count - next));
    throw;
  }
  FinishRun(q, kept);
}

void Scheduler::FinishRun(SegmentQueues& q, size_t kept) {
  q.current.resize(kept);
  q.current.insert(q.current.end(), q.ready.begin(), q.ready.end());
  q.ready.clear();
  std::swap(q.ready, q.current);
  q.running = false;
  for (const Timed& e : q.deferred) PushTimed(q, e);
  q.deferred.clear();
}

}  // namespace engine

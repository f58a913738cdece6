// TweenEngine: runs value animations (tweens) once per frame.
//
// A tween moves a value from its start to its end value over a duration with
// an ease, after an optional delay, for one or more loops. Start values are
// read when the tween starts (after its delay), not when it is made. Tweens
// hold their target weakly: one whose target Object was destroyed is dropped
// silently at its next update, without touching the target. Time is kept in
// integer ticks and the leftover of each step carries into the next loop, so
// loops and yoyo do not drift.
//
// Update advances every tween by dt (game time). BeginFrame, called by the
// engine when a frame starts, makes the tweens created in that frame before
// its update start there without advancing (they were made at this frame's
// time). During an update, completion callbacks may make or kill tweens: new
// ones are first updated in the next update, killed ones are skipped.
// Tweens are updated in the order they were made. Storage is contiguous:
// what an update reads in one record per tween, what a restart or a loop end
// adds in a parallel one, the rare parts (accessors, callbacks) apart; an
// update allocates nothing. Restarting a tween reuses its records in place.
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/time/clock.h"
#include "platform/time/ease.h"
#include "platform/time/tween.h"

namespace engine {

class Transform;

class TweenEngine {
 public:
  TweenEngine() = default;
  TweenEngine(const TweenEngine&) = delete;
  TweenEngine& operator=(const TweenEngine&) = delete;

  // World position, local position and local scale of a transform.
  Tween Move(Transform& transform, const Vec3& end, float duration);
  Tween LocalMove(Transform& transform, const Vec3& end, float duration);
  Tween LocalScale(Transform& transform, const Vec3& end, float duration);
  // Any value behind a getter and setter; `target` (may be null) is the object
  // whose destruction drops the tween. Group alpha and colour alpha use this.
  Tween To(Object* target, std::function<float()> get, std::function<void(float)> set, float end,
           float duration);
  Tween To(Object* target, std::function<Vec3()> get, std::function<void(const Vec3&)> set,
           const Vec3& end, float duration);
  // A value in memory that lives as long as `owner` (may be null).
  Tween To(Object* owner, float* value, float end, float duration);
  Tween To(Object* owner, Vec3* value, const Vec3& end, float duration);

  void BeginFrame() { frameBegun_ = true; }
  void Update(float dt) { UpdateTicks(SecondsToTicks(static_cast<double>(dt))); }
  void UpdateTicks(Ticks dt);

  // Kills every tween of `target` (or every tween), optionally completing them.
  void KillAll(Object* target, bool complete = false);
  void KillAll(bool complete = false);
  // Tweens alive (playing, delayed, paused or finished without auto-kill).
  size_t activeCount() const { return live_; }

  // The ease of tweens that do not set one. OutQuad: it settles softly
  // without overshoot, which suits the fades, slides and pulses of a UI.
  Ease defaultEase = Ease::OutQuad;

 private:
  friend class Tween;

  // The kinds a run loop takes come first (see FastRunner).
  enum class Kind : uint8_t {
    Float,
    Vec3,
    LocalPosition,
    LocalScale,
    Position,
    FloatAccessor,
    Vec3Accessor
  };
  static constexpr size_t kRunKinds = 4;
  enum Flags : uint8_t {
    kDelayed = 1,  // not started: in its delay
    kPaused = 2,
    kCompleted = 4,
    kKilled = 8,
    kUntimed = 16,      // its timeline is anchored at its next update
    kSkipAdvance = 32,  // ... at that update's time (made earlier in its frame)
    kFresh = 64,        // restarted straight into its first loop; a delay set now still applies
  };

  // What every update reads, in creation order; written only when a loop
  // ends or the tween restarts. A tween whose kind a run loop takes, and
  // whose flags are clear or only ask for its timeline to be anchored, is
  // updated by a run loop made for its kind and ease (see RunFast), which
  // handles consecutive such tweens without looking up anything else.
  struct Hot {
    // Engine time at which the delay or current loop ends; while kUntimed,
    // the time left of it, counted from the anchor.
    Ticks loopEnd = 0;
    void* target = nullptr;
    ObjectHandle owner;  // never null: tweens without one have unowned_'s
    float invDuration = 0;
    // These four bytes, read as one, are the key of the run loops (RunKey).
    uint8_t flags = 0;
    Kind kind = Kind::Float;
    Ease ease = Ease::Linear;
    bool reversed = false;  // in a backward yoyo loop
    Vec3 from;              // start of the current loop (Incremental moves it on)
    Vec3 change;
  };
  // Parallel to hot_: what a start, a restart and a loop end read. A restart
  // touches its tween's Hot and Timeline records and nothing else.
  struct Timeline {
    Vec3 base;          // the captured start value
    int32_t loops = 1;  // -1 = infinite
    Ticks duration = 0;
    Ticks delay = 0;
    int64_t loop = 0;   // loops finished
    uint32_t slot = 0;  // its handle's slot
    LoopType loopType = LoopType::Restart;
    bool captured = false;  // start value read
    bool relative = false;
    bool autoKill = true;
  };
  // What a handle names, per slot: eight bytes, so that finding a tween by
  // its handle reads one word of a dense table. Killing a tween moves its
  // slot's generation on, so no handle matches a free slot.
  struct Slot {
    uint32_t generation = 1;
    uint32_t dense = 0;  // index in hot_ and timeline_ while its tween lives
  };
  // Per slot, what only some tweens have; a deque so that a running callback
  // is never moved.
  struct Cold {
    std::function<float()> getFloat;
    std::function<void(float)> setFloat;
    std::function<Vec3()> getVec3;
    std::function<void(const Vec3&)> setVec3;
    std::function<void()> onComplete;
    Vec3 endValue;
  };
  // Updates the tweens from `first` on while they share kind K, ease E and
  // direction and need nothing but a new value; returns the first one it did
  // not update.
  template <Kind K, Ease E, bool kReversed>
  static Hot* RunFast(Hot* first, Hot* last, Ticks now, Ticks prevNow);
  using RunFn = Hot* (*)(Hot*, Hot*, Ticks, Ticks);
  // The run loop for a tween, or null when it needs the long way.
  static RunFn FastRunner(const Hot& h);
  template <size_t... E>
  static constexpr auto MakeRunTable(std::index_sequence<E...>);
  static constexpr uint32_t RunKey(Kind kind, Ease ease, bool reversed);
  static uint32_t KeyOf(const Hot& h);

  Tween Create(Kind kind, void* target, const Object* owner, const Vec3& end, float duration);
  Hot* Find(const Tween& t);
  const Hot* Find(const Tween& t) const;
  // The slot-table test of Object::IsAlive; owner.index is never 0.
  static bool IsLive(const Hot& h) {
    return detail::g_objectGenerations[h.owner.index] == h.owner.generation;
  }
  Cold& ColdOf(uint32_t dense) { return cold_[timeline_[dense].slot]; }
  uint32_t DenseOf(const Tween& t) const { return slots_[t.index_ - 1].dense; }
  void MarkRestarted(uint32_t dense);
  void Pause(const Tween& t);
  void Play(const Tween& t);
  bool Start(uint32_t dense);
  void UpdateOne(uint32_t dense);
  void UpdateSlow(uint32_t dense);
  void Advance(uint32_t dense);
  void CrossLoopEnd(uint32_t dense);
  void WriteProgress(uint32_t dense);
  void AdvanceLoops(uint32_t dense, int64_t crossings);
  void SkipToLastLoop(uint32_t dense);
  void Finish(uint32_t dense, bool killAfter);
  void Write(uint32_t dense, const Vec3& value);
  [[gnu::noinline]] void WriteThroughSetter(uint32_t dense, const Vec3& value);
  Vec3 Read(uint32_t dense);
  void KillAt(uint32_t dense);
  void Compact();

  // Tween operations (through the handle).
  void Complete(const Tween& t);
  void Kill(const Tween& t, bool complete);
  bool Restart(const Tween& t);
  void Rewind(const Tween& t);

  Ticks now_ = 0;      // the sum of the updates' dt
  Ticks prevNow_ = 0;  // now_ before the running (or last) update
  // The owner named when a tween's callback throws; null for unowned tweens.
  const Object* ReportedOwner(const Hot& h) const {
    return h.owner == unowned_.handle() ? nullptr : Object::Resolve(h.owner);
  }
  // The owner of tweens made without one: never destroyed while the engine
  // lives, so the update tests every tween's owner the same way.
  Object unowned_;
  std::vector<Hot> hot_;
  std::vector<Timeline> timeline_;  // parallel to hot_
  std::vector<Slot> slots_;
  std::deque<Cold> cold_;  // parallel to slots_
  std::vector<uint32_t> freeSlots_;
  std::vector<uint32_t> releasedSlots_;  // freed at the next compaction
  size_t live_ = 0;
  size_t updateCount_ = 0;   // records visited by the running update
  size_t currentIndex_ = 0;  // record the running update is at
  int busy_ = 0;             // > 0 while user code called by the engine runs
  bool inUpdate_ = false;
  bool frameBegun_ = false;
  bool dirty_ = false;

  // Test seam: cleared, every tween takes the general path (UpdateOne) and no
  // run loop is used, so a test can hold the run loops to the general path's
  // results frame by frame. Read once per update, outside the record loop.
  bool fastRuns_ = true;
  friend struct TweenEngineTestAccess;
};

}  // namespace engine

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
// Storage is contiguous; an update allocates nothing. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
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

  enum class Kind : uint8_t {
    Float,
    Vec3,
    FloatAccessor,
    Vec3Accessor,
    Position,
    LocalPosition,
    LocalScale
  };
  enum Flags : uint8_t {
    kDelayed = 1,  // not started: in its delay
    kPaused = 2,
    kCompleted = 4,
    kKilled = 8,
    kCaptured = 16,     // start value read
    kUntimed = 32,      // its timeline is anchored at its next update
    kSkipAdvance = 64,  // ... at that update's time (made earlier in its frame)
    kReversed = 128,    // in a backward yoyo loop
  };

  // Read by every update, written only when a loop ends: one cache line.
  struct Hot {
    Ticks loopEnd = 0;  // engine time at which the delay or current loop ends
    void* target = nullptr;
    ObjectHandle owner;
    float invDuration = 0;
    Vec3 from;  // start of the current loop (Incremental moves it on)
    Vec3 change;
    uint32_t slot = 0;
    Kind kind = Kind::Float;
    Ease ease = Ease::Linear;
    LoopType loopType = LoopType::Restart;
    uint8_t flags = 0;
  };
  // Per slot; a deque so that a running callback is never moved.
  struct Cold {
    std::function<float()> getFloat;
    std::function<void(float)> setFloat;
    std::function<Vec3()> getVec3;
    std::function<void(const Vec3&)> setVec3;
    std::function<void()> onComplete;
    Vec3 endValue;
    Vec3 base;  // the captured start value
    Ticks duration = 0;
    Ticks delay = 0;
    Ticks pendingLeft = 0;  // delay or loop time left, while kUntimed
    int64_t loop = 0;       // loops finished
    int32_t loops = 1;      // -1 = infinite
    uint32_t generation = 1;
    uint32_t dense = 0;  // index in hot_
    bool alive = false;
    bool relative = false;
    bool autoKill = true;
  };

  Tween Create(Kind kind, void* target, const Object* owner, const Vec3& end, float duration);
  Hot* Find(const Tween& t);
  const Hot* Find(const Tween& t) const;
  bool IsLive(const Hot& h) const { return !h.owner || Object::IsAlive(h.owner); }
  void MarkRestarted(uint32_t dense);
  void Pause(const Tween& t);
  void Play(const Tween& t);
  bool Start(uint32_t dense);
  void UpdateSlow(uint32_t dense);
  void Advance(uint32_t dense);
  void CrossLoopEnd(uint32_t dense);
  void WriteProgress(uint32_t dense);
  void AdvanceLoops(Hot& h, int64_t crossings);
  void SkipToLastLoop(Hot& h);
  void Finish(uint32_t dense, bool killAfter);
  void Write(uint32_t dense, const Vec3& value);
  Vec3 Read(uint32_t dense);
  void KillAt(uint32_t dense);
  void Compact();

  // Tween operations (through the handle).
  void Complete(const Tween& t);
  void Kill(const Tween& t, bool complete);
  void Restart(const Tween& t);
  void Rewind(const Tween& t);

  Ticks now_ = 0;      // the sum of the updates' dt
  Ticks prevNow_ = 0;  // now_ before the running (or last) update
  std::vector<Hot> hot_;
  std::deque<Cold> cold_;
  std::vector<uint32_t> freeSlots_;
  std::vector<uint32_t> releasedSlots_;  // freed at the next compaction
  size_t live_ = 0;
  size_t updateCount_ = 0;   // records visited by the running update
  size_t currentIndex_ = 0;  // record the running update is at
  int busy_ = 0;             // > 0 while user code called by the engine runs
  bool inUpdate_ = false;
  bool frameBegun_ = false;
  bool dirty_ = false;
};

}  // namespace engine

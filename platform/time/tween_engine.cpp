#include "platform/time/tween_engine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "platform/core/console.h"
#include "platform/scene/notification_guard.h"
#include "platform/scene/transform.h"

namespace engine {
namespace {
struct BusyScope {
  explicit BusyScope(int& depth) : n(depth) { ++n; }
  ~BusyScope() { --n; }
  int& n;
};
}  // namespace

// ---------------------------------------------------------------------------
// Making tweens.

Tween TweenEngine::Create(Kind kind, void* target, const Object* owner, const Vec3& end,
                          float duration) {
  uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
    cold_.emplace_back();
  }
  Slot& s = slots_[slot];
  s.dense = static_cast<uint32_t>(hot_.size());
  cold_[slot].endValue = end;

  Timeline tl;
  tl.duration = std::max<Ticks>(FloatSecondsToTicks(duration), 0);
  tl.slot = slot;

  Hot h;
  h.invDuration = tl.duration > 0 ? static_cast<float>(1.0 / static_cast<double>(tl.duration)) : 0;
  h.target = target;
  h.owner = (owner ? owner : &unowned_)->handle();
  h.kind = kind;
  h.ease = defaultEase;
  h.flags = kDelayed | kUntimed;
  h.loopEnd = 0;  // no delay yet
  // Made earlier in this frame than its update: it starts there, at this
  // frame's time, without advancing.
  if (frameBegun_ && !inUpdate_) h.flags |= kSkipAdvance;
  hot_.push_back(h);
  timeline_.push_back(tl);
  ++live_;
  return Tween(this, slot + 1, s.generation);
}

Tween TweenEngine::Move(Transform& transform, const Vec3& end, float duration) {
  return Create(Kind::Position, &transform, &transform, end, duration);
}
Tween TweenEngine::LocalMove(Transform& transform, const Vec3& end, float duration) {
  return Create(Kind::LocalPosition, &transform, &transform, end, duration);
}
Tween TweenEngine::LocalScale(Transform& transform, const Vec3& end, float duration) {
  return Create(Kind::LocalScale, &transform, &transform, end, duration);
}
Tween TweenEngine::To(Object* owner, float* value, float end, float duration) {
  return Create(Kind::Float, value, owner, {end, 0, 0}, duration);
}
Tween TweenEngine::To(Object* owner, Vec3* value, const Vec3& end, float duration) {
  return Create(Kind::Vec3, value, owner, end, duration);
}
Tween TweenEngine::To(Object* target, std::function<float()> get, std::function<void(float)> set,
                      float end, float duration) {
  Tween t = Create(Kind::FloatAccessor, nullptr, target, {end, 0, 0}, duration);
  // The accessors can be filled in after Create because nothing reads the tween before its first
  // update or an explicit completion.
  Cold& c = cold_[t.index_ - 1];
  c.getFloat = std::move(get);
  c.setFloat = std::move(set);
  return t;
}
Tween TweenEngine::To(Object* target, std::function<Vec3()> get,
                      std::function<void(const Vec3&)> set, const Vec3& end, float duration) {
  Tween t = Create(Kind::Vec3Accessor, nullptr, target, end, duration);
  Cold& c = cold_[t.index_ - 1];
  c.getVec3 = std::move(get);
  c.setVec3 = std::move(set);
  return t;
}

// ---------------------------------------------------------------------------
// Values.

Vec3 TweenEngine::Read(uint32_t dense) {
  const Hot& h = hot_[dense];
  switch (h.kind) {
    case Kind::Float:
      return {*static_cast<float*>(h.target), 0, 0};
    case Kind::Vec3:
      return *static_cast<Vec3*>(h.target);
    case Kind::Position:
      return static_cast<Transform*>(h.target)->position();
    case Kind::LocalPosition:
      return static_cast<Transform*>(h.target)->localPosition();
    case Kind::LocalScale:
      return static_cast<Transform*>(h.target)->localScale();
    case Kind::FloatAccessor: {
      Cold& c = ColdOf(dense);
      BusyScope busy(busy_);
      return {c.getFloat ? c.getFloat() : 0.0f, 0, 0};
    }
    case Kind::Vec3Accessor: {
      Cold& c = ColdOf(dense);
      BusyScope busy(busy_);
      return c.getVec3 ? c.getVec3() : Vec3{};
    }
  }
  return {};
}

// Inline: the plain writes are a store or a transform's setter.
[[gnu::always_inline]] inline void TweenEngine::Write(uint32_t dense, const Vec3& v) {
  const Hot& h = hot_[dense];
  switch (h.kind) {
    case Kind::Float:
      *static_cast<float*>(h.target) = v.x;
      return;
    case Kind::Vec3:
      *static_cast<Vec3*>(h.target) = v;
      return;
    case Kind::Position:
      static_cast<Transform*>(h.target)->SetPosition(v);
      return;
    case Kind::LocalPosition:
      static_cast<Transform*>(h.target)->SetLocalPosition(v);
      return;
    case Kind::LocalScale:
      static_cast<Transform*>(h.target)->SetLocalScale(v);
      return;
    case Kind::FloatAccessor:
    case Kind::Vec3Accessor:
      WriteThroughSetter(dense, v);
      return;
  }
}

// Apart, so that the plain writes above need no frame for the guard.
void TweenEngine::WriteThroughSetter(uint32_t dense, const Vec3& v) {
  const Hot& h = hot_[dense];
  Cold& c = ColdOf(dense);
  BusyScope busy(busy_);
  if (h.kind == Kind::FloatAccessor) {
    if (c.setFloat) Guarded(ReportedOwner(h), "a tween's setter", [&] { c.setFloat(v.x); });
  } else if (c.setVec3) {
    Guarded(ReportedOwner(h), "a tween's setter", [&] { c.setVec3(v); });
  }
}

// ---------------------------------------------------------------------------
// The timeline.

bool TweenEngine::Start(uint32_t dense) {
  if (!timeline_[dense].captured) {
    Vec3 start = Read(dense);  // may run user code
    Hot& h = hot_[dense];
    if (h.flags & kKilled) return false;
    Timeline& tl = timeline_[dense];
    tl.base = start;
    const Vec3& end = ColdOf(dense).endValue;
    h.change = tl.relative ? end : end - start;
    tl.captured = true;
  }
  Hot& h = hot_[dense];
  Timeline& tl = timeline_[dense];
  h.from = tl.base;
  h.flags &= ~kDelayed;
  h.reversed = false;
  tl.loop = 0;
  return true;
}

void TweenEngine::AdvanceLoops(uint32_t dense, int64_t crossings) {
  if (crossings <= 0) return;
  Hot& h = hot_[dense];
  Timeline& tl = timeline_[dense];
  tl.loop += crossings;
  if (tl.loopType == LoopType::Yoyo) {
    h.reversed = (tl.loop & 1) != 0;
  } else if (tl.loopType == LoopType::Incremental) {
    h.from = tl.base + h.change * static_cast<float>(tl.loop);
  }
}

void TweenEngine::SkipToLastLoop(uint32_t dense) {
  const Timeline& tl = timeline_[dense];
  if (tl.loops >= 0) AdvanceLoops(dense, tl.loops - 1 - tl.loop);
}

// Needs loopEnd > now_. With 100 ticks per loop and 25 left, t is 0.75 forwards and 0.25 reversed,
// so a yoyo loop retraces the same curve backwards.
void TweenEngine::WriteProgress(uint32_t dense) {
  const Hot& h = hot_[dense];
  float left = std::min(static_cast<float>(h.loopEnd - now_) * h.invDuration, 1.0f);
  float t = h.reversed ? left : 1.0f - left;
  Write(dense, h.from + h.change * Evaluate(h.ease, t));
}

void TweenEngine::Advance(uint32_t dense) {
  Hot& h = hot_[dense];
  if (timeline_[dense].duration <= 0) {
    SkipToLastLoop(dense);
    Finish(dense, false);
    return;
  }
  if (h.loopEnd <= now_) {
    CrossLoopEnd(dense);
    return;
  }
  WriteProgress(dense);
}

void TweenEngine::CrossLoopEnd(uint32_t dense) {
  const Timeline& tl = timeline_[dense];
  Ticks overshoot = now_ - hot_[dense].loopEnd;  // time past the end of the current loop
  int64_t crossings = 1 + overshoot / tl.duration;
  if (tl.loops >= 0 && tl.loop + crossings >= tl.loops) {
    SkipToLastLoop(dense);
    Finish(dense, false);
    return;
  }
  AdvanceLoops(dense, crossings);
  hot_[dense].loopEnd += crossings * tl.duration;  // whole loops: the leftover carries on
  WriteProgress(dense);
}

void TweenEngine::Finish(uint32_t dense, bool killAfter) {
  Hot& h = hot_[dense];
  h.flags |= kCompleted;
  uint32_t slot = timeline_[dense].slot;
  uint32_t generation = slots_[slot].generation;
  Write(dense, h.reversed ? h.from : h.from + h.change);
  auto same = [&] { return slots_[slot].generation == generation; };
  if (!same()) return;  // killed by its setter
  std::function<void()> callback = std::move(cold_[slot].onComplete);
  cold_[slot].onComplete = nullptr;
  if (callback) {
    BusyScope busy(busy_);
    Guarded(ReportedOwner(h), "a tween's completion callback", callback);
  }
  if (!same()) return;
  Cold& c = cold_[slot];
  if (!c.onComplete) c.onComplete = std::move(callback);  // kept for a restart
  const uint32_t at = slots_[slot].dense;                 // its callback may have moved it
  if (killAfter || (timeline_[at].autoKill && (hot_[at].flags & kCompleted))) KillAt(at);
}

// Anchoring a new, restarted or resumed timeline, the delay and the start.
void TweenEngine::UpdateSlow(uint32_t dense) {
  Hot& h = hot_[dense];
  if (h.flags & kUntimed) {
    // Made (or restarted) at the time of this update when earlier in its
    // frame, else at the time of the previous one.
    h.loopEnd += (h.flags & kSkipAdvance) ? now_ : prevNow_;
    h.flags &= ~(kUntimed | kSkipAdvance | kFresh);
  }
  if (h.flags & kDelayed) {
    if (h.loopEnd > now_) return;
    Ticks delayEnd = h.loopEnd;
    if (!Start(dense)) return;
    hot_[dense].loopEnd = delayEnd + timeline_[dense].duration;  // the leftover carries on
  }
  Advance(dense);
}

void TweenEngine::UpdateTicks(Ticks dt) {
  if (inUpdate_ || busy_ > 0) {
    Console::Error("TweenEngine: Update called from inside a tween callback; ignored");
    return;
  }
  Compact();
  prevNow_ = now_;
  now_ += std::max<Ticks>(dt, 0);
  inUpdate_ = true;
  struct Done {
    ~Done() {
      e.inUpdate_ = false;
      e.frameBegun_ = false;
      e.Compact();
    }
    TweenEngine& e;
  } done{*this};
  updateCount_ = hot_.size();
  const size_t count = updateCount_;
  const Ticks now = now_;
  const Ticks prevNow = prevNow_;
  const bool fastRuns = fastRuns_;
  size_t i = 0;
  while (i < count) {
    // Reread: user code run by UpdateOne may have made tweens (hot_ moves).
    Hot* hot = hot_.data();
    if (RunFn run = fastRuns ? FastRunner(hot[i]) : nullptr) {
      size_t end = static_cast<size_t>(run(hot + i, hot + count, now, prevNow) - hot);
      if (end != i) {
        i = end;
        continue;
      }
    }
    UpdateOne(static_cast<uint32_t>(i++));
  }
}

// The four key bytes of a tween that a run loop takes: no flags, its kind,
// ease and direction, in the order KeyOf reads them.
constexpr uint32_t TweenEngine::RunKey(Kind kind, Ease ease, bool reversed) {
  // Built from bytes in memory order, so it matches the memcpy in KeyOf whatever the byte order of
  // the machine.
  return std::bit_cast<uint32_t>(std::array<uint8_t, 4>{
      0, static_cast<uint8_t>(kind), static_cast<uint8_t>(ease), static_cast<uint8_t>(reversed)});
}

uint32_t TweenEngine::KeyOf(const Hot& h) {
  static_assert(offsetof(Hot, kind) == offsetof(Hot, flags) + 1 &&
                offsetof(Hot, ease) == offsetof(Hot, flags) + 2 &&
                offsetof(Hot, reversed) == offsetof(Hot, flags) + 3);
  uint32_t key;
  std::memcpy(&key, reinterpret_cast<const char*>(&h) + offsetof(Hot, flags), sizeof key);
  return key;
}

// The fast run. No user code runs in it (a transform's placement setters
// run none), so the records stay put; it stops at the first tween that needs
// more than a new value: a loop end, a dead target, another kind, ease or
// direction, or any flag but those of a timeline still to be anchored (a
// restarted or resumed tween), which it anchors as UpdateSlow does.
template <TweenEngine::Kind K, Ease E, bool kReversed>
TweenEngine::Hot* TweenEngine::RunFast(Hot* h, Hot* last, Ticks now, Ticks prevNow) {
  constexpr uint32_t kKey = RunKey(K, E, kReversed);
  // The flag byte's anchoring bits, where KeyOf puts that byte.
  constexpr uint32_t kAnchor = std::bit_cast<uint32_t>(
      std::array<uint8_t, 4>{static_cast<uint8_t>(kUntimed | kSkipAdvance | kFresh), 0, 0, 0});
  for (; h != last; ++h) {
    const uint32_t key = KeyOf(*h);
    float e;
    if (key == kKey) [[likely]] {
      if (!IsLive(*h)) [[unlikely]]
        break;
      Ticks left = h->loopEnd - now;
      if (left <= 0) [[unlikely]]
        break;
      // left is in (0, duration]; min() only absorbs rounding of 1/duration.
      float l = std::min(static_cast<float>(left) * h->invDuration, 1.0f);
      e = EvaluateInRange(E, kReversed ? l : 1.0f - l);
    } else {
      if ((key & ~kAnchor) != kKey || !(h->flags & kUntimed) || !IsLive(*h)) break;
      h->loopEnd += (h->flags & kSkipAdvance) ? now : prevNow;
      h->flags = 0;
      Ticks left = h->loopEnd - now;
      if (left <= 0) break;  // the long way crosses the loop end
      // As WriteProgress: this may be the loop's very start.
      float l = std::min(static_cast<float>(left) * h->invDuration, 1.0f);
      e = Evaluate(E, kReversed ? l : 1.0f - l);
    }
    const Vec3 value = h->from + h->change * e;
    if constexpr (K == Kind::Float) {
      *static_cast<float*>(h->target) = value.x;
    } else if constexpr (K == Kind::Vec3) {
      *static_cast<Vec3*>(h->target) = value;
    } else if constexpr (K == Kind::LocalPosition) {
      static_cast<Transform*>(h->target)->SetLocalPosition(value);
    } else {
      static_cast<Transform*>(h->target)->SetLocalScale(value);
    }
  }
  return h;
}

template <size_t... E>
constexpr auto TweenEngine::MakeRunTable(std::index_sequence<E...>) {
  using Row = std::array<RunFn, sizeof...(E)>;
  return std::array<Row, 2 * kRunKinds>{{
      {&RunFast<Kind::Float, static_cast<Ease>(E), false>...},
      {&RunFast<Kind::Float, static_cast<Ease>(E), true>...},
      {&RunFast<Kind::Vec3, static_cast<Ease>(E), false>...},
      {&RunFast<Kind::Vec3, static_cast<Ease>(E), true>...},
      {&RunFast<Kind::LocalPosition, static_cast<Ease>(E), false>...},
      {&RunFast<Kind::LocalPosition, static_cast<Ease>(E), true>...},
      {&RunFast<Kind::LocalScale, static_cast<Ease>(E), false>...},
      {&RunFast<Kind::LocalScale, static_cast<Ease>(E), true>...},
  }};
}

TweenEngine::RunFn TweenEngine::FastRunner(const Hot& h) {
  static constexpr auto kTable = MakeRunTable(std::make_index_sequence<kEaseCount>{});
  static_assert(static_cast<int>(Kind::Float) == 0 && static_cast<int>(Kind::Vec3) == 1 &&
                static_cast<int>(Kind::LocalPosition) == 2 &&
                static_cast<int>(Kind::LocalScale) == 3 && kRunKinds == 4);
  constexpr uint8_t kAnchorFlags = kUntimed | kSkipAdvance | kFresh;
  if ((h.flags & ~kAnchorFlags) != 0 || (h.flags != 0 && !(h.flags & kUntimed)) ||
      static_cast<size_t>(h.kind) >= kRunKinds)
    return nullptr;
  return kTable[static_cast<size_t>(h.kind) * 2 + h.reversed][static_cast<size_t>(h.ease)];
}

// One tween the long way: its delay and start, a loop end, a setter or a
// dead target. May run user code.
void TweenEngine::UpdateOne(uint32_t dense) {
  Hot& h = hot_[dense];
  // A tween killed earlier in this update still has its record until Compact runs.
  if (h.flags & kKilled) return;
  if (!IsLive(h)) {
    KillAt(dense);  // also paused or finished ones: the target is gone, untouched
    return;
  }
  if (h.flags & (kPaused | kCompleted)) return;
  // Lets MarkRestarted tell whether a tween restarted by user code is still to come in this
  // update. Fast runs call no user code and need not set it.
  currentIndex_ = dense;
  if (h.flags & (kDelayed | kUntimed)) {
    UpdateSlow(dense);
    return;
  }
  Ticks left = h.loopEnd - now_;
  if (left <= 0) {
    CrossLoopEnd(dense);
    return;
  }
  float l = std::min(static_cast<float>(left) * h.invDuration, 1.0f);
  float e = EvaluateInRange(h.ease, h.reversed ? l : 1.0f - l);
  Write(dense, h.from + h.change * e);  // may run user code: h is not used after
}

// ---------------------------------------------------------------------------
// Ending and bookkeeping.

void TweenEngine::KillAt(uint32_t dense) {
  Hot& h = hot_[dense];
  if (h.flags & kKilled) return;
  h.flags |= kKilled;
  const uint32_t slot = timeline_[dense].slot;
  Slot& s = slots_[slot];
  if (++s.generation == 0) s.generation = 1;
  releasedSlots_.push_back(slot);
  --live_;
  dirty_ = true;
}

void TweenEngine::Compact() {
  if (!dirty_ || busy_ > 0 || inUpdate_) return;
  size_t kept = 0;
  for (size_t i = 0; i < hot_.size(); ++i) {
    if (hot_[i].flags & kKilled) continue;
    if (kept != i) {
      hot_[kept] = hot_[i];
      timeline_[kept] = timeline_[i];
    }
    slots_[timeline_[kept].slot].dense = static_cast<uint32_t>(kept);
    ++kept;
  }
  hot_.resize(kept);
  timeline_.resize(kept);
  for (uint32_t slot : releasedSlots_) {
    Cold& c = cold_[slot];
    c.getFloat = nullptr;
    c.setFloat = nullptr;
    c.getVec3 = nullptr;
    c.setVec3 = nullptr;
    c.onComplete = nullptr;
    freeSlots_.push_back(slot);
  }
  releasedSlots_.clear();
  dirty_ = false;
}

void TweenEngine::KillAll(Object* target, bool complete) {
  ObjectHandle owner = target ? target->handle() : ObjectHandle{};
  size_t count = hot_.size();
  for (size_t i = 0; i < count && i < hot_.size(); ++i) {
    const Hot& h = hot_[i];
    if ((h.flags & kKilled) || (target && h.owner != owner)) continue;
    uint32_t slot = timeline_[i].slot;
    Kill(Tween(this, slot + 1, slots_[slot].generation), complete);
  }
}

void TweenEngine::KillAll(bool complete) {
  KillAll(nullptr, complete);
}

TweenEngine::Hot* TweenEngine::Find(const Tween& t) {
  if (t.engine_ != this || t.index_ == 0 || t.index_ > slots_.size()) return nullptr;
  const Slot& s = slots_[t.index_ - 1];
  if (s.generation != t.generation_) return nullptr;
  return &hot_[s.dense];
}

const TweenEngine::Hot* TweenEngine::Find(const Tween& t) const {
  return const_cast<TweenEngine*>(this)->Find(t);
}

void TweenEngine::MarkRestarted(uint32_t dense) {
  Hot& h = hot_[dense];
  h.flags &= ~kSkipAdvance;
  // Restarted at this frame's time: an update still to come in this frame
  // must not advance it.
  bool updateAhead = inUpdate_ ? (dense > currentIndex_ && dense < updateCount_) : frameBegun_;
  if (updateAhead) h.flags |= kSkipAdvance;
}

void TweenEngine::Kill(const Tween& t, bool complete) {
  Hot* h = Find(t);
  if (!h) return;
  uint32_t dense = DenseOf(t);
  if (complete && IsLive(*h) && !(h->flags & kCompleted)) {
    if ((h->flags & kDelayed) && !Start(dense)) return;
    SkipToLastLoop(dense);
    Finish(dense, true);
    return;
  }
  KillAt(dense);
}

void TweenEngine::Complete(const Tween& t) {
  Hot* h = Find(t);
  if (!h || !IsLive(*h) || (h->flags & kCompleted)) return;
  uint32_t dense = DenseOf(t);
  if ((h->flags & kDelayed) && !Start(dense)) return;
  SkipToLastLoop(dense);
  Finish(dense, false);
}

// In place: the same records, the same settings, the captured start value.
// A hit's pulse restarts this way on every hit, so it reads the handle's
// slot once.
bool TweenEngine::Restart(const Tween& t) {
  // Called through a handle of this engine, which made it: its slot exists
  // (slots are never taken away).
  const Slot slot = slots_[t.index_ - 1];
  if (slot.generation != t.generation_) return false;
  const uint32_t dense = slot.dense;
  Hot& h = hot_[dense];
  if (!IsLive(h)) return false;
  Timeline& tl = timeline_[dense];
  h.flags &= ~(kPaused | kCompleted | kDelayed | kFresh);
  h.reversed = false;
  tl.loop = 0;
  if (tl.captured && tl.delay == 0 && tl.duration > 0) {
    // Nothing to wait for and nothing to read: straight into its first loop,
    // which is what Start would make of it at the end of a delay of 0.
    h.flags |= kUntimed | kFresh;
    h.loopEnd = tl.duration;
  } else {
    h.flags |= kDelayed | kUntimed;
    h.loopEnd = tl.delay;
  }
  MarkRestarted(dense);
  if (!tl.captured) return true;
  h.from = tl.base;
  Write(dense, h.from);
  return true;
}

void TweenEngine::Rewind(const Tween& t) {
  Hot* h = Find(t);
  if (!h || !IsLive(*h)) return;
  const uint32_t dense = DenseOf(t);
  Timeline& tl = timeline_[dense];
  h->flags &= ~(kCompleted | kSkipAdvance | kFresh);
  h->flags |= kDelayed | kUntimed | kPaused;
  h->reversed = false;
  h->loopEnd = tl.delay;
  tl.loop = 0;
  if (tl.captured) {
    h->from = tl.base;
    Write(dense, h->from);
  }
}

void TweenEngine::Pause(const Tween& t) {
  Hot* h = Find(t);
  if (!h || (h->flags & (kPaused | kCompleted))) return;
  // The time left is kept and the timeline anchored again when it plays.
  if (!(h->flags & kUntimed)) h->loopEnd = std::max<Ticks>(h->loopEnd - now_, 0);
  h->flags |= kPaused | kUntimed;
  h->flags &= ~kSkipAdvance;
}

void TweenEngine::Play(const Tween& t) {
  Hot* h = Find(t);
  if (!h || !(h->flags & kPaused)) return;
  h->flags &= ~kPaused;
  MarkRestarted(DenseOf(t));
}

// ---------------------------------------------------------------------------
// The handle.

Tween& Tween::SetEase(Ease ease) {
  // Takes effect with the next value written, also on a running tween, whose value may then jump.
  if (auto* h = engine_ ? engine_->Find(*this) : nullptr) h->ease = ease;
  return *this;
}

Tween& Tween::SetEase(std::string_view name) {
  if (auto ease = EaseFromName(name)) return SetEase(*ease);
  Console::Warning("Tween: unknown ease \"" + std::string(name) + "\"; the ease is unchanged");
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (auto* h = engine_ ? engine_->Find(*this) : nullptr) {
    TweenEngine::Timeline& tl = engine_->timeline_[engine_->DenseOf(*this)];
    tl.delay = std::max<Ticks>(FloatSecondsToTicks(seconds), 0);
    // Not yet anchored: the delay applies from the tween's own start.
    if (!(h->flags & TweenEngine::kUntimed)) return *this;
    if (h->flags & TweenEngine::kDelayed) {
      h->loopEnd = tl.delay;
    } else if ((h->flags & TweenEngine::kFresh) && tl.delay > 0) {
      h->flags = (h->flags & ~TweenEngine::kFresh) | TweenEngine::kDelayed;
      h->loopEnd = tl.delay;
    }
  }
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (engine_ && engine_->Find(*this)) {
    TweenEngine::Timeline& tl = engine_->timeline_[engine_->DenseOf(*this)];
    tl.loops = loops < 0 ? -1 : std::max(loops, 1);
    tl.loopType = type;
  }
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  if (engine_ && engine_->Find(*this))
    engine_->timeline_[engine_->DenseOf(*this)].relative = relative;
  return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
  if (engine_ && engine_->Find(*this))
    engine_->timeline_[engine_->DenseOf(*this)].autoKill = autoKill;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (engine_ && engine_->Find(*this)) engine_->cold_[index_ - 1].onComplete = std::move(callback);
  return *this;
}

void Tween::Kill(bool complete) {
  if (engine_) engine_->Kill(*this, complete);
}
void Tween::Complete() {
  if (engine_) engine_->Complete(*this);
}
bool Tween::Restart() {
  return engine_ && engine_->Restart(*this);
}
void Tween::Rewind() {
  if (engine_) engine_->Rewind(*this);
}
void Tween::Play() {
  if (engine_) engine_->Play(*this);
}
void Tween::Pause() {
  if (engine_) engine_->Pause(*this);
}

// Turns false as soon as the target dies, although the record stays until an update reaches it.
bool Tween::IsActive() const {
  const auto* h = engine_ ? engine_->Find(*this) : nullptr;
  return h && engine_->IsLive(*h);
}
bool Tween::IsPlaying() const {
  const auto* h = engine_ ? engine_->Find(*this) : nullptr;
  return h && engine_->IsLive(*h) && !(h->flags & (TweenEngine::kPaused | TweenEngine::kCompleted));
}
// With auto-kill on, a finished tween's handle goes stale, so this is true just while its last
// setter call or completion callback runs. With auto-kill off it stays true until a restart,
// rewind or kill.
bool Tween::IsComplete() const {
  const auto* h = engine_ ? engine_->Find(*this) : nullptr;
  return h && engine_->IsLive(*h) && (h->flags & TweenEngine::kCompleted);
}

}  // namespace engine

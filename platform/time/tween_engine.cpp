#include "platform/time/tween_engine.h"

#include <algorithm>
#include <string>

#include "platform/core/console.h"
#include "platform/scene/transform.h"

namespace engine {
namespace {
struct BusyScope {
  explicit BusyScope(int& n) : n(n) { ++n; }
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
    slot = static_cast<uint32_t>(cold_.size());
    cold_.emplace_back();
  }
  Cold& c = cold_[slot];
  c.alive = true;
  c.dense = static_cast<uint32_t>(hot_.size());
  c.endValue = end;
  c.base = {};
  c.delay = 0;
  c.relative = false;
  c.autoKill = true;
  c.duration = std::max<Ticks>(FloatSecondsToTicks(duration), 0);
  c.loop = 0;
  c.loops = 1;

  Hot h;
  h.invDuration = c.duration > 0 ? static_cast<float>(1.0 / static_cast<double>(c.duration)) : 0;
  h.target = target;
  h.owner = owner ? owner->handle() : ObjectHandle{};
  h.slot = slot;
  h.kind = kind;
  h.ease = defaultEase;
  h.flags = kDelayed | kUntimed;
  c.pendingLeft = 0;
  // Made earlier in this frame than its update: it starts there, at this
  // frame's time, without advancing.
  if (frameBegun_ && !inUpdate_) h.flags |= kSkipAdvance;
  hot_.push_back(h);
  ++live_;
  return Tween(this, slot + 1, c.generation);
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
      Cold& c = cold_[h.slot];
      BusyScope busy(busy_);
      return {c.getFloat ? c.getFloat() : 0.0f, 0, 0};
    }
    case Kind::Vec3Accessor: {
      Cold& c = cold_[h.slot];
      BusyScope busy(busy_);
      return c.getVec3 ? c.getVec3() : Vec3{};
    }
  }
  return {};
}

void TweenEngine::Write(uint32_t dense, const Vec3& v) {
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
    case Kind::FloatAccessor: {
      Cold& c = cold_[h.slot];
      BusyScope busy(busy_);
      if (c.setFloat) c.setFloat(v.x);
      return;
    }
    case Kind::Vec3Accessor: {
      Cold& c = cold_[h.slot];
      BusyScope busy(busy_);
      if (c.setVec3) c.setVec3(v);
      return;
    }
  }
}

// ---------------------------------------------------------------------------
// The timeline.

bool TweenEngine::Start(uint32_t dense) {
  if (!(hot_[dense].flags & kCaptured)) {
    Vec3 start = Read(dense);  // may run user code
    Hot& h = hot_[dense];
    if (h.flags & kKilled) return false;
    Cold& c = cold_[h.slot];
    c.base = start;
    h.change = c.relative ? c.endValue : c.endValue - start;
    h.flags |= kCaptured;
  }
  Hot& h = hot_[dense];
  Cold& c = cold_[h.slot];
  h.from = c.base;
  h.flags &= ~(kDelayed | kReversed);
  c.loop = 0;
  return true;
}

void TweenEngine::AdvanceLoops(Hot& h, int64_t crossings) {
  if (crossings <= 0) return;
  Cold& c = cold_[h.slot];
  c.loop += crossings;
  if (h.loopType == LoopType::Yoyo) {
    h.flags = (c.loop & 1) ? (h.flags | kReversed) : (h.flags & ~kReversed);
  } else if (h.loopType == LoopType::Incremental) {
    h.from = c.base + h.change * static_cast<float>(c.loop);
  }
}

void TweenEngine::SkipToLastLoop(Hot& h) {
  const Cold& c = cold_[h.slot];
  if (c.loops >= 0) AdvanceLoops(h, c.loops - 1 - c.loop);
}

void TweenEngine::WriteProgress(uint32_t dense) {
  const Hot& h = hot_[dense];
  float left = std::min(static_cast<float>(h.loopEnd - now_) * h.invDuration, 1.0f);
  float t = (h.flags & kReversed) ? left : 1.0f - left;
  Write(dense, h.from + h.change * Evaluate(h.ease, t));
}

void TweenEngine::Advance(uint32_t dense) {
  Hot& h = hot_[dense];
  if (cold_[h.slot].duration <= 0) {
    SkipToLastLoop(h);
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
  Hot& h = hot_[dense];
  const Cold& c = cold_[h.slot];
  Ticks overshoot = now_ - h.loopEnd;  // time past the end of the current loop
  int64_t crossings = 1 + overshoot / c.duration;
  if (c.loops >= 0 && c.loop + crossings >= c.loops) {
    SkipToLastLoop(h);
    Finish(dense, false);
    return;
  }
  AdvanceLoops(h, crossings);
  h.loopEnd += crossings * c.duration;  // whole loops: the leftover carries on
  WriteProgress(dense);
}

void TweenEngine::Finish(uint32_t dense, bool killAfter) {
  Hot& h = hot_[dense];
  h.flags |= kCompleted;
  uint32_t slot = h.slot;
  uint32_t generation = cold_[slot].generation;
  Write(dense, (h.flags & kReversed) ? h.from : h.from + h.change);
  auto same = [&] { return cold_[slot].alive && cold_[slot].generation == generation; };
  if (!same()) return;  // killed by its setter
  std::function<void()> callback = std::move(cold_[slot].onComplete);
  cold_[slot].onComplete = nullptr;
  if (callback) {
    BusyScope busy(busy_);
    callback();
  }
  if (!same()) return;
  Cold& c = cold_[slot];
  if (!c.onComplete) c.onComplete = std::move(callback);  // kept for a restart
  Hot& after = hot_[c.dense];
  if (killAfter || (c.autoKill && (after.flags & kCompleted))) KillAt(c.dense);
}

// Anchoring a new, restarted or resumed timeline, the delay and the start.
void TweenEngine::UpdateSlow(uint32_t dense) {
  Hot& h = hot_[dense];
  if (h.flags & kUntimed) {
    // Made (or restarted) at the time of this update when earlier in its
    // frame, else at the time of the previous one.
    Ticks anchor = (h.flags & kSkipAdvance) ? now_ : prevNow_;
    h.loopEnd = anchor + cold_[h.slot].pendingLeft;
    h.flags &= ~(kUntimed | kSkipAdvance);
  }
  if (h.flags & kDelayed) {
    if (h.loopEnd > now_) return;
    Ticks delayEnd = h.loopEnd;
    if (!Start(dense)) return;
    Hot& started = hot_[dense];
    started.loopEnd = delayEnd + cold_[started.slot].duration;  // the leftover carries on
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
  for (size_t i = 0; i < count; ++i) {
    Hot& h = hot_[i];
    auto dense = static_cast<uint32_t>(i);
    if (h.flags & (kKilled | kPaused | kCompleted | kDelayed | kUntimed)) [[unlikely]] {
      if (h.flags & kKilled) continue;
      if (!IsLive(h)) {
        KillAt(dense);  // also paused or finished ones: the target is gone
        continue;
      }
      if (h.flags & (kPaused | kCompleted)) continue;
      currentIndex_ = i;
      UpdateSlow(dense);
      continue;
    }
    if (!IsLive(h)) [[unlikely]] {
      KillAt(dense);  // target destroyed: dropped untouched
      continue;
    }
    Ticks left = h.loopEnd - now;
    if (left <= 0) [[unlikely]] {
      currentIndex_ = i;
      CrossLoopEnd(dense);
      continue;
    }
    // left is in (0, duration]; min() only absorbs rounding of 1/duration.
    float l = std::min(static_cast<float>(left) * h.invDuration, 1.0f);
    float e = EvaluateInRange(h.ease, (h.flags & kReversed) ? l : 1.0f - l);
    if (h.kind == Kind::Float) [[likely]] {
      *static_cast<float*>(h.target) = h.from.x + h.change.x * e;
    } else if (h.kind == Kind::Vec3) {
      *static_cast<Vec3*>(h.target) = h.from + h.change * e;
    } else {
      currentIndex_ = i;
      Write(dense, h.from + h.change * e);  // may run user code: h is not used after
    }
  }
}

// ---------------------------------------------------------------------------
// Ending and bookkeeping.

void TweenEngine::KillAt(uint32_t dense) {
  Hot& h = hot_[dense];
  if (h.flags & kKilled) return;
  h.flags |= kKilled;
  Cold& c = cold_[h.slot];
  c.alive = false;
  if (++c.generation == 0) c.generation = 1;
  releasedSlots_.push_back(h.slot);
  --live_;
  dirty_ = true;
}

void TweenEngine::Compact() {
  if (!dirty_ || busy_ > 0 || inUpdate_) return;
  size_t kept = 0;
  for (size_t i = 0; i < hot_.size(); ++i) {
    if (hot_[i].flags & kKilled) continue;
    if (kept != i) hot_[kept] = hot_[i];
    cold_[hot_[kept].slot].dense = static_cast<uint32_t>(kept);
    ++kept;
  }
  hot_.resize(kept);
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
    Kill(Tween(this, h.slot + 1, cold_[h.slot].generation), complete);
  }
}

void TweenEngine::KillAll(bool complete) {
  KillAll(nullptr, complete);
}

TweenEngine::Hot* TweenEngine::Find(const Tween& t) {
  if (t.engine_ != this || t.index_ == 0 || t.index_ > cold_.size()) return nullptr;
  const Cold& c = cold_[t.index_ - 1];
  if (!c.alive || c.generation != t.generation_) return nullptr;
  return &hot_[c.dense];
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
  uint32_t dense = cold_[h->slot].dense;
  if (complete && IsLive(*h) && !(h->flags & kCompleted)) {
    if ((h->flags & kDelayed) && !Start(dense)) return;
    SkipToLastLoop(hot_[dense]);
    Finish(dense, true);
    return;
  }
  KillAt(dense);
}

void TweenEngine::Complete(const Tween& t) {
  Hot* h = Find(t);
  if (!h || !IsLive(*h) || (h->flags & kCompleted)) return;
  uint32_t dense = cold_[h->slot].dense;
  if ((h->flags & kDelayed) && !Start(dense)) return;
  SkipToLastLoop(hot_[dense]);
  Finish(dense, false);
}

void TweenEngine::Restart(const Tween& t) {
  Hot* h = Find(t);
  if (!h || !IsLive(*h)) return;
  Cold& c = cold_[h->slot];
  h->flags &= ~(kPaused | kCompleted | kReversed);
  h->flags |= kDelayed | kUntimed;
  c.pendingLeft = c.delay;
  c.loop = 0;
  MarkRestarted(c.dense);
  if (h->flags & kCaptured) {
    h->from = c.base;
    Write(c.dense, h->from);
  }
}

void TweenEngine::Rewind(const Tween& t) {
  Hot* h = Find(t);
  if (!h || !IsLive(*h)) return;
  Cold& c = cold_[h->slot];
  h->flags &= ~(kCompleted | kReversed | kSkipAdvance);
  h->flags |= kDelayed | kUntimed | kPaused;
  c.pendingLeft = c.delay;
  c.loop = 0;
  if (h->flags & kCaptured) {
    h->from = c.base;
    Write(c.dense, h->from);
  }
}

void TweenEngine::Pause(const Tween& t) {
  Hot* h = Find(t);
  if (!h || (h->flags & (kPaused | kCompleted))) return;
  // The time left is kept and the timeline anchored again when it plays.
  if (!(h->flags & kUntimed)) cold_[h->slot].pendingLeft = std::max<Ticks>(h->loopEnd - now_, 0);
  h->flags |= kPaused | kUntimed;
  h->flags &= ~kSkipAdvance;
}

void TweenEngine::Play(const Tween& t) {
  Hot* h = Find(t);
  if (!h || !(h->flags & kPaused)) return;
  h->flags &= ~kPaused;
  MarkRestarted(cold_[h->slot].dense);
}

// ---------------------------------------------------------------------------
// The handle.

Tween& Tween::SetEase(Ease ease) {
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
    TweenEngine::Cold& c = engine_->cold_[h->slot];
    c.delay = std::max<Ticks>(FloatSecondsToTicks(seconds), 0);
    // Not yet anchored: the delay applies from the tween's own start.
    if ((h->flags & TweenEngine::kDelayed) && (h->flags & TweenEngine::kUntimed))
      c.pendingLeft = c.delay;
  }
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (auto* h = engine_ ? engine_->Find(*this) : nullptr) {
    engine_->cold_[h->slot].loops = loops < 0 ? -1 : std::max(loops, 1);
    h->loopType = type;
  }
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  if (auto* h = engine_ ? engine_->Find(*this) : nullptr)
    engine_->cold_[h->slot].relative = relative;
  return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
  if (auto* h = engine_ ? engine_->Find(*this) : nullptr)
    engine_->cold_[h->slot].autoKill = autoKill;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (auto* h = engine_ ? engine_->Find(*this) : nullptr)
    engine_->cold_[h->slot].onComplete = std::move(callback);
  return *this;
}

void Tween::Kill(bool complete) {
  if (engine_) engine_->Kill(*this, complete);
}
void Tween::Complete() {
  if (engine_) engine_->Complete(*this);
}
void Tween::Restart() {
  if (engine_) engine_->Restart(*this);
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

bool Tween::IsActive() const {
  const auto* h = engine_ ? engine_->Find(*this) : nullptr;
  return h && engine_->IsLive(*h);
}
bool Tween::IsPlaying() const {
  const auto* h = engine_ ? engine_->Find(*this) : nullptr;
  return h && engine_->IsLive(*h) && !(h->flags & (TweenEngine::kPaused | TweenEngine::kCompleted));
}
bool Tween::IsComplete() const {
  const auto* h = engine_ ? engine_->Find(*this) : nullptr;
  return h && engine_->IsLive(*h) && (h->flags & TweenEngine::kCompleted);
}

}  // namespace engine

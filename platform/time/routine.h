// Routine: the C++20 coroutine type run by the Scheduler.
//
// A routine is written as a function returning Routine that yields waits:
//   co_await WaitForSeconds{0.1f};   resume at the first run of its segment at
//                                    or after start + 0.1 s (integer ticks)
//   co_await NextFrame{};            resume in its segment's first run of a
//                                    later frame
//   co_await WaitUntil{predicate};   go on at once if it holds, else test it at
//                                    each run of its segment
//   co_await WaitForDeadline{&due};  resume at the first run of its segment at
//                                    or after `due` (ticks), read again each
//                                    time it comes due: its owner may move it
//                                    later without the routine waking up
// and may co_return. Nothing else can be awaited. A Routine does nothing until
// it is handed to Scheduler::Run, which runs its first step inside the call.
// Pass what a routine needs as parameters (they are copied into its frame):
// the captures of a coroutine lambda die with the lambda object.
// Coroutine frames come from a per-thread pool (size classes carved from
// slabs, with free lists), so starting a routine does not reach the general
// allocator once the pool is warm, and frames started together lie together.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/time/clock.h"

namespace engine {

// Which run of the scheduler resumes a routine.
enum class Segment : uint8_t { Update, SlowUpdate };

// Names a routine or delayed call in its Scheduler: slot index + 1 and a
// generation. Zero is none; a handle whose routine ended is detected as stale.
struct RoutineHandle {
  uint32_t index = 0;
  uint32_t generation = 0;

  explicit operator bool() const { return index != 0; }
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

namespace detail {
void* AllocateFrame(std::size_t size);
void FreeFrame(void* frame, std::size_t size) noexcept;
// The exception that ended the routine resumed last, kept outside the frame so
// that frames stay small; the scheduler takes it right after the resume.
void StoreRoutineError(std::exception_ptr error) noexcept;
std::exception_ptr TakeRoutineError() noexcept;

// A routine's status, one byte in its promise. The scheduler writes Running
// just before it resumes the routine; the awaiter of the suspension (or the
// final suspension) overwrites it with what the routine now waits for, so a
// resume needs no second store to say the routine is no longer running.
enum class WaitKind : uint8_t { Running, NextFrame, Duration, Deadline, Until, Finished };
enum class RunState : uint8_t { Free, Running, Waiting, KillRequested };
}  // namespace detail

class Routine;

struct WaitForSeconds {
  WaitForSeconds(float seconds) : ticks(FloatSecondsToTicks(seconds)) {}
  WaitForSeconds(double seconds) : ticks(SecondsToTicks(seconds)) {}
  WaitForSeconds(int seconds) : ticks(static_cast<Ticks>(seconds) * kTicksPerSecond) {}
  static WaitForSeconds FromTicks(Ticks ticks) {
    WaitForSeconds w(0);
    w.ticks = ticks;
    return w;
  }

  bool await_ready() const noexcept { return false; }
  template <class Promise>
  void await_suspend(std::coroutine_handle<Promise> h) const noexcept {
    h.promise().waitKind = detail::WaitKind::Duration;
    h.promise().waitTicks = ticks;
  }
  void await_resume() const noexcept {}

  Ticks ticks;
};

// The deadline is the owner's: it must outlive the wait (a component that
// kills the routine when it is disabled, for instance). Moving it later puts
// the resume off; moving it earlier takes effect at the deadline read last.
struct WaitForDeadline {
  bool await_ready() const noexcept { return false; }
  template <class Promise>
  void await_suspend(std::coroutine_handle<Promise> h) const noexcept {
    h.promise().waitKind = detail::WaitKind::Deadline;
    h.promise().deadline = deadline;
  }
  void await_resume() const noexcept {}
  const Ticks* deadline;
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  template <class Promise>
  void await_suspend(std::coroutine_handle<Promise> h) const noexcept {
    h.promise().waitKind = detail::WaitKind::NextFrame;
  }
  void await_resume() const noexcept {}
};

// The predicate lives in the awaiter, which stays in the routine's frame while
// it waits; the scheduler calls it through a pointer.
struct WaitUntil {
  bool await_ready() { return !predicate || predicate(); }
  template <class Promise>
  void await_suspend(std::coroutine_handle<Promise> h) noexcept {
    h.promise().waitKind = detail::WaitKind::Until;
    h.promise().until = &predicate;
  }
  void await_resume() const noexcept {}

  std::function<bool()> predicate;
};

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
      waitKind = detail::WaitKind::Finished;
      return {};
    }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { detail::StoreRoutineError(std::current_exception()); }

    static void* operator new(std::size_t size) { return detail::AllocateFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept {
      detail::FreeFrame(frame, size);
    }

    WaitForSeconds await_transform(WaitForSeconds w) noexcept { return w; }
    NextFrame await_transform(NextFrame w) noexcept { return w; }
    WaitUntil await_transform(WaitUntil w) noexcept { return w; }
    WaitForDeadline await_transform(WaitForDeadline w) noexcept { return w; }
    template <class T>
    T&& await_transform(T&& other) {
      static_assert(sizeof(T) == 0,
                    "a routine can only co_await WaitForSeconds, WaitForDeadline, NextFrame or "
                    "WaitUntil");
      return std::forward<T>(other);
    }

    // The wait requested at the last suspension; read by the scheduler.
    union {
      Ticks waitTicks = 0;           // WaitKind::Duration
      const Ticks* deadline;         // WaitKind::Deadline
      std::function<bool()>* until;  // WaitKind::Until
    };
    detail::WaitKind waitKind = detail::WaitKind::Running;
    // The scheduler's bookkeeping, kept in the frame that a resume touches
    // anyway, so that resuming reads no other per-routine memory.
    bool slow = false;           // bound, or an until wait: resumed the long way
    bool killRequested = false;  // killed while running: ends at its suspension
    uint32_t slot = 0;           // the scheduler slot that names the routine
    uint32_t readyPos = 0;       // its last place in the ready list
    uint32_t stamp = 0;          // the frame its ready wait was issued in
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  explicit operator bool() const { return static_cast<bool>(handle_); }
  // Hands the frame over (to the scheduler).
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle handle_;
};

}  // namespace engine

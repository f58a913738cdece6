// Callback and CallbackList: multicast lists of callbacks with fixed arguments.
//
// A Callback is an owner object plus an operation. Two callbacks are equal when
// both match: a bound member function is identified by its object and member
// pointer; a lambda by the owner and an explicit key given when it is made.
// A callback whose owner Object has been destroyed is skipped when fired, so a
// destroyed subscriber is never called even if it did not unsubscribe.
//
// CallbackList fires the entries present when firing began, in the order
// added. The entries live in a copy-on-write buffer that a fire pins: adding or
// removing during a fire copies the buffer (the running fire keeps its pinned
// snapshot), so a callback removed by an earlier one is still called this time
// and one added is not. Firing allocates nothing unless the list is changed
// during the fire. A callback that throws propagates to the caller of Fire;
// the pin is released on the way out. Destroying a list while it fires is
// safe: the fire finishes over its snapshot. Main thread only, no atomics.
#pragma once

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/object.h"

namespace engine {

namespace detail {
// A callable that a callback with these arguments can call.
template <class F, class... Args>
concept CallableWith = std::is_invocable_v < const std::decay_t<F>
&, Args... > ;
}  // namespace detail

template <class... Args>
class Callback {
 public:
  Callback() = default;

  // A member function bound at compile time: the fastest form.
  //   Callback<>::Bind<&Player::OnHit>(player)
  template <auto Method, class T>
  static Callback Bind(T* target) {
    Callback cb;
    cb.SetOwner(target);
    cb.target_ = const_cast<void*>(static_cast<const void*>(target));
    cb.invoke_ = [](const Callback& self, Args... args) {
      (static_cast<T*>(self.target_)->*Method)(std::forward<Args>(args)...);
    };
    return cb;
  }

  // A member function given at run time: Callback<int>(this, &Display::Refresh).
  // The target may be of a class derived from the method's class.
  template <class T, class C, class R, class... Params>
  requires std::is_base_of_v<C, T> && std::is_invocable_v<R (C::*)(Params...), C*, Args...>
  Callback(T* target, R (C::*method)(Params...)) {
    static_assert(sizeof(method) <= sizeof(memberStorage_), "member pointer too large");
    using Method = R (C::*)(Params...);
    SetOwner(target);
    target_ = static_cast<C*>(target);
    std::memcpy(memberStorage_, &method, sizeof(method));
    invoke_ = [](const Callback& self, Args... args) {
      Method m;
      std::memcpy(&m, self.memberStorage_, sizeof(m));
      (static_cast<C*>(self.target_)->*m)(std::forward<Args>(args)...);
    };
  }

  // Any callable with an owner (may be null: never skipped) and a key that
  // identifies it for removal. Two lambdas are equal when owner and key match.
  // The callable is kept inline, so that entries copy as plain words: it must
  // be trivially copyable and at most two words (capture `this`, or a pointer
  // or reference or two, and keep other state there).
  template <detail::CallableWith<Args...> F>
  Callback(const Object* owner, const void* key, F&& function) {
    using Fn = std::decay_t<F>;
    static_assert(std::is_trivially_copyable_v<Fn> && sizeof(Fn) <= sizeof(memberStorage_) &&
                      alignof(Fn) <= alignof(uintptr_t),
                  "a callback lambda may capture at most two pointers (or references)");
    SetOwner(owner);
    target_ = const_cast<void*>(key);
    ::new (static_cast<void*>(memberStorage_)) Fn(std::forward<F>(function));
    invoke_ = [](const Callback& self, Args... args) {
      (*std::launder(reinterpret_cast<const Fn*>(self.memberStorage_)))(
          std::forward<Args>(args)...);
    };
    lambda_ = true;
  }

  // A free function: Callback<>(&OnQuit).
  Callback(void (*function)(Args...)) {
    target_ = reinterpret_cast<void*>(function);
    invoke_ = [](const Callback& self, Args... args) {
      reinterpret_cast<void (*)(Args...)>(self.target_)(std::forward<Args>(args)...);
    };
  }

  explicit operator bool() const { return invoke_ != nullptr; }
  // True when the owner is still alive (or there is no owner). Slot 0 of the
  // object table belongs to the null handle and keeps generation 0, so one
  // comparison covers both cases: no branch for "has an owner" in Fire's loop.
  bool IsLive() const {
    return detail::g_objectGenerations[ownerHandle_.index] == ownerHandle_.generation;
  }
  ObjectHandle owner() const { return ownerHandle_; }

  void operator()(Args... args) const { invoke_(*this, std::forward<Args>(args)...); }

  friend bool operator==(const Callback& a, const Callback& b) {
    // The owner first, as one word: a search mostly meets other owners.
    if (std::bit_cast<uint64_t>(a.ownerHandle_) != std::bit_cast<uint64_t>(b.ownerHandle_))
      return false;
    if (a.target_ != b.target_ || a.lambda_ != b.lambda_) return false;
    if (a.lambda_) return true;
    return a.invoke_ == b.invoke_ &&
           std::memcmp(a.memberStorage_, b.memberStorage_, sizeof(a.memberStorage_)) == 0;
  }

 private:
  using Invoker = void (*)(const Callback&, Args...);

  template <class T>
  void SetOwner(const T* owner) {
    if constexpr (std::is_base_of_v<Object, T>) {
      if (owner) ownerHandle_ = static_cast<const Object*>(owner)->handle();
    }
  }

  ObjectHandle ownerHandle_;
  void* target_ = nullptr;
  Invoker invoke_ = nullptr;
  // Words, not bytes: a byte array is copied byte by byte when the list's
  // vector moves its entries.
  uintptr_t memberStorage_[2] = {};
  bool lambda_ = false;
};

template <class... Args>
class CallbackList {
 public:
  using CallbackType = Callback<Args...>;

  CallbackList() = default;
  CallbackList(const CallbackList&) = delete;
  CallbackList& operator=(const CallbackList&) = delete;
  ~CallbackList() { Release(buffer_); }

  // Appends; the same callback may be added twice and is then called twice.
  void Add(const CallbackType& callback) {
    Buffer& buffer = Writable(1);
    ::new (static_cast<void*>(buffer.begin() + buffer.size)) CallbackType(callback);
    ++buffer.size;
  }

  // Removes the most recently added entry equal to the callback; no-op if none.
  bool Remove(const CallbackType& callback) {
    if (!buffer_) return false;
    for (uint32_t i = buffer_->size; i-- > 0;) {
      if (buffer_->begin()[i] == callback) {
        Buffer& buffer = Writable();  // may be a copy: use the index from here
        CallbackType* gap = buffer.begin() + i;
        std::memmove(static_cast<void*>(gap), gap + 1,
                     (buffer.size - i - 1) * sizeof(CallbackType));
        --buffer.size;
        return true;
      }
    }
    return false;
  }

  // Removes every entry equal to the callback; returns how many.
  size_t RemoveAll(const CallbackType& callback) {
    if (!buffer_) return 0;
    const CallbackType* found = std::find(buffer_->begin(), buffer_->end(), callback);
    if (found == buffer_->end()) return 0;
    const auto index = found - buffer_->begin();
    Buffer& buffer = Writable();  // may be a copy: use the index from here
    // One pass over the rest closes the gap and drops further copies: cheaper
    // than looking for copies first and then moving the tail. A local copy of
    // the callback, so that the compiler keeps it in registers instead of
    // reloading it after every store into the entries.
    const CallbackType removed = callback;
    CallbackType* out = buffer.begin() + index;
    CallbackType* const end = buffer.end();
    for (CallbackType* in = out + 1; in != end; ++in) {
      if (!(*in == removed)) *out++ = *in;
    }
    const auto count = end - out;
    buffer.size -= static_cast<uint32_t>(count);
    return static_cast<size_t>(count);
  }

  bool Contains(const CallbackType& callback) const {
    if (!buffer_) return false;
    return std::find(buffer_->begin(), buffer_->end(), callback) != buffer_->end();
  }

  void Clear() {
    if (buffer_ && buffer_->size > 0) Writable().size = 0;
  }

  size_t size() const { return buffer_ ? buffer_->size : 0; }
  bool empty() const { return size() == 0; }

  // Calls every live entry present now, in the order added.
  void Fire(Args... args) const {
    Buffer* buffer = buffer_;
    if (!buffer || buffer->size == 0) return;
    Pin pin(buffer);
    for (const CallbackType& entry : *buffer) {
      if (entry.IsLive()) [[likely]]
        entry(args...);
    }
  }

 private:
  // One allocation: this header, then `capacity` entries. Callbacks copy as
  // plain words, so entries are moved with memcpy.
  struct Buffer {
    uint32_t size = 0;
    uint32_t capacity = 0;
    uint32_t pins = 0;
    bool detached = false;  // no longer the list's buffer; freed by its last pin

    CallbackType* begin() { return std::launder(reinterpret_cast<CallbackType*>(this + 1)); }
    CallbackType* end() { return begin() + size; }
  };
  static_assert(std::is_trivially_copyable_v<CallbackType> &&
                sizeof(Buffer) % alignof(CallbackType) == 0);
  static constexpr uint32_t kFirstCapacity = 2;

  struct Pin {
    explicit Pin(Buffer* b) : buffer(b) { ++buffer->pins; }
    ~Pin() {
      if (--buffer->pins == 0 && buffer->detached) Free(buffer);
    }
    Buffer* buffer;
  };

  // A buffer with room for `capacity` entries, holding a copy of `from`'s.
  static Buffer* Allocate(uint32_t capacity, const Buffer* from) {
    void* memory = ::operator new(sizeof(Buffer) + capacity * sizeof(CallbackType));
    auto* buffer = ::new (memory) Buffer;
    buffer->capacity = capacity;
    if (from) {
      std::memcpy(static_cast<void*>(buffer->begin()), const_cast<Buffer*>(from)->begin(),
                  from->size * sizeof(CallbackType));
      buffer->size = from->size;
    }
    return buffer;
  }
  static void Free(Buffer* buffer) {
    buffer->~Buffer();
    ::operator delete(buffer);
  }
  static void Release(Buffer* buffer) {
    if (!buffer) return;
    if (buffer->pins > 0)
      buffer->detached = true;
    else
      Free(buffer);
  }

  // The buffer to modify, with room for `extra` more entries: a new one when
  // there is none, when it is full, or when a fire holds the current one
  // (that fire keeps its snapshot).
  Buffer& Writable(uint32_t extra = 0) {
    if (!buffer_) {
      buffer_ = Allocate(std::max(kFirstCapacity, extra), nullptr);
    } else if (buffer_->pins > 0 || buffer_->size + extra > buffer_->capacity) {
      uint32_t capacity = buffer_->capacity;
      while (buffer_->size + extra > capacity) capacity *= 2;
      Buffer* copy = Allocate(capacity, buffer_);
      Release(buffer_);
      buffer_ = copy;
    }
    return *buffer_;
  }

  Buffer* buffer_ = nullptr;
};

}  // namespace engine

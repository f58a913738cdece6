// Object: the base of entities, components and asset objects, with liveness.
//
// Every Object owns a slot in a process-wide table; its handle is the slot
// index plus a generation. Destroying an object bumps the generation, so every
// handle and Ref<T> to it tests false from then on, while the memory stays
// valid until its owner frees it (the scene does so after the end-of-frame
// destruction pass). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/assert.h"

namespace engine {

struct ObjectHandle {
  uint32_t index = 0;
  uint32_t generation = 0;

  explicit operator bool() const { return index != 0; }
  friend bool operator==(ObjectHandle, ObjectHandle) = default;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  ObjectHandle handle() const { return handle_; }
  // False once the object has been destroyed (its memory may still be valid).
  bool IsAlive() const { return IsAlive(handle_); }
  static bool IsAlive(ObjectHandle handle);
  // The live object behind a handle, or nullptr.
  static Object* Resolve(ObjectHandle handle);

 protected:
  // Marks the object destroyed: every handle to it tests false from now on.
  // Called by the owner (scene, asset database); idempotent.
  void MarkDestroyed();
  friend class ObjectLiveness;

 private:
  std::string name_;
  ObjectHandle handle_;
};

// Grants owners (scene, asset database, tests) the right to mark objects dead.
class ObjectLiveness {
 public:
  static void MarkDestroyed(Object& object) { object.MarkDestroyed(); }
};

namespace detail {
// The generations of the slot table (the objects are kept apart, in
// object.cpp), so that a liveness test reads four bytes: 16 handles to a
// cache line. Exposed for the inlined liveness test of Ref, callbacks and
// tweens.
extern uint32_t* g_objectGenerations;
}  // namespace detail

inline bool Object::IsAlive(ObjectHandle handle) {
  return handle.index != 0 && detail::g_objectGenerations[handle.index] == handle.generation;
}

// A weak reference to an Object-derived T. Tests false when empty or when the
// object has been destroyed; copying is free (a pointer and a handle).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : object_(object), handle_(object ? Handle(object) : ObjectHandle{}) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return Object::IsAlive(handle_) ? object_ : nullptr; }
  // The pointer even when destroyed; for identity comparisons only.
  T* raw() const { return object_; }
  ObjectHandle handle() const { return handle_; }
  explicit operator bool() const { return Object::IsAlive(handle_); }
  // Dereferencing an empty or dead reference is a programming error.
  T* operator->() const { return &**this; }
  T& operator*() const {
    T* object = get();
    ENGINE_ASSERT(object, "dereferenced an empty or destroyed Ref");
    return *object;
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.handle_ == b.handle_; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  static ObjectHandle Handle(T* object) { return static_cast<const Object*>(object)->handle(); }

  T* object_ = nullptr;
  ObjectHandle handle_;
};

template <class T>
Ref(T*) -> Ref<T>;

}  // namespace engine

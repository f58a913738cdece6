// Component: behaviour attached to an entity, told of its lifecycle.
//
// Notifications, in the order a component receives them:
//   OnCreated      once, first; when its entity is first active in the hierarchy
//   OnEnabled      each time it becomes enabled (own flag on, entity active)
//   OnFirstFrame   once, in the first frame phase after it was first enabled
//   OnUpdate       every frame while enabled, after OnFirstFrame
//   OnDisabled     each time it stops being enabled (also before destruction)
//   OnDestroyed    once, last (only if OnCreated was delivered)
// Each component has one lifecycle state (see Life), changed only by the
// scene's one transition function, which sends exactly the notifications of
// the legal path: New -> Disabled (created) <-> Enabled, and Disabled ->
// Destroyed; an enabled component is always disabled before it is destroyed.
// Every notification runs under the notification guard (notification_guard.h).
// and, while enabled: application pause (with the flag) and quit. Pointer,
// collision, trigger and particle-stopped notifications come through the small
// handler interfaces of the modules that raise them (PointerDownHandler,
// CollisionHandler, ...), which a component implements. Created and enabled go parent
// first in sibling order; disabled and destroyed go children first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/content_report.h"
#include "platform/core/object.h"
#include "platform/core/subscriptions.h"

namespace engine {

class Entity;
class Transform;
class Scene;

class Component : public Object {
 public:
  Entity& entity() const { return *entity_; }
  Transform& transform() const;
  Scene& scene() const;

  // The component's own flag; it is enabled when this is on and its entity is
  // active in the hierarchy.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool IsActiveAndEnabled() const { return life_ == Life::Enabled; }
  bool IsDestroying() const { return destroying_; }

  template <class T>
  T* GetComponent() const;

  virtual void OnCreated() {}
  virtual void OnEnabled() {}
  virtual void OnFirstFrame() {}
  virtual void OnUpdate() {}
  virtual void OnDisabled() {}
  virtual void OnDestroyed() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  // Checks authored values once the content is loaded; reports what is wrong
  // (a required reference missing, a child that must exist, ...).
  virtual void Validate(ContentReport& /*report*/) const {}

 protected:
  // What the component hears while it is enabled: fill it in OnEnabled; the
  // scene clears it as the component is disabled, just before OnDisabled
  // (also on the way to destruction).
  Subscriptions& subscriptions() { return subscriptions_; }

 private:
  friend class Entity;
  friend class Scene;

  // New: not told anything yet; Disabled: created, not enabled (or disabled
  // since); Enabled: OnEnabled delivered and no OnDisabled since; Destroyed:
  // gone (OnDestroyed delivered if it had been created).
  enum class Life : uint8_t { New, Disabled, Enabled, Destroyed };

  Entity* entity_ = nullptr;
  Subscriptions subscriptions_;
  Life life_ = Life::New;
  bool enabled_ = true;
  bool started_ = false;  // OnFirstFrame delivered
  bool startQueued_ = false;
  bool destroying_ = false;       // destruction requested
  size_t sceneIndex_ = SIZE_MAX;  // slot in the scene's component list
};

}  // namespace engine

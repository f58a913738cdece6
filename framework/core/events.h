// Event assets: one shared asset object per happening of the game.
//
// Whoever announces the happening calls Invoke; whoever reacts subscribes a
// callback (as a rule when enabled) and unsubscribes it (when disabled).
// Invoke calls the callbacks subscribed when it begins, in subscription
// order, synchronously; a callback whose owner was destroyed is skipped; a
// Subscribe or Unsubscribe made during an Invoke takes effect from the next
// one. Subscribe appends (twice means called twice); Unsubscribe removes
// every equal callback. Two callbacks are equal when they call the same
// operation on the same object. A callback that throws propagates to the
// caller of Invoke; the callbacks after it are not called by that Invoke.
// Main thread only.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/assets/asset_object.h"
#include "platform/core/callback_list.h"
#include "platform/core/reflection_fwd.h"
#include "platform/core/trace.h"
#include "platform/scene/entity.h"

namespace MIRN::Systems::Core::Events {

// The common shape of every event asset; Args are the callbacks' arguments.
template <class... Args>
class EventAsset : public engine::AssetObject {
 public:
  using CallbackType = engine::Callback<Args...>;

  void Invoke(Args... args) {
    if (engine::Trace::enabled()) TraceInvoke();
    eventHappen.Fire(args...);
  }

  void Subscribe(const CallbackType& callback) {
    ++subscribeCalls_;
    eventHappen.Add(callback);
  }

  // Removes every entry equal to the callback; a callback never subscribed
  // changes nothing.
  void Unsubscribe(const CallbackType& callback) { eventHappen.RemoveAll(callback); }

  size_t subscriberCount() const { return eventHappen.size(); }

 private:
  void TraceInvoke() const {
    engine::Trace::Write("event " + name() + " (" + std::to_string(eventHappen.size()) +
                         " callbacks)");
  }

  engine::CallbackList<Args...> eventHappen;
  // How many times Subscribe was called. The subscriptions themselves are
  // eventHappen; a second list of them would only slow unsubscribing down.
  size_t subscribeCalls_ = 0;
};

// Authored calls may raise it: {"target": "SaveRequested", "method": "Invoke"}.
class SimpleEvent : public EventAsset<> {
 public:
  static void Describe(engine::TypeBuilder<SimpleEvent>& t);
};

template <class T>
class Event : public EventAsset<T> {};

class BoolEvent : public Event<bool> {};
class IntEvent : public Event<int> {};
class FloatEvent : public Event<float> {};
class StringEvent : public Event<std::string> {};
class EntityEvent : public Event<engine::Entity*> {};
class TransformEvent : public Event<engine::Transform*> {};

}  // namespace MIRN::Systems::Core::Events

namespace MIRN {

template <class T, class U>
class Event_T2 : public Systems::Core::Events::EventAsset<T, U> {};

template <class T, class U, class V>
class Event_T3 : public Systems::Core::Events::EventAsset<T, U, V> {};

}  // namespace MIRN

namespace MIRN::Systems::Core::Events {
class TransformBoolEvent : public MIRN::Event_T2<engine::Transform*, bool> {};
class TransformFloatEvent : public MIRN::Event_T2<engine::Transform*, float> {};
}  // namespace MIRN::Systems::Core::Events

namespace MIRN::Systems::Utility::CallbackExtensions {

// Fires a plain callback list; nothing happens when it is empty.
template <class... Args, class... Values>
void Fire(const engine::CallbackList<Args...>& list, Values&&... values) {
  if (list.empty()) return;
  list.Fire(std::forward<Values>(values)...);
}

}  // namespace MIRN::Systems::Utility::CallbackExtensions

// The one error policy for code the engine calls on behalf of a component:
// lifecycle notifications, pointer, collision, trigger and particle handlers,
// routine resumes, tween callbacks and dispatcher jobs all run through
// Guarded. An exception is logged as an error naming the entity, the
// component's type and the notification; the caller goes on with the rest of
// the frame and the process never ends from it.
#pragma once

#include <exception>
#include <string_view>

namespace engine {

class Object;

// Logs the exception in flight (call from a catch block). `owner` is the
// component, entity or asset the call was made for; null when there is none.
void ReportNotificationFailure(const Object* owner, std::string_view notification);

template <class F>
void Guarded(const Object* owner, std::string_view notification, F&& call) {
  try {
    call();
  } catch (...) {
    ReportNotificationFailure(owner, notification);
  }
}

}  // namespace engine

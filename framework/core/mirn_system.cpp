/*
 * Tracks whether a system has started: OnEnabled hooks MarkInitialized to onSystemInitialized, so
 * firing that list, not returning from Initialize, sets the flag that dependents wait for.
 */
#include "framework/core/mirn_system.h"

#include "platform/core/reflection.h"

#include "framework/core/dispatcher.h"

namespace MIRN::Systems::Core {

using Utility::Dispatcher;
using Utility::Log;

void MirnSystem::OnEnabled() {
  subscriptions_.Add(*this, onSystemInitialized,
                     engine::Callback<>::Bind<&MirnSystem::MarkInitialized>(this));
}

void MirnSystem::OnDisabled() {
  subscriptions_.Clear();
}

void MirnSystem::Initialize() {
  if (Dispatcher* d = Dispatcher::Instance()) {
    // Built here and captured by value, so the posted callback does not touch this system.
    std::string line = "<color=#0000FF> " + name() + " </color> Initialization BEGIN!";
    d->RunOnMain([line] { Log::Message(line); });
  }
}

void MirnSystem::Reset() {
  _initialized = false;
}

void MirnSystem::MarkInitialized() {
  // Set before the dispatcher is looked up; without one only the log line is lost.
  _initialized = true;
  if (Dispatcher* d = Dispatcher::Instance()) {
    std::string line = "<color=#00FF00> " + name() + "</color> Initialization END!";
    d->RunOnMain([line] { Log::Message(line); });
  }
}

}  // namespace MIRN::Systems::Core

// SystemsHandlingSequence and SystemsHandler: the dependency-ordered start-up
// of systems.
//
// When its trigger event is raised, the handler resets every system of its
// sequence and runs passes in the slow-update segment: a pass initialises, in
// list order, each entry not yet handled whose dependencies are all
// initialised (so a later entry may start in the same pass as its
// dependency), logs a summary, and either raises the all-systems-handled
// event or logs what is left and runs again 0.1 seconds later. The first
// pass runs inside the trigger. An entry is handled once Initialize was
// called; a system is initialised once it reported so.
#pragma once

#include <string>
#include <vector>

#include "framework/core/events.h"
#include "framework/core/mirn_system.h"
#include "platform/core/subscriptions.h"
#include "platform/time/scheduler.h"

namespace MIRN::Systems::Core::Handler {

class SystemsHandlingSequence : public engine::AssetObject {
 public:
  struct SystemData {
    static void Describe(engine::TypeBuilder<SystemData>& t);
    engine::Ref<MirnSystem> system;
    std::vector<engine::Ref<MirnSystem>> dependentSystems;
    bool handled = false;  // not stored
  };

  static void Describe(engine::TypeBuilder<SystemsHandlingSequence>& t);
  void Reset();
  // Errors for entries without a system; warnings for dependencies that form
  // a cycle or name a system that is not in the sequence.
  void Validate(engine::ContentReport& report) const override;

  std::vector<SystemData> systemsToHandle;
};

class SystemsHandler : public engine::AssetObject {
 public:
  static constexpr float INITIALIZER_DELAY = 0.1f;
  static void Describe(engine::TypeBuilder<SystemsHandler>& t);

  void OnEnabled() override;
  void OnDisabled() override;
  void Handle();
  bool AllSystemsHandled() const;
  // The event raised once all systems are initialised (for tools).
  Events::SimpleEvent* onAllSystemsHandled() const { return _onAllSystemsHandled.get(); }
  void Validate(engine::ContentReport& report) const override;

 private:
  engine::Routine PassRoutine();
  // One pass; true when every system is initialised.
  bool RunPass();

  engine::Subscriptions subscriptions_;
  engine::Ref<SystemsHandlingSequence> _sequence;
  engine::Ref<Events::SimpleEvent> _onAllSystemsHandled;
  engine::Ref<Events::SimpleEvent> _whenToHandle;
  std::vector<MirnSystem*> _systemsHandled;
  std::vector<MirnSystem*> _systemsLeftToHandle;
};

}  // namespace MIRN::Systems::Core::Handler

/*
 * Starts a list of systems in dependency order through repeated passes of a scheduled routine.
 * Handle wipes the state of the previous run, then PassRoutine calls RunPass and, until that
 * returns true, waits and schedules a successor. Progress sits in two places: the `handled` flags
 * inside the shared sequence asset, which decide what a pass skips, and the handler's two pointer
 * lists, which feed the log. A run dereferences the sequence, its systems and their dependencies
 * directly, so it relies on content that Validate reports no errors for.
 */
#include "framework/core/systems_handler.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "framework/core/log.h"
#include "platform/core/assert.h"
#include "platform/core/reflection.h"
#include "platform/scene/scene.h"
#include "platform/time/frame_services.h"

namespace MIRN::Systems::Core::Handler {

using Utility::Log;

namespace {
// The scheduler of the engine the handler's database serves, through that
// engine's live scene: the handler needs no more of the engine.
engine::Scheduler& SchedulerOf(const engine::AssetObject& asset) {
  // Either lookup can come back null: the asset may have no live scene, or the scene no
  // FrameServices. The one assertion covers both.
  engine::Scene* scene = asset.liveSceneIfAny();
  auto* frames = scene ? scene->Service<engine::FrameServices>() : nullptr;
  ENGINE_ASSERT(frames, "asset \"" + asset.name() + "\" is in no database served by an engine");
  return frames->scheduler;
}
}  // namespace

void SystemsHandlingSequence::SystemData::Describe(engine::TypeBuilder<SystemData>& t) {
  t.Field("system", &SystemData::system, "The system to start");
  t.Field("dependentSystems", &SystemData::dependentSystems,
          "Systems that must have started first");
}

void SystemsHandlingSequence::Describe(engine::TypeBuilder<SystemsHandlingSequence>& t) {
  t.Field("systemsToHandle", &SystemsHandlingSequence::systemsToHandle,
          "Systems in start order, each with what it waits for");
  t.MenuPath("MIRN/Systems/Core/Handler/Sequence");
}

// Both flags have to go together: RunPass skips entries still marked handled, and its dependency
// test reads the systems' own initialised flag, which would otherwise still be true from an
// earlier run.
void SystemsHandlingSequence::Reset() {
  for (auto& entry : systemsToHandle) {
    entry.handled = false;
    entry.system->Reset();
  }
}

void SystemsHandlingSequence::Validate(engine::ContentReport& report) const {
  // Filled completely before any dependency is checked, because an entry may name a system that
  // stands later in the list.
  std::set<const MirnSystem*> listed;
  for (size_t i = 0; i < systemsToHandle.size(); ++i) {
    const auto& entry = systemsToHandle[i];
    if (!entry.system) {
      report.Error(name(), "systemsToHandle[" + std::to_string(i) + "] has no system");
      continue;
    }
    listed.insert(entry.system.get());
    for (size_t d = 0; d < entry.dependentSystems.size(); ++d)
      if (!entry.dependentSystems[d])
        report.Error(name(), entry.system->name() + ": dependentSystems[" + std::to_string(d) +
                                 "] is empty");
  }
  for (const auto& entry : systemsToHandle) {
    if (!entry.system) continue;
    for (const auto& dep : entry.dependentSystems)
      if (dep && !listed.contains(dep.get()))
        report.Warning(name(), entry.system->name() + " depends on " + dep->name() +
                                   ", which is not in the sequence: it is never started here");
  }
  // A cycle of dependencies never starts: find one by depth-first search.
  std::map<const MirnSystem*, int> state;  // 1 visiting, 2 done
  std::vector<const MirnSystem*> stack;
  // Returns true once a cycle is reported. State 1 means the system is on the current path, so
  // meeting it again closes a loop. If A needs B and B needs A, the stack holds A, B when A turns
  // up again, and the text reads "A -> B -> A".
  std::function<bool(const MirnSystem*)> visit = [&](const MirnSystem* s) {
    state[s] = 1;
    stack.push_back(s);
    // Scans the whole list rather than stopping at the first match, so a system listed twice
    // contributes the dependencies of both entries.
    for (const auto& entry : systemsToHandle) {
      if (entry.system.get() != s) continue;
      for (const auto& dep : entry.dependentSystems) {
        if (!dep || !listed.contains(dep.get())) continue;
        if (state[dep.get()] == 1) {
          std::string cycle;
          auto from = std::find(stack.begin(), stack.end(), dep.get());
          for (auto it = from; it != stack.end(); ++it) cycle += (*it)->name() + " -> ";
          report.Warning(
              name(), "dependency cycle: " + cycle + dep->name() + " (these systems never start)");
          // Unwinds every level at once and also ends the outer loop, so one call reports at most
          // one cycle.
          return true;
        }
        if (state[dep.get()] == 0 && visit(dep.get())) return true;
      }
    }
    stack.pop_back();
    // Marked done, so a system shared by several dependents is searched once.
    state[s] = 2;
    return false;
  };
  for (const auto& entry : systemsToHandle)
    if (entry.system && state[entry.system.get()] == 0 && visit(entry.system.get())) break;
}

void SystemsHandler::Describe(engine::TypeBuilder<SystemsHandler>& t) {
  t.Field("_sequence", &SystemsHandler::_sequence, "The start-up sequence run");
  t.Field("_onAllSystemsHandled", &SystemsHandler::_onAllSystemsHandled,
          "Raised once every system has started", engine::ReferenceRole::Raises);
  t.Field("_whenToHandle", &SystemsHandler::_whenToHandle, "Event that starts the sequence",
          engine::ReferenceRole::Hears);
  t.Method("Handle", &SystemsHandler::Handle, "Starts the sequence now");
  t.MenuPath("MIRN/Systems/Core/Handler/SystemsHandler");
}

void SystemsHandler::Validate(engine::ContentReport& report) const {
  if (!_sequence) report.Error(name(), "_sequence is required");
  if (!_onAllSystemsHandled) report.Error(name(), "_onAllSystemsHandled is required");
  if (!_whenToHandle) report.Error(name(), "_whenToHandle is required");
}

void SystemsHandler::OnEnabled() {
  subscriptions_.Subscribe(_whenToHandle.get(), engine::Callback<>{this, &SystemsHandler::Handle});
}

void SystemsHandler::OnDisabled() {
  subscriptions_.Clear();
}

// Asks the systems themselves, not the `handled` flags. An empty sequence counts as done, a
// missing one does not.
bool SystemsHandler::AllSystemsHandled() const {
  if (!_sequence) return false;
  for (const auto& entry : _sequence->systemsToHandle)
    if (!entry.system->IsInitialized()) return false;
  return true;
}

void SystemsHandler::Handle() {
  _sequence->Reset();
  _systemsHandled.clear();
  _systemsLeftToHandle.clear();
  for (const auto& entry : _sequence->systemsToHandle)
    _systemsLeftToHandle.push_back(entry.system.get());
  SchedulerOf(*this).Run(PassRoutine(), engine::Segment::SlowUpdate);
}

// Each pass is a routine of its own. The successor runs its pass and suspends at its own wait
// before this one ends, so the chain does not nest deeper with every retry.
engine::Routine SystemsHandler::PassRoutine() {
  if (RunPass()) co_return;
  co_await engine::WaitForSeconds{INITIALIZER_DELAY};
  // A fresh run keeps the handled flags and both lists.
  SchedulerOf(*this).Run(PassRoutine(), engine::Segment::SlowUpdate);
}

// List order affects the time taken. With B needing A and both initialising at once, the list A, B
// finishes in one pass; the list B, A skips B, starts A, and needs a second pass 0.1 seconds later
// for B.
bool SystemsHandler::RunPass() {
  bool startedAny = false;
  auto& entries = _sequence->systemsToHandle;
  for (size_t i = 0; i < entries.size(); ++i) {
    auto& entry = entries[i];
    if (entry.handled) continue;
    // The search stops at the first dependency that is not ready, so the log names one blocker
    // even if there are several.
    const MirnSystem* waitingFor = nullptr;
    for (const auto& dep : entry.dependentSystems)
      if (!dep->IsInitialized()) {
        waitingFor = dep.get();
        break;
      }
    if (waitingFor) {
      Log::Message("System not initialized: " + waitingFor->name());
      continue;
    }
    MirnSystem* system = entry.system.get();
    system->Initialize();
    // Indexes the list again instead of using `entry`, so nothing after Initialize, which runs the
    // system's own code, depends on that reference.
    entries[i].handled = true;
    _systemsHandled.push_back(system);
    if (auto it = std::find(_systemsLeftToHandle.begin(), _systemsLeftToHandle.end(), system);
        it != _systemsLeftToHandle.end())
      _systemsLeftToHandle.erase(it);
    startedAny = true;
  }

  // The summary appears only when this pass started something; passes that merely wait for a
  // system to report skip it.
  if (startedAny) {
    std::string names;
    for (size_t i = 0; i < _systemsLeftToHandle.size(); ++i)
      names += (i ? ", " : "") + _systemsLeftToHandle[i]->name();
    Log::Message("<color=#00FF00>MIRN.Systems.Core.Handler.SystemsHandler: " +
                 std::to_string(_systemsHandled.size()) + " systems.</color>\n" +
                 "<color=#FF0000>Left to handle: (" + std::to_string(_systemsLeftToHandle.size()) +
                 ")=[" + names + "]</color>");
  }

  // Systems may still be initialising after every entry is handled. Then later passes start
  // nothing but keep polling here, and the event waits for the last one.
  if (AllSystemsHandled()) {
    Log::Message("<color=#FFFF00>ALL systems handled!</color>");
    _onAllSystemsHandled->Invoke();
    return true;
  }

  Log::Message("Rerun loop because systems uninitialized");
  // Lists entries that were never started as well as those started but not yet initialised.
  for (const auto& entry : entries) {
    if (entry.system->IsInitialized()) continue;
    Log::Message(entry.system->name() + " - is NOT Initialized");
    for (const auto& dep : entry.dependentSystems)
      Log::Message(" Dependency{0} - {1}", "", 0, {dep->name(), dep->IsInitialized()});
  }
  return false;
}

}  // namespace MIRN::Systems::Core::Handler

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "framework/core/events.h"
#include "framework/references/asset_referencer.h"
#include "framework/ui/change_state_on_event.h"
#include "framework/ui/ui_sub_behaviour.h"
#include "framework/ui/ui_sub_state.h"
#include "platform/core/trace.h"
#include "tests/framework/ui/ui_fixture.h"

namespace MIRN::Systems::UI::testing {
namespace {

std::string NameOf(const UIState* s) {
  return s ? s->name() : "-";
}

class UISystemRules : public UiFixture {
 protected:
  UISystemRules() {
    for (auto* n : {"A", "B", "L"}) states[n] = State(n);
    for (auto* n : {"P", "P1", "P2"}) states[n] = State(n, true);
    system->onStateChanged.Add({nullptr, &fired, [this](UIState* s) { fired += NameOf(s) + " "; }});
  }

  // Runs "A", "lock L", "unlock", "back A" (ReturnTo; "back -" for none)
  // steps; returns "current|memorised|fired".
  std::string Run(const std::string& script) {
    std::istringstream in(script);
    for (std::string step; std::getline(in, step, ',');) {
      step.erase(0, step.find_first_not_of(' '));
      if (step.rfind("lock ", 0) == 0)
        system->LockStateFor(states.at(step.substr(5)));
      else if (step.rfind("back ", 0) == 0)
        system->ReturnTo(step == "back -" ? nullptr : states.at(step.substr(5)));
      else if (step == "unlock")
        system->LockStateFor(nullptr);
      else
        states.at(step)->Activate();
    }
    if (!fired.empty()) fired.pop_back();
    return NameOf(system->CurrentState.get()) + "|" + NameOf(system->memorized()) + "|" + fired;
  }

  std::map<std::string, UIState*> states;
  std::string fired;
};

TEST_F(UISystemRules, PopUpMemoryAndLockFollowTheChangeRule) {
  struct Case {
    const char* script;
    const char* expected;  // current | memorised | states fired, in order
  } cases[] = {
      {"A, A", "A|-|A A"},             // the current state again fires again
      {"A, P", "P|A|A P"},             // a pop-up memorises what it covers
      {"A, P, B", "A|-|A P A"},        // any normal request returns to it
      {"A, P1, P2", "P2|P1|A P1 P2"},  // a pop-up over a pop-up forgets A
      // Going back to P1 would memorise P2 and every later request would
      // swap the two: the last settled state is gone back to instead.
      {"A, P1, P2, B", "A|-|A P1 P2 A"},
      {"A, P1, P2, B, B", "B|-|A P1 P2 A B"},
      {"P1, P2, B", "B|-|P1 P2 B"},  // nothing settled yet: the request stands
      {"P", "P|-|P"},                // first state a pop-up: nothing below
      {"A, lock L, B", "A|-|A"},     // refused silently
      {"A, lock L, L", "L|-|A L"},
      {"A, lock L, P", "A|A|A"},            // refused, but A is memorised
      {"A, P, lock L, B", "P|-|A P"},       // becomes "A", refused; memory cleared
      {"A, lock L, unlock, B", "B|-|A B"},  // no lock any more
      // Going back: to a settled state as asked, never to a pop-up, and to
      // no state at all when none was ever settled on.
      {"A, P, back A", "A|-|A P A"},
      {"A, P1, P2, back P1", "A|-|A P1 P2 A"},
      {"P1, back P1", "-|-|P1 -"},
      {"P1, back -", "-|-|P1 -"},
      {"A, lock L, back -", "A|-|A"},  // the lock refuses no state too
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.script);
    system->Reset();
    system->LockStateFor(nullptr);
    fired.clear();
    EXPECT_EQ(Run(c.script), c.expected);
  }
}

TEST_F(UISystemRules, ResetKeepsTheLockAndTheSubState) {
  auto* sub = assets.Create<UISubState>("S");
  Run("A, P, lock L");
  system->ChangeSubstate(sub);
  system->Reset();
  EXPECT_EQ(system->CurrentState.get(), nullptr);
  EXPECT_EQ(system->memorized(), nullptr);
  EXPECT_EQ(system->lastSettled(), nullptr);
  EXPECT_EQ(system->lockedState(), states["L"]);
  EXPECT_EQ(system->CurrentSubState.get(), sub);
}

TEST_F(UISystemRules, TraceNamesEveryAcceptedStateAndNoRefusedOne) {
  std::vector<std::string> lines;
  engine::Trace::SetSink([&](std::string_view l) { lines.emplace_back(l); });
  Run("A, lock L, B, L");
  engine::Trace::SetSink(nullptr);
  EXPECT_EQ(lines, (std::vector<std::string>{"[frame 0] ui state A", "[frame 0] ui state L"}));
}

TEST_F(UISystemRules, NullStateAndStateWithoutSystemWarnOnceAndChangeNothing) {
  Run("A");
  system->ChangeState(nullptr);
  system->ChangeState(nullptr);
  UIState orphan;
  orphan.Activate();
  orphan.Activate();
  EXPECT_EQ(system->CurrentState.get(), states["A"]);
  EXPECT_EQ(Warnings().size(), 2u);
}

// Sub-states ----------------------------------------------------------------

class SubStates : public UiFixture {
 protected:
  SubStates() {
    for (auto* n : {"S1", "S2", "S3"}) {
      subs[n] = assets.Create<UISubState>(n);
      subs[n]->_system = system;
    }
  }
  // Root/<name> entities, each with a child "Content" and a sub-behaviour
  // registered with the listed sub-states.
  void Build(std::vector<std::pair<std::string, std::string>> behaviours) {
    std::string children;
    for (auto& [name, states] : behaviours) {
      if (!children.empty()) children += ",";
      children += R"({"name": ")" + name + R"(", "children": [{"name": "Content"}],
        "components": [{"type": "UISubBehaviour", "content": "Root/)" +
                  name + R"(/Content", "activeSubStates": [)" + states + "]}]}";
    }
    roots = Load(R"({"scene": [{"name": "Root", "children": [)" + children + "]}]}");
  }
  engine::Entity* Entity(const std::string& name) {
    return &roots[0]->transform().Find(name)->entity();
  }
  bool Shown(const std::string& name) {
    return roots[0]->transform().Find(name + "/Content")->entity().activeSelf();
  }

  std::map<std::string, UISubState*> subs;
  std::vector<engine::Entity*> roots;
};

TEST_F(SubStates, SelectingShowsItsOwnContentAndHidesEveryOtherSubStates) {
  Build({{"a", R"("S1")"}, {"b", R"("S2")"}, {"both", R"("S1", "S2")"}});
  system->ChangeSubstate(subs["S1"]);
  EXPECT_TRUE(Shown("a"));
  EXPECT_FALSE(Shown("b"));
  // S2 subscribed after S1, so it has the last word on a shared sub-behaviour.
  EXPECT_FALSE(Shown("both"));
  system->ChangeSubstate(subs["S2"]);
  EXPECT_FALSE(Shown("a"));
  EXPECT_TRUE(Shown("b"));
  EXPECT_TRUE(Shown("both"));
  // A sub-state with no sub-behaviours: everything hidden, yet it is selected.
  system->ChangeSubstate(subs["S3"]);
  EXPECT_FALSE(Shown("a") || Shown("b") || Shown("both"));
  EXPECT_EQ(system->CurrentSubState.get(), subs["S3"]);
  EXPECT_FALSE(Entity("a")->GetComponent<UISubBehaviour>()->IsOpen());
}

TEST_F(SubStates, RegistrationKeepsTheFirstSiblingIndexAndLeavesWhenDisabled) {
  Build({{"x0", "\"S2\""}, {"x1", R"("S1")"}, {"x2", "\"S2\""}, {"x3", R"("S1")"}});
  EXPECT_EQ(subs["S3"]->FirstActiveIndex(), INT_MAX);
  EXPECT_FALSE(subs["S3"]->Active());
  EXPECT_EQ(subs["S1"]->FirstActiveIndex(), 1);
  Entity("x3")->transform().SetSiblingIndex(0);
  subs["S1"]->Register(Entity("x3")->GetComponent<UISubBehaviour>());
  EXPECT_EQ(subs["S1"]->subBehaviours.size(), 2u);
  EXPECT_EQ(subs["S1"]->subBehaviours[1].second, 3);
  Entity("x1")->SetActive(false);
  EXPECT_EQ(subs["S1"]->subBehaviours.size(), 1u);
  EXPECT_EQ(subs["S1"]->FirstActiveIndex(), 3);
}

TEST_F(SubStates, InitializeEmptiesListedSubStatesUntilTheirBehavioursAreEnabledAgain) {
  Build({{"a", R"("S1")"}, {"b", R"("S2")"}});
  engine::Entity* refs = engine.scene().CreateEntity("Assets");
  refs->AddComponent<References::AssetReferencer>()->assets = {subs["S1"], system};
  int initialized = 0;
  system->onSystemInitialized.Add({nullptr, &initialized, [&] { ++initialized; }});
  system->Initialize();
  EXPECT_EQ(initialized, 1);
  EXPECT_TRUE(system->IsInitialized());
  EXPECT_FALSE(subs["S1"]->Active());
  EXPECT_TRUE(subs["S2"]->Active());  // not listed: kept
  Entity("a")->SetActive(false);
  Entity("a")->SetActive(true);
  EXPECT_TRUE(subs["S1"]->Active());
}

// Delayed changes -------------------------------------------------------------

class DelayedChange : public UiFixture {
 protected:
  DelayedChange() {
    target = State("Target");
    assets.Create<Core::Events::SimpleEvent>("Go");
    assets.Create<Core::Events::SimpleEvent>("Stop");
    Load(R"({"scene": [{"name": "Switch", "components": [{"type": "ChangeStateOnEvent",
      "_event": "Go", "_cancelEvent": "Stop", "_state": "Target", "_delay": 2}]}]})");
  }
  void Raise(const char* name) { assets.Find<Core::Events::SimpleEvent>(name)->Invoke(); }
  // Runs to `seconds` of game time, raising events at the given times.
  void RunTo(double seconds) {
    Frames(FramesFor(seconds) - static_cast<int>(engine.clock().frameCount()));
  }

  UIState* target = nullptr;
};

TEST_F(DelayedChange, ARepeatedEventRestartsTheDelayAndActivatesOnce) {
  int activations = 0;
  system->onStateChanged.Add({nullptr, &activations, [&](UIState*) { ++activations; }});
  Raise("Go");
  RunTo(1);
  Raise("Go");
  RunTo(2.99);
  EXPECT_EQ(activations, 0);
  RunTo(3);
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(system->CurrentState.get(), target);
  RunTo(6);
  EXPECT_EQ(activations, 1);
}

TEST_F(DelayedChange, CancelDropsThePendingActivationAndSoDoesDestroyingTheEntity) {
  Raise("Go");
  RunTo(1.5);
  Raise("Stop");
  RunTo(4);
  EXPECT_EQ(system->CurrentState.get(), nullptr);
  Raise("Go");
  engine.scene().Destroy(engine.scene().FindEntity("Switch"));
  RunTo(8);
  EXPECT_EQ(system->CurrentState.get(), nullptr);
}

TEST_F(DelayedChange, DisablingStopsHearingButKeepsThePendingActivation) {
  Raise("Go");
  engine.scene().FindEntity("Switch")->GetComponent<ChangeStateOnEvent>()->SetEnabled(false);
  Raise("Stop");
  RunTo(2);
  EXPECT_EQ(system->CurrentState.get(), target);
}

}  // namespace
}  // namespace MIRN::Systems::UI::testing

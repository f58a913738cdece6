/*
 * Exercises SimpleEvent, BoolEvent and the callback list beneath them with listeners that append a
 * text to a record, so one comparison checks both which callbacks ran and in what order. The
 * fixture's tests and the self-destruction test write to the same file-level vector, which has to
 * be empty before the part being checked. Subscribers are engine objects or components, because
 * the tests also unsubscribe or destroy them and then look at what the next Invoke still reaches.
 */
#include "framework/core/events.h"

#include <gtest/gtest.h>

#include "platform/core/trace.h"
#include "platform/scene/scene.h"

namespace MIRN::Systems::Core::Events {
namespace {

// Namespace scope lets the member functions of structs local to a test, such as Remover, write
// here without a pointer. It outlives a test, so entries stay until somebody clears them.
std::vector<std::string> calls;

struct Listener : engine::Object {
  explicit Listener(std::string l) : label(std::move(l)) {}
  void On() { calls.push_back(label); }
  void OnBool(bool v) { calls.push_back(label + (v ? ":true" : ":false")); }
  std::string label;
};

class EventsTest : public ::testing::Test {
 protected:
  void SetUp() override { calls.clear(); }
};

TEST_F(EventsTest, SubscribersRunInOrderAndDuplicatesTwiceUntilOneUnsubscribe) {
  SimpleEvent e;
  e.Invoke();  // nobody: nothing happens
  Listener a("A"), b("B");
  e.Subscribe({&a, &Listener::On});
  e.Subscribe({&b, &Listener::On});
  e.Subscribe({&a, &Listener::On});
  e.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"A", "B", "A"}));
  calls.clear();
  e.Unsubscribe({&a, &Listener::On});  // removes every equal entry
  e.Unsubscribe({&b, &Listener::On});
  e.Invoke();
  EXPECT_TRUE(calls.empty());
  Listener never("never");
  e.Unsubscribe({&never, &Listener::On});  // never subscribed: no change
}

TEST_F(EventsTest, UnsubscribeDuringInvokeStillCallsThisTime) {
  SimpleEvent e;
  Listener b("B");
  struct Remover : engine::Object {
    SimpleEvent* e;
    Listener* b;
    void On() {
      calls.push_back("A");
      e->Unsubscribe({b, &Listener::On});
    }
  } a;
  a.e = &e;
  a.b = &b;
  e.Subscribe({&a, &Remover::On});
  e.Subscribe({&b, &Listener::On});
  // In the first Invoke, A unsubscribes B while the callbacks are being run, and B is still
  // called. The second Invoke finds A alone, which gives A, B, A in total.
  e.Invoke();
  e.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"A", "B", "A"}));
}

TEST_F(EventsTest, BoolEventPassesTheValueToEveryCallback) {
  BoolEvent e;
  Listener a("A"), b("B");
  e.Subscribe({&a, &Listener::OnBool});
  e.Subscribe({&b, &Listener::OnBool});
  e.Invoke(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"A:true", "B:true"}));
}

TEST_F(EventsTest, DestroyedSubscriberIsNotCalled) {
  engine::Scene scene;
  engine::Entity* entity = scene.CreateEntity("e");
  struct Sub : engine::Component {
    void On() { calls.push_back("component"); }
  };
  auto* sub = entity->AddComponent<Sub>();
  SimpleEvent e;
  e.Subscribe({sub, &Sub::On});
  scene.DestroyImmediate(entity);
  // The entity is destroyed but the destruction pass has not run yet; the entry must be skipped in
  // this state already, and again after the pass, although nobody unsubscribed it.
  e.Invoke();
  EXPECT_TRUE(calls.empty());
  scene.RunDestructionPass();
  e.Invoke();
  EXPECT_TRUE(calls.empty());
}

TEST_F(EventsTest, FireOnAnEmptyListDoesNothingAndTraceNamesTheEvent) {
  engine::CallbackList<int> empty;
  Utility::CallbackExtensions::Fire(empty, 3);
  std::vector<std::string> trace;
  engine::Trace::SetSink([&](std::string_view line) { trace.emplace_back(line); });
  SimpleEvent e;
  e.SetName("LevelStarted");
  Listener a("A");
  e.Subscribe({&a, &Listener::On});
  e.Invoke();
  // The sink refers to the local `trace`, so it has to be removed before the test returns. The
  // Invoke after it leaves the size at 1.
  engine::Trace::SetSink(nullptr);
  e.Invoke();
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_EQ(trace[0], "[frame 0] event LevelStarted (1 callbacks)");
}

}  // namespace
}  // namespace MIRN::Systems::Core::Events

namespace MIRN::Systems::Core::Events {
namespace {

TEST(EventsDestroy, SubscriberDestroyingItselfInsideItsCallbackIsDefined) {
  engine::Scene scene;
  SimpleEvent e;
  std::vector<std::string> ran;
  struct SelfDestroying : engine::Component {
    std::vector<std::string>* ran;
    void On() {
      ran->push_back("self");
      scene().DestroyImmediate(&entity());  // memory stays valid until the pass
      ran->push_back("still running");
    }
  };
  auto* s = scene.CreateEntity("s")->AddComponent<SelfDestroying>();
  s->ran = &ran;
  Listener after("after");
  e.Subscribe({s, &SelfDestroying::On});
  e.Subscribe({s, &SelfDestroying::On});  // the second entry is skipped: its owner is gone
  e.Subscribe({&after, &Listener::On});
  // This test does not use the fixture, so nothing else empties the shared record that `after`
  // writes to.
  calls.clear();
  e.Invoke();
  EXPECT_EQ(ran, (std::vector<std::string>{"self", "still running"}));
  EXPECT_EQ(calls, (std::vector<std::string>{"after"}));
  scene.RunDestructionPass();
}

}  // namespace
}  // namespace MIRN::Systems::Core::Events

/*
 * Checks how LifecycleEvents turns what happens to the application into event assets and console
 * lines, and how Dispatcher runs callbacks posted to it. The fixture creates six event assets and
 * subscribes a recorder to them before a component exists, because instantiating the component
 * already raises the awake event. MakeLifecycle then wires and instantiates an entity, and the
 * tests compare `raised` and the console lines. The Dispatcher tests work without the fixture:
 * they build an engine, post callbacks from the test or from a thread, and run one update.
 */
#include "framework/core/lifecycle_events.h"

#include "framework/core/dispatcher.h"
#include "tests/fixtures/core_fixture.h"

#include <thread>

namespace MIRN::Systems::Core::Events {
namespace {

using Texts = std::vector<std::string>;

class LifecycleTest : public testing_support::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    for (auto name : {"Pause", "PauseEv", "ResumeEv", "Quit", "Awake", "Start"}) {
      // "Pause" is the one event that carries a value, so it becomes a BoolEvent and the other
      // five SimpleEvents. The cast gives both branches of the conditional a common pointer type.
      engine::AssetObject* e =
          std::string(name) == "Pause"
              ? static_cast<engine::AssetObject*>(assets.Create<BoolEvent>(name))
              : assets.Create<SimpleEvent>(name);
      (void)e;
    }
    // `name` is a pointer to a string literal, so the copy in the lambda stays valid after the
    // loop and after SetUp.
    for (auto name : {"PauseEv", "ResumeEv", "Quit", "Awake", "Start"})
      assets.Find<SimpleEvent>(name)->Subscribe(
          {nullptr, name, [this, name] { raised.push_back(name); }});
    assets.Find<BoolEvent>("Pause")->Subscribe(
        {nullptr, this, [this](bool v) { raised.push_back(v ? "Pause(true)" : "Pause(false)"); }});
  }
  // An entity with a LifecycleEvents wired to the six events and, when asked,
  // a Dispatcher after it on the same entity.
  engine::Entity* MakeLifecycle(const std::string& name, bool withDispatcher = false) {
    // The component is wired on a template and then instantiated, because it raises its awake
    // event during Instantiate and needs its event references by that time. The template scene
    // ends with this method; the returned entity lives in the engine's scene.
    engine::Scene templates(false);
    engine::Entity* t = templates.CreateEntity(name);
    auto* l = t->AddComponent<LifecycleEvents>();
    if (withDispatcher) t->AddComponent<Utility::Dispatcher>();
    struct Names : engine::ReadContext {
      engine::AssetDatabase* db;
      // Takes the JSON value as an asset name, so "Quit" yields the event SetUp created under that
      // name.
      engine::Object* ResolveReference(const engine::Json& v, const engine::TypeInfo&) override {
        return db->Find(v.get<std::string>());
      }
    } names;
    names.db = &assets;
    engine::TypeRegistry::Global().Find<LifecycleEvents>()->ReadFields(l,
                                                                       {{"_pauseEvent", "Pause"},
                                                                        {"_pauseEv", "PauseEv"},
                                                                        {"_resumeEv", "ResumeEv"},
                                                                        {"_quitEvent", "Quit"},
                                                                        {"_awakeEvent", "Awake"},
                                                                        {"_startEvent", "Start"}},
                                                                       names);
    return engine.scene().Instantiate(*t);
  }
  Texts raised;
};

TEST_F(LifecycleTest, AwakeThenStartThenPauseResumeAndQuit) {
  MakeLifecycle("App");
  EXPECT_EQ(engine.deviceSettings().targetFrameRate, 60);
  Frames(1);
  // A pause change raises two events, the plain one for its direction first and then the bool one:
  // true gives PauseEv and Pause(true), false gives ResumeEv and Pause(false).
  engine.scene().BroadcastApplicationPause(true);
  engine.scene().BroadcastApplicationPause(false);
  engine.scene().BroadcastApplicationQuit();
  EXPECT_EQ(raised, (Texts{"Awake", "Start", "PauseEv", "Pause(true)", "ResumeEv", "Pause(false)",
                           "Quit"}));
  // Seven events were raised but five lines are written: PauseEv and ResumeEv leave no line of
  // their own.
  EXPECT_EQ(Lines(), (Texts{": Awake event invoked", ": Start event invoked",
                            ": Pause event invoked with value: True",
                            ": Pause event invoked with value: False", ": Quit event invoked"}));
}

TEST_F(LifecycleTest, DuplicateWarnsRaisesNothingAndIsDestroyedAtTheEndOfTheFrame) {
  // The instance is reached through a static method, so one left over from an earlier test would
  // make "First" the duplicate.
  EXPECT_EQ(LifecycleEvents::Instance(), nullptr);
  engine::Entity* first = MakeLifecycle("First");
  engine::Entity* second = MakeLifecycle("Second");
  // The Ref turns false once the entity is gone, which the raw pointer cannot show; `second` must
  // not be used after the frame.
  engine::Ref<engine::Entity> secondRef(second);
  EXPECT_EQ(Lines(), (Texts{": Awake event invoked",
                            ": Destroying this instance because I found another."}));
  EXPECT_EQ(console.sink().lines()[1].severity, engine::Severity::Warning);
  EXPECT_TRUE(secondRef);
  // Still there during its first frame, yet it raises no start event: the
  // start-up it would trigger runs once.
  Frames(1);
  EXPECT_FALSE(secondRef);
  EXPECT_EQ(raised, (Texts{"Awake", "Start"}));
  EXPECT_EQ(LifecycleEvents::Instance(), first->GetComponent<LifecycleEvents>());
}

TEST_F(LifecycleTest, WorkPostedOnAwakeReachesADispatcherLaterOnTheSameEntity) {
  // What a system's Initialize does when the start-up runs on the awake event:
  // the dispatcher is in the scene but not yet told it was created.
  assets.Find<SimpleEvent>("Awake")->Subscribe(
      {nullptr, &raised, [] {
         if (auto* d = Utility::Dispatcher::Instance())
           d->RunOnMain([] { Utility::Log::Message("posted on awake"); });
       }});
  MakeLifecycle("App", /*withDispatcher=*/true);
  Frames(1);
  // The posted line comes last because the callback waits in the queue during awake and runs in
  // the dispatcher's update, after the start event of the same frame.
  EXPECT_EQ(Lines(),
            (Texts{": Awake event invoked", ": Start event invoked", ": posted on awake"}));
}

TEST(Dispatcher, RunsPostsInOrderNextUpdateIncludingPostsFromCallbacksAndThreads) {
  MIRN::Systems::Core::RegisterCoreTypes(engine::TypeRegistry::Global());
  engine::Engine engine;
  engine::Entity* e = engine.scene().CreateEntity("Dispatcher");
  auto* d = e->AddComponent<Utility::Dispatcher>();
  std::vector<std::string> ran;
  d->RunOnMain([&] { ran.push_back("1"); });
  d->RunOnMain([&] {
    ran.push_back("2");
    d->RunOnMain([&] { ran.push_back("nested"); });
  });
  d->RunOnMain({});  // empty: skipped
  std::thread worker([&] { Utility::Dispatcher::Post([&] { ran.push_back("worker"); }); });
  // Joining before the tick fixes the place of the worker's post in the queue. The thread itself
  // touches `ran` nowhere; its callback does so later, on the ticking thread.
  worker.join();
  EXPECT_TRUE(ran.empty());
  engine.Tick();
  // One tick runs all four. "worker" was queued before the tick, while "nested" joins the queue
  // when the second callback runs, so it goes last but still within the same update.
  EXPECT_EQ(ran, (std::vector<std::string>{"1", "2", "worker", "nested"}));
}

TEST(Dispatcher, PostsFromAThreadBeforeTheFirstUpdateAreQueued) {
  MIRN::Systems::Core::RegisterCoreTypes(engine::TypeRegistry::Global());
  engine::Engine engine;
  engine.scene().CreateEntity("D")->AddComponent<Utility::Dispatcher>();
  int ran = 0;
  bool posted = false;
  std::thread worker([&] { posted = Utility::Dispatcher::Post([&] { ++ran; }); });
  worker.join();
  // The worker writes `posted` and the test reads it after the join, so the two accesses cannot
  // overlap.
  EXPECT_TRUE(posted);
  engine.Tick();
  EXPECT_EQ(ran, 1);
}

TEST(Dispatcher, AThrowingCallbackIsLoggedAndTheRestStillRun) {
  MIRN::Systems::Core::RegisterCoreTypes(engine::TypeRegistry::Global());
  engine::Engine engine;
  auto* d = engine.scene().CreateEntity("D")->AddComponent<Utility::Dispatcher>();
  std::vector<std::string> ran;
  d->RunOnMain([] { throw std::runtime_error("boom"); });
  d->RunOnMain([&] { ran.push_back("after"); });
  engine::ScopedConsoleCapture capture;
  // OnUpdate is called directly instead of through Tick, so the check is about the dispatcher's
  // own handling of the throw. The capture is opened first so that the logged exception lands in
  // it.
  EXPECT_NO_THROW(d->OnUpdate());
  EXPECT_EQ(ran, (std::vector<std::string>{"after"}));
  // The line names the entity that holds the dispatcher, "D", and the exception's own text.
  EXPECT_EQ(capture.texts(), (std::vector<std::string>{"exception in a routine of D: boom"}));
}

}  // namespace
}  // namespace MIRN::Systems::Core::Events

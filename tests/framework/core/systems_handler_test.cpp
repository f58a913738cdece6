/*
 * Drives a SystemsHandler through its passes over a SystemsHandlingSequence and checks which
 * systems start in which pass, what is logged and how often the final event is raised. The fixture
 * creates the assets and wires them by name; a test adds systems and entries and then calls Start,
 * whose trigger runs the first pass at once. Later passes need frames, because the handler waits a
 * tenth of a second between them. The last test runs no pass and looks at the sequence's content
 * check alone.
 */
#include "framework/core/systems_handler.h"

#include "framework/core/dispatcher.h"
#include "framework/core/lifecycle_events.h"
#include "tests/fixtures/core_fixture.h"

namespace MIRN::Systems::Core::Handler {
namespace {

using Events::SimpleEvent;
using Texts = std::vector<std::string>;

// A system that completes its set-up inside Initialize, or never.
struct TestSystem : MirnSystem {
  // False leaves the system uninitialized for good, since completion is reported by firing
  // onSystemInitialized and nothing else in this struct does that.
  bool completes = true;
  int initializeCalls = 0;
  void Initialize() override {
    MirnSystem::Initialize();
    ++initializeCalls;
    // Firing while still inside Initialize completes the system synchronously, which lets a
    // dependent listed after it start in the same pass.
    if (completes) Utility::CallbackExtensions::Fire(onSystemInitialized);
  }
};

class SystemsHandlerTest : public testing_support::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    engine::TypeRegistry::Global().Register<TestSystem, MirnSystem>("TestSystem");
    trigger = assets.Create<SimpleEvent>("Trigger");
    allHandled = assets.Create<SimpleEvent>("AllHandled");
    sequence = assets.Create<SystemsHandlingSequence>("Sequence");
    handler = assets.Create<SystemsHandler>("Handler");
    // Wire the handler as content would.
    const auto* type = engine::TypeRegistry::Global().Find<SystemsHandler>();
    engine::ReadContext ctx;
    struct Names : engine::ReadContext {
      engine::AssetDatabase* db;
      engine::Object* ResolveReference(const engine::Json& v, const engine::TypeInfo&) override {
        // The strings in the JSON below are asset names, so the assets must have been created
        // before ReadFields runs.
        return db->Find(v.get<std::string>());
      }
    } names;
    names.db = &assets;
    type->ReadFields(handler,
                     {{"_sequence", "Sequence"},
                      {"_onAllSystemsHandled", "AllHandled"},
                      {"_whenToHandle", "Trigger"}},
                     names);
    allHandled->Subscribe({nullptr, this, [this] { ++allHandledCount; }});
  }
  TestSystem* System(const std::string& name, bool completes = true) {
    auto* s = assets.Create<TestSystem>(name);
    s->completes = completes;
    return s;
  }
  // The order of the calls is the order of the sequence, and that decides whether a dependent
  // finds its dependency ready in the same pass or has to wait for the next one.
  void Entry(MirnSystem* system, std::vector<MirnSystem*> deps = {}) {
    SystemsHandlingSequence::SystemData d;
    d.system = system;
    for (auto* dep : deps) d.dependentSystems.emplace_back(dep);
    sequence->systemsToHandle.push_back(d);
  }
  void Start() {
    assets.EnableAll();
    // Clearing after the assets are enabled and before the trigger leaves Lines() with what the
    // trigger and later frames write.
    console.sink().Clear();
    trigger->Invoke();
  }

  SimpleEvent* trigger;
  SimpleEvent* allHandled;
  SystemsHandlingSequence* sequence;
  SystemsHandler* handler;
  int allHandledCount = 0;
};

TEST_F(SystemsHandlerTest, EmptySequenceIsHandledInsideTheTrigger) {
  Start();
  EXPECT_EQ(Lines(), (Texts{": <color=#FFFF00>ALL systems handled!</color>"}));
  // No frame has run, so a count of 1 shows that the event is raised synchronously within the
  // trigger.
  EXPECT_EQ(allHandledCount, 1);
}

TEST_F(SystemsHandlerTest, DependencyListedFirstStartsBothInOnePass) {
  auto* storage = System("Storage");
  auto* spawner = System("Spawner");
  Entry(storage);
  Entry(spawner, {storage});
  Start();
  EXPECT_EQ(Lines(), (Texts{": <color=#00FF00>MIRN.Systems.Core.Handler.SystemsHandler: 2 "
                            "systems.</color>\n<color=#FF0000>Left to handle: (0)=[]</color>",
                            ": <color=#FFFF00>ALL systems handled!</color>"}));
  EXPECT_EQ(allHandledCount, 1);
}

TEST_F(SystemsHandlerTest, DependencyListedLaterWaitsForTheNextPassATenthLater) {
  auto* a = System("A");
  auto* b = System("B");
  Entry(a, {b});
  Entry(b);
  Start();
  // In the first pass A comes first and finds B uninitialized, so it waits; B has no dependencies
  // and starts. That makes 1 system handled and A left over. The rerun lines are written after the
  // pass, when B is ready, hence "DependencyB - True" beside the earlier "not initialized" line.
  EXPECT_EQ(Lines(), (Texts{": System not initialized: B",
                            ": <color=#00FF00>MIRN.Systems.Core.Handler.SystemsHandler: 1 "
                            "systems.</color>\n<color=#FF0000>Left to handle: (1)=[A]</color>",
                            ": Rerun loop because systems uninitialized",
                            ": A - is NOT Initialized", ":  DependencyB - True"}));
  console.sink().Clear();
  Frames(5);  // 5/60 s: not yet
  EXPECT_TRUE(Lines().empty());
  Frames(1);  // 6/60 s >= 0.1 s
  EXPECT_EQ(Lines(), (Texts{": <color=#00FF00>MIRN.Systems.Core.Handler.SystemsHandler: 2 "
                            "systems.</color>\n<color=#FF0000>Left to handle: (0)=[]</color>",
                            ": <color=#FFFF00>ALL systems handled!</color>"}));
  EXPECT_EQ(allHandledCount, 1);
  EXPECT_EQ(a->initializeCalls, 1);
}

TEST_F(SystemsHandlerTest, SystemThatNeverCompletesIsStartedOnceAndListedEveryPass) {
  auto* stuck = System("Stuck", false);
  Entry(stuck);
  Start();
  Frames(30);
  EXPECT_EQ(stuck->initializeCalls, 1);
  EXPECT_EQ(allHandledCount, 0);
  int rerunBlocks = 0;
  // The comparison yields 0 or 1, so the sum counts the passes that ended with Stuck unfinished.
  for (auto& l : Lines()) rerunBlocks += l == ": Stuck - is NOT Initialized";
  // The trigger's own pass gives one block. After it a pass comes every 0.1 s, which is 6 frames
  // of 1/60 s, so 30 frames add 5 and the total is 6.
  EXPECT_EQ(rerunBlocks, 1 + 30 / 6);
}

TEST_F(SystemsHandlerTest, HandleResetsSystemsSoTheyStartAgain) {
  auto* s = System("S");
  Entry(s);
  Start();
  EXPECT_TRUE(s->IsInitialized());
  // The system is already initialized here. The second trigger still calls Initialize again, and
  // the final event is raised a second time.
  trigger->Invoke();
  EXPECT_EQ(s->initializeCalls, 2);
  EXPECT_EQ(allHandledCount, 2);
}

TEST_F(SystemsHandlerTest, BeginAndEndLinesArriveThroughTheDispatcherNextFrame) {
  engine::Entity* e = engine.scene().CreateEntity("Dispatcher");
  e->AddComponent<Utility::Dispatcher>();
  auto* s = System("Storage");
  Entry(s);
  Start();
  // With a dispatcher in the scene, the BEGIN and END lines are posted to it. They therefore
  // appear a frame later than the line saying that all systems are handled.
  Texts before = Lines();
  EXPECT_EQ(before.back(), ": <color=#FFFF00>ALL systems handled!</color>");
  console.sink().Clear();
  Frames(1);
  EXPECT_EQ(Lines(), (Texts{": <color=#0000FF> Storage </color> Initialization BEGIN!",
                            ": <color=#00FF00> Storage</color> Initialization END!"}));
}

TEST_F(SystemsHandlerTest, ContentCheckWarnsOfCyclesAndMissingDependencies) {
  auto* a = System("A");
  auto* b = System("B");
  auto* outside = System("Outside");
  Entry(a, {b});
  // Outside is created as an asset but gets no entry, which is the missing dependency; A and B
  // name each other, which is the cycle.
  Entry(b, {a, outside});
  engine::ContentReport report;
  sequence->Validate(report);
  std::vector<std::string> messages;
  for (auto& e : report.entries()) messages.push_back(e.message);
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "B depends on Outside, which is not in the sequence: it is never "
                          "started here",
                          "dependency cycle: A -> B -> A (these systems never start)"}));
  // Both findings stay below error severity, so a sequence with such entries is reported without
  // counting as failed content.
  EXPECT_FALSE(report.hasErrors());
}

}  // namespace
}  // namespace MIRN::Systems::Core::Handler

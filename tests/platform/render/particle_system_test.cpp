// Particle effects stepped by hand through ParticleSimulation::Update, the
// engine's per-frame call: emission, death, the stopped report and its
// delivery, and repeatable randomness.
#include "platform/render/particle_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/console.h"
#include "platform/render/particle_simulation.h"
#include "platform/render/render_types.h"
#include "platform/scene/scene.h"

namespace engine {
namespace {

// Sixty of these steps make one second, so the frame counts below read as sixtieths: Frames(30) is
// half a second.
constexpr float k60 = 1.0f / 60;

// Writes "<label>@<frame>" for each stopped report it gets; may throw instead.
class StopRecorder : public Component, public ParticleStoppedHandler {
 public:
  // Both pointers are borrowed from the fixture and have no usable default. Recorder() sets them;
  // a recorder added by hand must do the same before a report can reach it, unless it throws.
  std::vector<std::string>* log = nullptr;
  const int* frame = nullptr;
  std::string label = "handler";
  bool throws = false;
  void OnParticleSystemStopped(ParticleSystem& system) override {
    // Throwing comes before the log is touched, so a throwing recorder leaves no entry and can
    // only be seen through the console. The " (playing)" suffix below appears if the system still
    // counts as playing during delivery. The expected strings lack it, so comparing them also
    // checks that the state changed before the report.
    if (throws) throw std::runtime_error("boom");
    log->push_back(label + "@" + std::to_string(*frame) + (system.isPlaying() ? " (playing)" : ""));
  }
};

// Drives the simulation by hand: Effect() builds a system, Recorder() and ListenToCallback()
// attach the two kinds of listener, and Frames() advances time. Listeners write into one shared
// log, so its order is the order of delivery. The simulation holds on to the scene and must stay
// declared after it.
class ParticleTest : public ::testing::Test {
 protected:
  // Runs before each test against the one global registry, so registering has to tolerate being
  // repeated.
  void SetUp() override { RegisterRenderTypes(TypeRegistry::Global()); }

  // A system configured before its entity is activated (which plays it when
  // playOnAwake is on). Defaults here: no emission, long lives, one cycle.
  ParticleSystem* Effect(const std::function<void(ParticleSystem&)>& configure,
                         const std::string& name = "Effect") {
    Entity* e = scene.CreateEntity(name);
    // Deactivated before the component is added, so that play on awake cannot start the system
    // with values that are not configured yet. The caller's function runs after the defaults and
    // can override them.
    e->SetActive(false);
    auto* ps = e->AddComponent<ParticleSystem>();
    ps->emissionRate = 0;
    ps->startLifetime = {100, 100};
    ps->looping = false;
    ps->duration = 1;
    configure(*ps);
    e->SetActive(true);
    return ps;
  }
  StopRecorder* Recorder(ParticleSystem* ps, const std::string& label) {
    auto* r = ps->entity().AddComponent<StopRecorder>();
    r->log = &log;
    r->frame = &frame;
    r->label = label;
    return r;
  }
  void ListenToCallback(ParticleSystem* ps) {
    // The frame and the playing state are read when the report arrives, not when the listener is
    // added, because the lambda captures pointers.
    ps->onStopped.Add({nullptr, &log, [this, ps] {
                         log.push_back("callback@" + std::to_string(frame) +
                                       (ps->isPlaying() ? " (playing)" : ""));
                       }});
  }
  void Frames(int n, float dt = k60) {
    for (int i = 0; i < n; ++i) {
      // Counted before the update, so a report delivered during the first step reads "@1". The
      // count runs on over several calls: Frames(59) and then Frames(1) gives 60.
      ++frame;
      simulation.Update(dt);
    }
  }

  ScopedConsoleCapture console;
  Scene scene;
  ParticleSimulation simulation{scene, 1234};
  std::vector<std::string> log;
  int frame = 0;
};

TEST_F(ParticleTest, BurstsEmitTheirCountInTheFrameThatReachesTheirTime) {
  // Steps and times are floats: three steps of 0.1f add up to less than
  // 0.3f, yet the burst at 0.3 s belongs to frame 3, not frame 4.
  struct Case {
    float dt, burstTime;
    int frame;  // the first frame whose end time reaches the burst
  } cases[] = {{1.0f / 60, 0.5f, 30}, {1.0f / 30, 0.5f, 15}, {0.1f, 0.3f, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    frame = 0;
    // The default life of 100 s outlasts the run, so the count can only grow and shows directly
    // which bursts have fired: 5, then 5 + 3 = 8.
    ParticleSystem* ps = Effect([&](ParticleSystem& p) { p.bursts = {{0, 5}, {c.burstTime, 3}}; });
    Frames(1, c.dt);
    EXPECT_EQ(ps->particleCount(), 5) << "a burst at 0 comes with the first step";
    // Stops one step short of the burst. In the first case 1 + 28 steps end at frame 29, and the
    // single step after that is frame 30.
    Frames(c.frame - 2, c.dt);
    EXPECT_EQ(ps->particleCount(), 5);
    Frames(1, c.dt);
    EXPECT_EQ(ps->particleCount(), 8) << "at frame " << frame;
    // In the first case this reaches frame 90, or 1.5 s. That is past the 1 s duration, so a
    // system that wrongly began a second cycle would show more than 8.
    Frames(2 * c.frame, c.dt);
    EXPECT_EQ(ps->particleCount(), 8) << "once per cycle";
    // Removes this case's system, so that the simulation steps only the next one.
    scene.DestroyImmediate(&ps->entity());
  }
}

TEST_F(ParticleTest, EmissionFollowsTheRateLoopsRepeatBurstsAndMaxParticlesCaps) {
  ParticleSystem* rate = Effect([](ParticleSystem& p) {
    p.emissionRate = 10;
    p.duration = 2;
  });
  // One cycle lasts the default 1 s and emits 2 + 1 = 3 particles.
  ParticleSystem* loops = Effect([](ParticleSystem& p) {
    p.looping = true;
    p.bursts = {{0, 2}, {0.25f, 1}};
  });
  // The burst leaves room for 5 more, which a rate of 100 per second fills within a few frames. No
  // particle dies during the test, so the count then stays at the cap.
  ParticleSystem* capped = Effect([](ParticleSystem& p) {
    p.maxParticles = 20;
    p.emissionRate = 100;
    p.bursts = {{0, 15}};
  });
  Frames(60);  // 1 s
  EXPECT_EQ(rate->particleCount(), 10);
  // The step that ends exactly at 1 s does not yet fire the next cycle's burst at 0; otherwise
  // this would be 5. The same holds at 3 s, where 9 is expected and not 11.
  EXPECT_EQ(loops->particleCount(), 3);
  EXPECT_EQ(capped->particleCount(), 20);
  Frames(120);  // 3 s
  EXPECT_EQ(rate->particleCount(), 20) << "emits for its duration only";
  // Emitting and playing are separate states: emission ended with the 2 s duration, while the 100
  // s lives keep the system playing.
  EXPECT_FALSE(rate->isEmitting());
  EXPECT_TRUE(rate->isPlaying()) << "its particles still live";
  EXPECT_EQ(loops->particleCount(), 9) << "the bursts of each of three cycles";
  EXPECT_EQ(capped->particleCount(), 20);
}

TEST_F(ParticleTest, ParticlesDieWhenTheyReachTheirLifetime) {
  ParticleSystem* ps = Effect([](ParticleSystem& p) {
    p.looping = true;
    p.startLifetime = {0.5f, 0.5f};
    p.bursts = {{0, 4}};
  });
  Frames(1);  // emitted, age 0
  Frames(29);
  EXPECT_EQ(ps->particleCount(), 4);
  EXPECT_NEAR(ps->particleAge(0), 29 * k60, 1e-5f);
  // The 30th step after birth brings the age to the full lifetime, and reaching it is enough to
  // die.
  Frames(1);  // age 0.5
  EXPECT_EQ(ps->particleCount(), 0);

  ParticleSystem* spread = Effect([](ParticleSystem& p) {
    p.looping = true;
    p.startLifetime = {0.2f, 0.8f};
    p.bursts = {{0, 50}};
  });
  // One step to emit and 30 to age gives 0.5 s, the middle of the 0.2 to 0.8 range, so some of the
  // 50 should be dead and some alive.
  Frames(1 + 30);
  EXPECT_GT(spread->particleCount(), 0);
  EXPECT_LT(spread->particleCount(), 50) << "some lives are shorter than 0.5 s";
  // Now the age is 48 steps, 0.8 s, the longest possible life. The system is at frame 49 of its
  // 60-frame cycle, so no new burst hides the result.
  Frames(18);
  EXPECT_EQ(spread->particleCount(), 0);
}

TEST_F(ParticleTest, ParticlesMoveFallAndChangeColourOverTheirLife) {
  ParticleSystem* ps = Effect([](ParticleSystem& p) {
    p.coneAngle = 0;  // straight along the entity's forward
    p.startSpeed = {4, 4};
    p.gravityModifier = 0.5f;
    p.startLifetime = {2, 2};
    p.startColor = {{1, 1, 1, 1}, {1, 1, 1, 1}};
    p.colorOverLifetime = {{1, 0, 0, 1}, {0, 0, 1, 0}};
    p.bursts = {{0, 1}};
  });
  ps->transform().SetPosition({1, 2, 3});
  ps->transform().SetRotation(Quat::AngleAxis(90, Vec3::Up()));  // forward is +x
  // Effect() has already started the system. This starts it afresh with the transform in place,
  // before any step has run.
  ps->Clear();
  ps->Stop();
  ps->Play();
  Frames(1);
  ASSERT_EQ(ps->particleCount(), 1);
  // Exact equality holds because a particle is not moved in the step that emits it.
  EXPECT_EQ(ps->particlePosition(0), (Vec3{1, 2, 3}));
  Frames(60);  // 1 s: half its life
  const Vec3 v = ps->particleVelocity(0), p = ps->particlePosition(0);
  EXPECT_NEAR(v.x, 4, 1e-4f);
  EXPECT_NEAR(v.y, -9.81f * 0.5f, 1e-3f);
  EXPECT_NEAR(p.x, 5, 1e-3f);
  // The exact fall is 0.5 * 4.905 = 2.4525, giving y = -0.4525. The wide tolerance leaves room for
  // stepwise integration, which can be off by about 4.905 / 120 = 0.041 after 60 steps.
  EXPECT_NEAR(p.y, 2 - 0.5f * 9.81f * 0.5f, 0.05f);
  EXPECT_NEAR(p.z, 3, 1e-4f);
  // The start colour is white, so what remains is the midpoint of the gradient: red and blue at
  // half, alpha at half.
  const ColorRGBA c = ps->particleColor(0);
  EXPECT_NEAR(c.r, 0.5f, 1e-3f);
  EXPECT_NEAR(c.g, 0, 1e-3f);
  EXPECT_NEAR(c.b, 0.5f, 1e-3f);
  EXPECT_NEAR(c.a, 0.5f, 1e-3f);
}

TEST_F(ParticleTest, ANonLoopingSystemReportsItsStopOnceThroughTheCallbackAndTheHandlers) {
  ParticleSystem* ps = Effect([](ParticleSystem& p) {
    p.duration = 1;
    p.startLifetime = {0.5f, 0.5f};
    p.bursts = {{0, 3}};
  });
  ListenToCallback(ps);
  Recorder(ps, "handler");
  // If disabled handlers were told as well, "disabled@60" would show up in the log.
  Recorder(ps, "disabled")->SetEnabled(false);
  Frames(59);
  EXPECT_EQ(ps->particleCount(), 0) << "the particles died at 0.5 s";
  EXPECT_TRUE(ps->isPlaying()) << "but the duration is not over";
  Frames(1);
  EXPECT_FALSE(ps->isPlaying());
  // Three more seconds would reveal a repeated report. The expected log also fixes the order: the
  // callback comes before the handler components.
  Frames(180);
  EXPECT_EQ(log, (std::vector<std::string>{"callback@60", "handler@60"}))
      << "once, after the duration, to enabled handlers only";
}

TEST_F(ParticleTest, ALoopingSystemNeverStops) {
  ParticleSystem* busy = Effect([](ParticleSystem& p) {
    p.looping = true;
    p.emissionRate = 20;
    p.startLifetime = {0.3f, 0.3f};
  });
  ParticleSystem* empty = Effect([](ParticleSystem& p) { p.looping = true; });
  ListenToCallback(busy);
  ListenToCallback(empty);
  Frames(600);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(busy->isPlaying());
  EXPECT_TRUE(empty->isPlaying()) << "emitting nothing is still emitting";
  // A rate of 20 per second with lives of 0.3 s keeps about 20 * 0.3 = 6 alive; one more or less
  // depends on where the frame falls between a birth and a death.
  EXPECT_NEAR(busy->particleCount(), 6, 1);
}

TEST_F(ParticleTest, AfterStopTheStopIsReportedOnceTheLastParticleDied) {
  ParticleSystem* ps = Effect([](ParticleSystem& p) {
    p.looping = true;
    p.startLifetime = {1, 1};
    p.bursts = {{0, 5}};
  });
  ListenToCallback(ps);
  Frames(12);
  ps->Stop();
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying());
  Frames(48);  // the particles, born at frame 1, are 59 frames old
  EXPECT_EQ(ps->particleCount(), 5);
  EXPECT_TRUE(log.empty());
  // Frame 61 brings the particles to 60 frames, their full 1 s life, and the report comes in that
  // same update.
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"callback@61"}));
  Frames(60);
  EXPECT_EQ(log.size(), 1u) << "once";

  // Each play-through reports once; Stop with nothing alive reports at the
  // next update, and so does Clear after Stop.
  ps->Play();
  Frames(2);
  ps->Stop();
  ps->Clear();
  // The count stood at 121, two steps made it 123, and this one is 124, the frame in the expected
  // entry.
  Frames(1);
  ps->Stop();  // not playing: nothing more to report
  Frames(5);
  EXPECT_EQ(log, (std::vector<std::string>{"callback@61", "callback@124"}));

  // Play before the report replaces the play-through: one report in the end.
  ps->Play();
  Frames(2);
  ps->Stop();
  Frames(10);
  ps->Play();
  Frames(2);
  ps->Stop();
  // A burst from the second Play arrives at frame 142 and lives until 202; these steps reach 203,
  // enough for the last particle to die.
  Frames(60);
  EXPECT_EQ(log.size(), 3u);
}

TEST_F(ParticleTest, AnExceptionInAStoppedHandlerIsLoggedAndTheOthersStillGetIt) {
  ParticleSystem* first = Effect([](ParticleSystem& p) { p.bursts = {{0, 1}}; }, "First");
  ParticleSystem* second = Effect([](ParticleSystem& p) { p.bursts = {{0, 1}}; }, "Second");
  // Both ways of listening fail on the first system: the callback throws here and a handler
  // component throws below. Delivery has to survive each one and still reach the later handler and
  // the second system.
  first->onStopped.Add({nullptr, &log, [] { throw std::runtime_error("bang"); }});
  Recorder(first, "thrower")->throws = true;
  Recorder(first, "after the thrower");
  Recorder(second, "second");
  // Set after activation but before the first step, so the burst still gets the short life. The
  // particles are gone long before the 1 s duration ends, which puts the reports at frame 60.
  for (auto* ps : {first, second}) ps->startLifetime = {0.1f, 0.1f};
  Frames(60);
  EXPECT_EQ(log, (std::vector<std::string>{"after the thrower@60", "second@60"}));
  std::vector<std::string> errors;
  for (auto& line : console.sink().lines())
    if (line.severity == Severity::Error) errors.push_back(line.text);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("exception in ParticleSystem.onStopped of First (ParticleSystem): bang"),
            std::string::npos)
      << errors[0];
  // Checked in two parts, so the component's name between the parentheses is left open.
  EXPECT_NE(errors[1].find("exception in OnParticleSystemStopped of First ("), std::string::npos)
      << errors[1];
  EXPECT_NE(errors[1].find("): boom"), std::string::npos) << errors[1];
}

TEST_F(ParticleTest, ReportsComeAfterEverySystemSteppedAndSkipSystemsDestroyedMeanwhile) {
  ParticleSystem* first = Effect([](ParticleSystem&) {}, "First");
  ParticleSystem* second = Effect([](ParticleSystem&) {}, "Second");
  ListenToCallback(second);
  first->onStopped.Add({nullptr, &log, [this, second] {
                          // Evaluated while the first system's report is being delivered. If
                          // reports went out in the middle of stepping, the second system would
                          // still be playing here.
                          log.push_back(second->isPlaying() ? "second not stepped yet"
                                                            : "second stepped");
                          // Destroys a system whose own report is already due. Delivery must
                          // notice this instead of using the dead pointer.
                          scene.DestroyImmediate(&second->entity());
                        }});
  Frames(60);
  EXPECT_EQ(log, (std::vector<std::string>{"second stepped"}))
      << "the second had stopped too, but a destroyed system is not told";
  EXPECT_EQ(simulation.systems(), (std::vector<ParticleSystem*>{first}));
}

// The positions, sizes and colours of a run, for comparing runs.
std::vector<float> Snapshot(const ParticleSystem& ps) {
  std::vector<float> out;
  for (int i = 0; i < ps.particleCount(); ++i) {
    const Vec3 p = ps.particlePosition(i);
    const ColorRGBA c = ps.particleColor(i);
    // Eight floats per particle; the size check in the randomness test counts on this number.
    out.insert(out.end(), {p.x, p.y, p.z, ps.particleSize(i), c.r, c.g, c.b, c.a});
  }
  return out;
}

// Builds its own scene and simulation, so two calls share nothing but the seeds. The system's seed
// is set before activation, and the ranges are wide so that different random draws show up in the
// snapshot.
std::vector<float> RunWithSeeds(uint64_t simulationSeed, uint32_t systemSeed) {
  Scene scene;
  ParticleSimulation simulation(scene, simulationSeed);
  Entity* e = scene.CreateEntity("Sparks");
  e->SetActive(false);
  auto* ps = e->AddComponent<ParticleSystem>();
  ps->randomSeed = systemSeed;
  ps->emissionRate = 40;
  ps->startSpeed = {1, 6};
  ps->startSize = {0.1f, 0.5f};
  ps->startLifetime = {0.5f, 1.5f};
  ps->startColor = {{1, 0, 0, 1}, {0, 1, 1, 0.5f}};
  ps->coneAngle = 60;
  e->SetActive(true);
  for (int i = 0; i < 90; ++i) simulation.Update(k60);
  return Snapshot(*ps);
}

TEST(ParticleRandomness, TheSameSeedsRepeatARunExactly) {
  RegisterRenderTypes(TypeRegistry::Global());
  const std::vector<float> run = RunWithSeeds(7, 0);
  // Guards against comparing empty or tiny runs. At 40 per second for 1.5 s about 60 particles are
  // born, and more than 30 must still be alive.
  ASSERT_GT(run.size(), 8 * 30u);
  EXPECT_EQ(RunWithSeeds(7, 0), run) << "the same simulation seed";
  EXPECT_NE(RunWithSeeds(8, 0), run) << "another simulation seed";
  // The simulation seeds differ here, so equal runs show that a non-zero system seed decides
  // alone. With 0, as above, the simulation's seed matters.
  EXPECT_EQ(RunWithSeeds(1, 99), RunWithSeeds(2, 99)) << "a system's own seed wins";
  EXPECT_NE(RunWithSeeds(1, 99), RunWithSeeds(1, 98));
}

TEST_F(ParticleTest, PlayOnAwakePlaysWhenEnabledAndADisabledSystemWaits) {
  ParticleSystem* awake = Effect([](ParticleSystem& p) {
    p.looping = true;
    p.emissionRate = 60;
  });
  ParticleSystem* asleep = Effect([](ParticleSystem& p) { p.playOnAwake = false; });
  EXPECT_TRUE(awake->isPlaying());
  EXPECT_FALSE(asleep->isPlaying());
  Frames(30);
  EXPECT_EQ(asleep->particleCount(), 0);
  EXPECT_EQ(awake->particleCount(), 30);

  awake->entity().SetActive(false);
  // Half a second passes for the simulation, but the disabled system keeps its particles and its
  // clock, which the next two checks read.
  Frames(30);
  EXPECT_EQ(awake->particleCount(), 30) << "not stepped while disabled";
  EXPECT_NEAR(awake->time(), 0.5, 1e-6);
  awake->entity().SetActive(true);
  Frames(30);
  EXPECT_EQ(awake->particleCount(), 60) << "goes on where it was";
  // The clock goes from 0.5 to 1.0, the length of the cycle, and wraps to 0 instead of reading 1.
  EXPECT_NEAR(awake->time(), 0, 1e-6) << "a new cycle";
}

}  // namespace
}  // namespace engine

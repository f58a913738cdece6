/*
 * Hits a target again and again and checks what follows each hit: the health, the listeners called
 * and the order in which the reactions leave their lines in the trace. The target comes from the
 * TargetTest fixture with 10 health, and all effects of a TakeDamage are there when it returns, so
 * no frames are run. Two further tests build what they need without that fixture: one for the
 * variable that mirrors the health, one for the messages that validation gives for incomplete
 * content.
 */
#include "game/damage/damageable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/damage/health_displays.h"
#include "tests/game/damage/target_fixture.h"

namespace mirn_project_base::mirn_game::Scripts::Damage {
namespace {

using MIRN::Systems::Core::Events::SimpleEvent;
using MIRN::Systems::Core::ReactiveVariables::FloatVariable;
using MIRN::Systems::Core::ReactiveVariables::IntVariable;

// Three hits of 3 on 10, then a fourth that kills and a fifth on the dead:
// hit reactions run before death reactions, every time, and the reward is
// paid again. The trace shows it all in order.
TEST_F(TargetTest, HitsLowerHealthAndEveryHitAtOrBelowZeroDiesAgain) {
  engine::Entity* target = Spawn();
  Damageable& damageable = DamageableOf(target);
  int deaths = 0;
  // This subscriber is the one callback counted in the expected "event TargetDied (1 callbacks)"
  // lines, so subscribing another would change those lines.
  assets.Find<SimpleEvent>("TargetDied")->Subscribe({nullptr, &deaths, [&deaths] { ++deaths; }});
  std::vector<int> hits;
  damageable.onHit.Add({nullptr, &hits, [&hits](int d) { hits.push_back(d); }});
  CaptureTrace();

  struct Step {
    float health;
    std::vector<std::string> trace;
  };
  // Each hit takes a spark from its pool and each death a burst (traced
  // with the object's number).
  const std::vector<Step> steps = {
      {7,
       {"hit Target damage 3 health 7", "pool Sparks: get Spark #1", "variable TargetHealth = 7"}},
      {4,
       {"hit Target damage 3 health 4", "pool Sparks: get Spark #2", "variable TargetHealth = 4"}},
      {1,
       {"hit Target damage 3 health 1", "pool Sparks: get Spark #3", "variable TargetHealth = 1"}},
      {-2,
       {"hit Target damage 3 health -2", "pool Sparks: get Spark #4", "variable TargetHealth = -2",
        "death Target", "pool Bursts: get Burst #1", "variable Coins = 5",
        "event TargetDied (1 callbacks)"}},
      {-5,
       {"hit Target damage 3 health -5", "pool Sparks: get Spark #5", "variable TargetHealth = -5",
        "death Target", "pool Bursts: get Burst #2", "variable Coins = 10",
        "event TargetDied (1 callbacks)"}},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("hit " + std::to_string(i + 1));
    // Cleared before each hit, so a step is compared with the lines of its own hit and nothing
    // from earlier steps gets in.
    trace.clear();
    damageable.TakeDamage(3);
    EXPECT_EQ(damageable.Health(), steps[i].health);
    EXPECT_EQ(damageable.IsDead(), steps[i].health <= 0);
    std::vector<std::string> expected;
    // No frame runs in this test, so the lines all carry frame 0. For the same reason no spark
    // goes home between hits, and their numbers climb from #1 to #5.
    for (const std::string& line : steps[i].trace) expected.push_back("[frame 0] " + line);
    EXPECT_EQ(trace, expected);
  }
  EXPECT_EQ(hits, (std::vector<int>{3, 3, 3, 3, 3}));
  EXPECT_EQ(deaths, 2);
  // Two deaths at 5 coins each, one at health -2 and one at -5.
  EXPECT_EQ(assets.Find<IntVariable>("Coins")->Value(), 10);
}

TEST_F(TargetTest, NoDamageStillCountsAsAHitAndOnTheDeadAsADeath) {
  struct Case {
    int before;  // damage taken first
    bool dies;
  };
  // From 10 health these leave 10, 1, 0 and -15. The middle two sit on either side of the limit: 1
  // is alive, exactly 0 is dead.
  for (const Case& c : {Case{0, false}, Case{9, false}, Case{10, true}, Case{25, true}}) {
    SCOPED_TRACE("after " + std::to_string(c.before));
    Damageable& damageable = DamageableOf(Spawn());
    if (c.before) damageable.TakeDamage(c.before);
    // The listeners join after the first damage, so they hear the zero hit alone. They write to
    // this local, so the target must not be hit again once its round of the loop is over.
    std::vector<std::string> heard;
    damageable.onHit.Add(
        {nullptr, &heard, [&heard](int d) { heard.push_back("hit " + std::to_string(d)); }});
    damageable.onDeath.Add({nullptr, &damageable, [&heard] { heard.push_back("death"); }});
    const float health = damageable.Health();
    damageable.TakeDamage(0);
    EXPECT_EQ(damageable.Health(), health);
    const std::vector<std::string> expected =
        c.dies ? std::vector<std::string>{"hit 0", "death"} : std::vector<std::string>{"hit 0"};
    EXPECT_EQ(heard, expected);
  }
}

// A derived damageable that sets its health (a heal): onHealthChanged runs
// and the health variable follows.
class Healable : public Damageable {
 public:
  Healable() { _health = 10; }
  void Heal(float to) { SetHealth(to); }
};

TEST(HealthVariable, FollowsCreationHitsAndHealthWrites) {
  RegisterDamageTypes(engine::TypeRegistry::Global());
  engine::ScopedConsoleCapture console;
  engine::Engine engine;
  FloatVariable health;
  int writes = 0;
  health.onValueChanged.Add({nullptr, &writes, [&writes] { ++writes; }});
  engine::Entity* target = engine.scene().CreateEntity("Target");
  // Inactive while it is put together, so that the variable is already assigned when the
  // components start. Activating the entity then makes the first write, 10.
  target->SetActive(false);
  auto* healable = target->AddComponent<Healable>();
  target->AddComponent<DamageableHealthVariable>()->_variable = &health;
  int changes = 0;
  healable->onHealthChanged.Add({nullptr, &changes, [&changes] { ++changes; }});
  target->SetActive(true);
  EXPECT_EQ(health.Value(), 10);
  EXPECT_EQ(writes, 1) << "written when created";
  // 10 - 4 = 6 reaches the variable although onHealthChanged stays silent, so the variable has to
  // follow hits as well as health writes.
  healable->TakeDamage(4);
  EXPECT_EQ(health.Value(), 6);
  EXPECT_EQ(changes, 0) << "a hit is not a write of the health";
  healable->Heal(9);
  EXPECT_EQ(health.Value(), 9);
  EXPECT_EQ(changes, 1);
  // One write for the creation, one for the hit and one for the heal.
  EXPECT_EQ(writes, 3);
}

TEST(DamageContent, ReactionsNameWhatTheyMiss) {
  RegisterDamageTypes(engine::TypeRegistry::Global());
  engine::AssetDatabase db;
  engine::ContentLoader loader(db);
  // The content names components by their registered type names, hence the registration first.
  // Nothing is spawned from the two templates: Validate has to find the gaps in the loaded
  // content.
  loader.Load({{"targets.json", R"({"templates": [
    {"name": "Bare", "components": [
      {"type": "DamageableHitParticle"}, {"type": "DamageableDieEvent"}]},
    {"name": "Dead", "components": [
      {"type": "Damageable"},
      {"type": "DamageableHitMaterialEffect"},
      {"type": "DamageableDieResource"},
      {"type": "DamageableHealthBar"}]}
  ]})"}});
  engine::ContentReport report;
  loader.Validate(report);
  std::vector<std::string> found;
  // Severity, place and text go into one string, so the comparison below covers all three and the
  // order of the entries too.
  for (auto& e : report.entries())
    found.push_back((e.error ? "error " : "warning ") + e.where + ": " + e.message);
  // Bare has no Damageable, so each of its components reports that as well as its own empty
  // reference. Dead has one, yet its health bar still asks for "_damageable": that reference must
  // be set and is not taken from the entity.
  EXPECT_EQ(found, (std::vector<std::string>{
                       "error Bare: DamageableHitParticle needs a Damageable on its entity",
                       "error Bare: DamageableHitParticle needs its \"_particlePool\"",
                       "error Bare: DamageableDieEvent needs a Damageable on its entity",
                       "error Bare: DamageableDieEvent needs its \"_event\"",
                       "warning Dead: Damageable starts with health 0: it is dead before its "
                       "first hit",
                       "error Dead: DamageableHitMaterialEffect needs its \"_material\"",
                       "warning Dead: DamageableHitMaterialEffect has no \"_renderers\": it "
                       "flashes nothing",
                       "error Dead: DamageableDieResource needs its \"_resource\"",
                       "error Dead: DamageableHealthBar needs its \"_damageable\"",
                       "error Dead: DamageableHealthBar needs its \"_slider\"",
                   }));
}

}  // namespace
}  // namespace mirn_project_base::mirn_game::Scripts::Damage

/*
 * Runs a pooled particle effect through its whole cycle: handed out, played, stopped, returned to
 * its pool and played again. The fixture builds its own engine and loads a one-object pool whose
 * template joins a ParticleSystem with a ParticlePoolInsert, and the ticks of that engine are what
 * move the effect along. A second test needs no engine and checks which template mistakes
 * validation reports as errors and which as a warning.
 */
#include "framework/pools/particle_pool_insert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/pools/pool_types.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/content_loader.h"
#include "platform/core/console.h"
#include "platform/engine/engine.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_types.h"

namespace MIRN::Systems::Pools {
namespace {

// A burst of three sparks that live 0.2 s; emission ends after 0.1 s.
constexpr const char* kContent = R"({
  "assets": [
    {"type": "TransformPool", "name": "Sparks", "prefab": "Spark", "extendAmount": 1}
  ],
  "templates": [
    {"name": "Spark", "components": [
      {"type": "ParticleSystem", "duration": 0.1, "looping": false, "emissionRate": 0,
       "bursts": [{"time": 0, "count": 3}], "startLifetime": {"min": 0.2, "max": 0.2},
       "randomSeed": 7},
      {"type": "ParticlePoolInsert", "_pool": "Sparks"}
    ]}
  ]
})";

class ParticlePoolInsertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The template uses types from both registrations, so both must be done before the content is
    // loaded.
    engine::RegisterRenderTypes(engine::TypeRegistry::Global());
    RegisterPoolTypes(engine::TypeRegistry::Global());
    loader.Load({{"sparks.json", kContent}});
    assets.EnableAll();
    pool = assets.Find<TransformPool>("Sparks");
  }
  engine::Entity* Holder() { return engine.scene().FindEntity("Sparks", true); }

  engine::ScopedConsoleCapture console;
  // Declaration order matters: the asset database takes the engine's address and the loader takes
  // the database, so the engine must be built first and destroyed last.
  engine::Engine engine;
  engine::AssetDatabase assets{&engine};
  engine::ContentLoader loader{assets};
  TransformPool* pool = nullptr;
};

TEST_F(ParticlePoolInsertTest, AnEffectGoesBackToItsPoolWhenItStopsAndPlaysAgainWhenHandedOut) {
  engine::Transform* spark = pool->GetObject();
  auto* particles = spark->entity().GetComponent<engine::ParticleSystem>();
  engine::Entity* target = engine.scene().CreateEntity("Target");
  // Another parent and a position away from the origin make the return visible: the parent must
  // change back while the position stays.
  spark->SetParent(&target->transform(), false);
  spark->SetPosition({4, 0, 0});

  // Twelve frames stand for 0.2 s below, so a tick is 1/60 s and six ticks are 0.1 s. That is the
  // end of emission but only half of a spark's life, so the effect must still be out.
  engine.Tick(6);  // emitted, still alive
  EXPECT_GT(particles->particleCount(), 0);
  EXPECT_TRUE(spark->entity().activeSelf());
  EXPECT_EQ(spark->parent(), &target->transform());

  int frames = 6;
  // The limit of 60 frames makes an effect that never stops fail the check after the loop instead
  // of hanging the test.
  while (spark->entity().activeSelf() && frames < 60) {
    engine.Tick();
    ++frames;
  }
  EXPECT_FALSE(spark->entity().activeSelf()) << "back in the pool once the sparks died";
  EXPECT_GE(frames, 12) << "not before the last spark's 0.2 s were over";
  EXPECT_EQ(spark->parent(), &Holder()->transform());
  EXPECT_EQ(spark->position().x, 4) << "re-parented where it stood";

  // With an extendAmount of 1 this is the pool's sole object. Had it not been queued again, the
  // pool would have made a second one, and both this check and the child count would fail.
  EXPECT_EQ(pool->GetObject(), spark) << "queued again: the pool did not grow";
  EXPECT_EQ(Holder()->transform().childCount(), 1u);
  // The restarted effect gets one tick before it is inspected. Exactly 3 particles means one new
  // burst with nothing left over from the first play-through.
  engine.Tick();
  EXPECT_TRUE(particles->isPlaying());
  EXPECT_EQ(particles->particleCount(), 3) << "a new play-through";
}

TEST(ParticlePoolInsertContent, NeedsItsPoolAndAParticleSystemThatStops) {
  engine::RegisterRenderTypes(engine::TypeRegistry::Global());
  RegisterPoolTypes(engine::TypeRegistry::Global());
  engine::AssetDatabase db;
  engine::ContentLoader loader(db);
  // Each template breaks one rule and keeps the others, so each report entry has a single cause.
  // The asset named Pool is there for the _pool references of the second and third template.
  loader.Load({{"effects.json", R"({"templates": [
    {"name": "NoPool", "components": [{"type": "ParticleSystem", "looping": false},
                                       {"type": "ParticlePoolInsert"}]},
    {"name": "NoEffect", "components": [{"type": "ParticlePoolInsert", "_pool": "Pool"}]},
    {"name": "Looping", "components": [{"type": "ParticleSystem", "looping": true},
                                        {"type": "ParticlePoolInsert", "_pool": "Pool"}]}
  ], "assets": [{"type": "TransformPool", "name": "Pool", "prefab": "NoEffect",
                 "extendAmount": 1}]})"}});
  engine::ContentReport report;
  loader.Validate(report);
  std::vector<std::string> found;
  // The severity becomes part of the compared text, so a looping system reported as an error
  // instead of a warning would fail the test.
  for (auto& e : report.entries())
    found.push_back((e.error ? "error " : "warning ") + e.where + ": " + e.message);
  EXPECT_EQ(found,
            (std::vector<std::string>{
                "error NoPool: a particle pool insert needs its \"_pool\"",
                "error NoEffect: a particle pool insert needs a ParticleSystem on its entity",
                "warning Looping: a particle pool insert's ParticleSystem loops: it never stops, "
                "so its entity never returns to the pool"}));
}

}  // namespace
}  // namespace MIRN::Systems::Pools

/*
 * Drives a TransformPool that is built from JSON content and watches the scene objects it hands
 * out and takes back. The fixture registers the types, loads one pool with its template, enables
 * the assets and only then looks the pool up, so a test begins before its first GetObject. From
 * there the tests follow objects between the pool's queue, its holder entity and other parents.
 * The last test has no fixture and only validates faulty content.
 */
#include "framework/pools/object_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/pools/pool_insert.h"
#include "framework/pools/pool_types.h"
#include "platform/assets/asset_database.h"
#include "platform/assets/content_loader.h"
#include "platform/core/console.h"
#include "platform/engine/engine.h"
#include "tests/fixtures/core_fixture.h"

namespace MIRN::Systems::Pools {
namespace {

// The extendAmount of 3 is what the child counts below rest on: 3 after the first request, 6 after
// the fourth. The template carries a PoolInsertTransform that names the same pool, which is how a
// deactivated object finds its way back.
constexpr const char* kContent = R"({
  "assets": [
    {"type": "TransformPool", "name": "Sparks", "prefab": "Spark", "extendAmount": 3}
  ],
  "templates": [
    {"name": "Spark", "components": [{"type": "PoolInsertTransform", "_pool": "Sparks"}]}
  ]
})";

class PoolTest : public testing_support::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    RegisterPoolTypes(engine::TypeRegistry::Global());
    loader.Load({{"pool.json", kContent}});
    assets.EnableAll();
    pool = assets.Find<TransformPool>("Sparks");
  }
  engine::Entity* Holder() { return engine.scene().FindEntity("Sparks", true); }

  engine::ContentLoader loader{assets};
  TransformPool* pool = nullptr;
};

TEST_F(PoolTest, FirstUseMakesAHolderNamedLikeThePoolAndGrowsInSteps) {
  engine::Transform* first = pool->GetObject();
  ASSERT_NE(Holder(), nullptr);
  EXPECT_EQ(Holder()->transform().parent(), nullptr) << "at the scene root";
  EXPECT_EQ(Holder()->transform().childCount(), 3u);
  EXPECT_TRUE(first->entity().activeSelf());
  int inactive = 0;
  for (engine::Transform* child : Holder()->transform().children())
    inactive += child->entity().activeSelf() ? 0 : 1;
  // One object of the batch of three was handed out and activated, so two must still be waiting
  // inactive.
  EXPECT_EQ(inactive, 2);

  pool->GetObject();
  pool->GetObject();
  // The first three calls used up the first batch, so this one adds three more: 3 + 3 = 6
  // children, and index 3 is the first of them.
  engine::Transform* fourth = pool->GetObject();
  EXPECT_EQ(Holder()->transform().childCount(), 6u);
  EXPECT_EQ(fourth, Holder()->transform().children()[3]) << "the first of the new batch";
}

TEST_F(PoolTest, FreedObjectsComeBackFirstInFirstOutAndAreQueuedOnce) {
  engine::Transform* a = pool->GetObject();
  engine::Transform* b = pool->GetObject();
  engine::Transform* c = pool->GetObject();
  // The objects go back in another order than they came out, so the checks below can tell a
  // first-in, first-out queue from one that follows child order or takes the newest first.
  pool->InsertObject(b);
  pool->InsertObject(c);
  pool->InsertObject(a);
  pool->InsertObject(a);  // once only
  EXPECT_EQ(pool->GetObject(), b);
  EXPECT_EQ(pool->GetObject(), c);
  EXPECT_EQ(pool->GetObject(), a);
  EXPECT_EQ(Holder()->transform().childCount(), 3u) << "nothing new was needed";
}

TEST_F(PoolTest, AnObjectReturnsWhenDeactivatedAndInsertAllTakesEverythingBack) {
  engine::Transform* a = pool->GetObject();
  engine::Entity* elsewhere = engine.scene().CreateEntity("Elsewhere");
  // Moved away from the holder first; otherwise the parent check after the deactivation would hold
  // without any return.
  a->SetParent(&elsewhere->transform(), true);
  a->entity().SetActive(false);  // PoolInsertTransform returns it
  EXPECT_EQ(a->parent(), &Holder()->transform());
  engine::Transform* b = pool->GetObject();
  engine::Transform* c = pool->GetObject();
  EXPECT_NE(b, a) << "a went to the back of the queue";
  b->SetParent(&elsewhere->transform(), true);
  // The three objects are in different states here: a is queued and inactive, b is active under
  // another parent, and c is active under the holder. All must end the same way.
  pool->InsertAll();
  for (engine::Transform* t : {a, b, c}) {
    EXPECT_FALSE(t->entity().activeSelf());
    EXPECT_EQ(t->parent(), &Holder()->transform());
  }
}

TEST_F(PoolTest, ASecondInitializeForgetsTheEarlierObjects) {
  engine::Transform* old = pool->GetObject();
  engine::Entity* holder = engine.scene().CreateEntity("NewHolder");
  // Initialize creates its two objects at once under the given holder, without waiting for a
  // GetObject.
  pool->Initialize(2, &holder->transform());
  EXPECT_EQ(holder->transform().childCount(), 2u);
  pool->InsertAll();
  EXPECT_TRUE(old->entity().activeSelf()) << "forgotten, left as it was";
}

TEST(PoolContent, AMissingTemplateOrAnExtendAmountBelowOneIsAContentError) {
  RegisterPoolTypes(engine::TypeRegistry::Global());
  engine::AssetDatabase db;
  engine::ContentLoader loader(db);
  loader.Load({{"pool.json", R"({"assets": [{"type": "TransformPool", "name": "Empty",
                                               "extendAmount": 0}]})"}});
  engine::ContentReport report;
  // Load takes the faulty content without stopping the test, and Validate then reports both faults
  // of the one asset in a single pass.
  loader.Validate(report);
  std::vector<std::string> errors;
  for (auto& e : report.entries()) errors.push_back(e.where + ": " + e.message);
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "Empty: a pool needs its \"prefab\" template",
                        "Empty: a pool's \"extendAmount\" must be at least 1, got 0"}));
}

}  // namespace
}  // namespace MIRN::Systems::Pools

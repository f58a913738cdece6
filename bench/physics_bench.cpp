// The physics world against Bullet used directly, on the same Bullet build:
//
//   PhysicsFrame200: one frame (one fixed step of 1/50 s) of 200 boxes resting
//   in a grid on a ground box, kept awake. Ours runs PhysicsWorld::Step: the
//   catch-up with the scene, the step, the write-back of every pose to its
//   transform, the contact pairs and their diff. Raw Bullet steps the same
//   world and copies every pose into an array (what a game must do at least).
//
//   PhysicsNotifications: frames in which contacts and trigger overlaps begin
//   and end (lifts bobbing under boxes, a kinematic ball sweeping through
//   trigger zones), delivered to handlers on the entities; ours only, for its
//   allocations.
//
//   Raycast64: 64 rays a call into 200 static boxes scattered on a plane, on
//   layers 0 and 1, in one PhysicsWorld. Ours casts through
//   PhysicsWorld::Raycast with a mask of those two layers (checked for every
//   object the ray passes, letting all through, so both contenders find the
//   same hits); raw calls btCollisionWorld::rayTest on that world's Bullet
//   world with a plain closest-hit callback and the same convex cast (GJK).
//
// Bullet's allocations are routed through operator new, so allocs_per_iter
// counts them too.
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_handlers.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

namespace {

using engine::Vec3;

const bool g_bulletThroughNew = [] {
  btAlignedAllocSetCustom([](size_t size) { return ::operator new(size); },
                          [](void* p) { ::operator delete(p); });
  return true;
}();

constexpr int kBodies = 200;
constexpr float kDt = 1.0f / 50.0f;
constexpr int64_t kFrame = 20'000'000;

Vec3 GridPosition(int i) {
  return {static_cast<float>(i % 20) * 1.5f - 15, 0.5f, static_cast<float>(i / 20) * 1.5f - 7.5f};
}

void KeepAwake(btDiscreteDynamicsWorld& world) {
  for (int i = 0; i < world.getNumCollisionObjects(); ++i) {
    btCollisionObject* o = world.getCollisionObjectArray()[i];
    if (!o->isStaticObject()) o->forceActivationState(DISABLE_DEACTIVATION);
  }
}

void BM_PhysicsFrame200_Ours(benchmark::State& state) {
  (void)g_bulletThroughNew;
  engine::Scene scene;
  engine::PhysicsWorld world(scene);
  engine::Entity* ground = scene.CreateEntity("Ground");
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<engine::BoxCollider>()->SetSize({40, 1, 40});
  std::vector<engine::Entity*> boxes;
  for (int i = 0; i < kBodies; ++i) {
    engine::Entity* e = scene.CreateEntity("Box");
    e->transform().SetPosition(GridPosition(i));
    e->AddComponent<engine::BoxCollider>();
    e->AddComponent<engine::Rigidbody>();
    boxes.push_back(e);
  }
  world.Step(kFrame);  // builds the bodies
  KeepAwake(world.bulletWorld());
  for (int i = 0; i < 50; ++i) world.Step(kFrame);
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    world.Step(kFrame);
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  if (world.touchingPairCount() != kBodies) state.SkipWithError("the boxes do not rest");
  float y = boxes.back()->transform().position().y;
  if (y < 0.4f || y > 0.6f) state.SkipWithError("the poses were not written back");
}
BENCHMARK(BM_PhysicsFrame200_Ours);

// Counts the notifications its entity is told.
class Counter : public engine::Component,
                public engine::CollisionHandler,
                public engine::TriggerHandler {
 public:
  int64_t* events = nullptr;
  void OnCollisionBegin(const engine::Collision&) override { ++*events; }
  void OnCollisionEnd(const engine::Collision&) override { ++*events; }
  void OnTriggerEnter(engine::Collider&) override { ++*events; }
  void OnTriggerExit(engine::Collider&) override { ++*events; }
};

void BM_PhysicsNotifications_Ours(benchmark::State& state) {
  engine::Scene scene;
  engine::PhysicsWorld world(scene);
  int64_t events = 0;
  engine::Entity* ground = scene.CreateEntity("Ground");
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<engine::BoxCollider>()->SetSize({80, 1, 40});
  std::vector<engine::Entity*> lifts;
  constexpr int kLifts = 20;
  for (int i = 0; i < kLifts; ++i) {
    float x = 3.0f * static_cast<float>(i);
    engine::Entity* lift = scene.CreateEntity("Lift" + std::to_string(i));
    lift->transform().SetPosition({x, 2, 0});
    lift->AddComponent<engine::BoxCollider>()->SetSize({2, 0.2f, 2});
    lift->AddComponent<engine::Rigidbody>()->SetKinematic(true);
    lifts.push_back(lift);
    engine::Entity* box = scene.CreateEntity("Box" + std::to_string(i));
    box->transform().SetPosition({x, 2.6f, 0});
    box->AddComponent<engine::BoxCollider>();
    box->AddComponent<engine::Rigidbody>();
    box->AddComponent<Counter>()->events = &events;
    engine::Entity* zone = scene.CreateEntity("Zone" + std::to_string(i));
    zone->transform().SetPosition({x, 2.6f, 3});
    auto* trigger = zone->AddComponent<engine::SphereCollider>();
    trigger->SetTrigger(true);
    zone->AddComponent<Counter>()->events = &events;
  }
  engine::Entity* sweeper = scene.CreateEntity("Sweeper");
  sweeper->transform().SetPosition({-2, 2.6f, 3});
  sweeper->AddComponent<engine::SphereCollider>()->SetRadius(0.3f);
  sweeper->AddComponent<engine::Rigidbody>()->SetKinematic(true);
  sweeper->AddComponent<Counter>()->events = &events;
  int frame = 0;
  // Lifts that drop faster than gravity, and the sweeper across the zones:
  // contacts and overlaps begin and end in every cycle.
  auto step = [&] {
    float phase = static_cast<float>(frame % 50) / 50.0f * 6.2831853f;
    for (engine::Entity* lift : lifts) {
      Vec3 p = lift->transform().position();
      lift->transform().SetPosition({p.x, 2 + 0.5f * std::sin(phase), p.z});
    }
    float s = static_cast<float>(frame % 100) / 100.0f;
    sweeper->transform().SetPosition({-2 + 3.0f * kLifts * s, 2.6f, 3});
    world.Step(kFrame);
    ++frame;
  };
  for (int i = 0; i < 400; ++i) step();
  int64_t before = events;
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    step();
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  state.counters["notifications_per_frame"] =
      benchmark::Counter(static_cast<double>(events - before), benchmark::Counter::kAvgIterations);
  if (events == before) state.SkipWithError("no notification was delivered");
}
BENCHMARK(BM_PhysicsNotifications_Ours);

struct RawWorld {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;

  RawWorld() { world.setGravity(btVector3(0, -9.81f, 0)); }
  ~RawWorld() {
    for (auto& o : objects) world.removeCollisionObject(o.get());
  }
  btCollisionObject* AddStaticBox(const Vec3& at, const Vec3& half) {
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z)));
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shapes.back().get());
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
    world.addCollisionObject(o.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    objects.push_back(std::move(o));
    return objects.back().get();
  }
  btRigidBody* AddDynamicBox(const Vec3& at) {
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)));
    btVector3 inertia;
    shapes.back()->calculateLocalInertia(1, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shapes.back().get(), inertia);
    info.m_startWorldTransform.setOrigin(btVector3(at.x, at.y, at.z));
    auto body = std::make_unique<btRigidBody>(info);
    btRigidBody* raw = body.get();
    world.addRigidBody(raw);
    objects.push_back(std::move(body));
    return raw;
  }
};

void BM_PhysicsFrame200_RawBullet(benchmark::State& state) {
  RawWorld raw;
  raw.AddStaticBox({0, -0.5f, 0}, {20, 0.5f, 20});
  std::vector<btRigidBody*> bodies;
  for (int i = 0; i < kBodies; ++i) bodies.push_back(raw.AddDynamicBox(GridPosition(i)));
  KeepAwake(raw.world);
  for (int i = 0; i < 51; ++i) raw.world.stepSimulation(kDt, 0, kDt);
  struct Pose {
    btVector3 position;
    btQuaternion rotation;
  };
  std::vector<Pose> poses(bodies.size());
  benchmark::DoNotOptimize(poses.data());
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    raw.world.stepSimulation(kDt, 0, kDt);
    for (size_t i = 0; i < bodies.size(); ++i) {
      const btTransform& t = bodies[i]->getWorldTransform();
      poses[i] = {t.getOrigin(), t.getRotation()};
    }
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  float y = poses.back().position.y();
  if (y < 0.4f || y > 0.6f) state.SkipWithError("the boxes do not rest");
}
BENCHMARK(BM_PhysicsFrame200_RawBullet);

// 200 boxes on a 20 x 10 grid, of three sizes, on layers 0 and 1, and 64 rays
// from above and from the side.
constexpr int kRays = 64;
Vec3 ScatterPosition(int i) {
  return {static_cast<float>(i % 20) * 3 - 30, 1, static_cast<float>(i / 20) * 3 - 15};
}
Vec3 ScatterHalf(int i) {
  float s = 0.4f + 0.3f * static_cast<float>(i % 3);
  return {s, s, s};
}
struct RaySpec {
  Vec3 origin, direction;
};
std::vector<RaySpec> Rays() {
  std::vector<RaySpec> rays;
  for (int i = 0; i < kRays; ++i) {
    float f = static_cast<float>(i);
    if (i % 2 == 0)
      rays.push_back({{f * 0.9f - 29, 20, (f * 0.37f) - 12}, {0.05f, -1, 0.02f}});
    else
      rays.push_back({{-40, 1, f * 0.45f - 14}, {1, 0.01f * (f - 32) / 32, 0}});
  }
  return rays;
}
constexpr float kMaxDistance = 100;
constexpr uint32_t kRayMask = (1u << 0) | (1u << 1);

struct RayScene {
  engine::Scene scene;
  engine::PhysicsWorld world{scene};
  RayScene() {
    for (int i = 0; i < kBodies; ++i) {
      engine::Entity* e = scene.CreateEntity("Box");
      e->transform().SetPosition(ScatterPosition(i));
      e->SetLayer(i % 2);
      e->AddComponent<engine::BoxCollider>()->SetSize(ScatterHalf(i) * 2);
    }
    world.Step(kFrame);
  }
  // Whether Bullet's own ray test, with a plain closest-hit callback, hits.
  bool RawHit(const RaySpec& r) {
    btVector3 from(r.origin.x, r.origin.y, r.origin.z);
    btVector3 dir = btVector3(r.direction.x, r.direction.y, r.direction.z).normalized();
    btVector3 to = from + dir * kMaxDistance;
    btCollisionWorld::ClosestRayResultCallback callback(from, to);
    callback.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    world.bulletWorld().rayTest(from, to, callback);
    return callback.hasHit();
  }
};

void BM_Raycast64_Ours(benchmark::State& state) {
  RayScene s;
  auto rays = Rays();
  int expected = 0, agreed = 0;
  for (auto& r : rays) {
    bool raw = s.RawHit(r);
    expected += raw;
    agreed += raw == s.world.Raycast(r.origin, r.direction, kMaxDistance, kRayMask).has_value();
  }
  int hits = 0;
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    for (auto& r : rays)
      if (s.world.Raycast(r.origin, r.direction, kMaxDistance, kRayMask)) ++hits;
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  state.counters["hits_per_call"] =
      benchmark::Counter(static_cast<double>(hits) / kRays, benchmark::Counter::kAvgIterations);
  if (expected == 0) state.SkipWithError("no ray hit anything");
  if (agreed != kRays) state.SkipWithError("not the hits Bullet finds");
}
BENCHMARK(BM_Raycast64_Ours);

void BM_Raycast64_RawBullet(benchmark::State& state) {
  RayScene s;
  auto rays = Rays();
  int hits = 0;
  bench::AllocationProbe allocations;
  for (auto _ : state) {
    for (auto& r : rays)
      if (s.RawHit(r)) ++hits;
    benchmark::ClobberMemory();
  }
  allocations.Report(state);
  state.counters["hits_per_call"] =
      benchmark::Counter(static_cast<double>(hits) / kRays, benchmark::Counter::kAvgIterations);
  if (hits == 0) state.SkipWithError("no ray hit anything");
}
BENCHMARK(BM_Raycast64_RawBullet);

}  // namespace

// PhysicsWorld: the rigid-body simulation of one scene, on Bullet.
//
// Made with its scene (and settings); it provides itself as the scene's
// service (scene.Service<PhysicsWorld>()) until it is destroyed, which must
// happen before the scene goes. Colliders, rigid bodies, joints and body parts
// of the scene join it when enabled (those enabled before the world was made
// join at once) and leave it when disabled or destroyed.
//
// The engine calls Step(frameDelta) once per frame, in its physics stage. It
// runs as many fixed steps as the accumulated time allows (at most
// maxStepsPerFrame; the remainder carries over exactly, in integer
// nanoseconds, so a given sequence of frame times always gives the same steps)
// and then delivers the collision, trigger and joint-break notifications of
// those steps (see physics_handlers.h). Before each step the world catches up
// with the scene: re-parented colliders move to their new body, changed layers
// and scales apply, static colliders, triggers and kinematic bodies follow
// their transforms, and dynamic bodies whose transform game code moved are
// teleported. After each step dynamic bodies write their pose to their
// transforms (parents first).
//
// Contacts: after each step the pairs of colliders with a manifold point at
// distance <= 0 are compared with those of the step before; a new pair begins,
// a pair gone ends. Pairs are ordered by the colliders' creation serials, so
// notifications come in a stable order. A pair whose collider is destroyed
// ends silently; one whose collider is deactivated ends with a notification to
// the other party. Two colliders meet only when the layer matrix lets their
// entities' layers meet (each part of a compound body by its own layer: the
// world installs Bullet's compound child-pair filters, which pass every shape
// that is not one of ours), when at least one has a rigid body, and (unless
// one is a trigger) when at least one body is dynamic; a rigid body's own
// colliders never meet each other, nor do two bodies joined by a joint.
//
// Queries (Raycast) see the world as of the last step, plus the joining and
// leaving of components since then; SyncTransforms() applies transforms moved
// since the last step. Main thread only.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/physics/physics_handlers.h"
#include "platform/physics/physics_settings.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btDbvtBroadphase;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionShape;

namespace engine {

class Scene;
class Entity;
class Component;
class Collider;
class Rigidbody;
class Joint;
class BonePhysics;
namespace physics_detail {
struct ObjectInfo;
struct BodyBinding;
class ContactTracker;
class OverlapFilter;
class RayQuery;
}  // namespace physics_detail

enum class QueryTriggers : uint8_t { Ignore, Collide };

struct RaycastHit {
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the collider's body; null when static
  Vec3 point;
  Vec3 normal;
  float distance = 0;
};

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Scene& scene, const PhysicsSettings& settings = {});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  Scene& scene() const { return scene_; }

  // Settings: the step rate, gravity and the layer matrix (invalid values are
  // refused with a console warning and the old value kept).
  void ApplySettings(const PhysicsSettings& settings);
  int32_t stepsPerSecond() const { return stepsPerSecond_; }
  float fixedDeltaTime() const { return 1.0f / static_cast<float>(stepsPerSecond_); }
  int32_t maxStepsPerFrame() const { return maxStepsPerFrame_; }
  Vec3 gravity() const { return gravity_; }
  void SetGravity(const Vec3& gravity);
  const LayerCollisionMatrix& layerMatrix() const { return matrix_; }
  void SetLayerMatrix(const LayerCollisionMatrix& matrix);
  void SetLayerCollision(int32_t a, int32_t b, bool collides);

  // One frame: fixed steps for `frameDelta` nanoseconds (the engine's Ticks),
  // then the notifications. Not re-entrant (not from a notification).
  void Step(int64_t frameDelta);
  // Fixed steps run so far, and in the last Step call.
  uint64_t StepCount() const { return stepCount_; }
  int lastFrameSteps() const { return lastFrameSteps_; }

  // The nearest collider the ray meets within maxDistance (a surface exactly
  // there is a hit, one beyond it a miss), among colliders whose entities are
  // on layers in layerMask (each part of a body by its own); triggers only
  // when asked. A ray starting inside a collider does not hit that collider;
  // one starting on its surface and heading in hits it at distance 0. Bullet's
  // ray test finds the hit: flat faces exactly, curved surfaces (spheres,
  // capsules) to within a millimetre short of them. It sees a box as Bullet's
  // collision does, its edges and corners rounded by the box's margin (4 cm,
  // or half the smallest half extent if less): a ray running along an edge
  // closer to it than about 0.3 margins misses it.
  std::optional<RaycastHit> Raycast(const Ray& ray,
                                    float maxDistance = std::numeric_limits<float>::infinity(),
                                    uint32_t layerMask = kAllLayers,
                                    QueryTriggers triggers = QueryTriggers::Ignore);
  std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction,
                                    float maxDistance = std::numeric_limits<float>::infinity(),
                                    uint32_t layerMask = kAllLayers,
                                    QueryTriggers triggers = QueryTriggers::Ignore) {
    return Raycast(Ray{origin, direction}, maxDistance, layerMask, triggers);
  }

  // Catches up with the scene now (as before a step): structure, layers,
  // scales and the poses of static colliders, triggers and moved bodies.
  void SyncTransforms();

  // Counts, for tests and tools.
  size_t colliderCount() const { return colliders_.size(); }
  size_t bodyCount() const { return bodies_.size(); }
  size_t jointCount() const { return joints_.size(); }
  // Bullet's collision objects and constraints now in the simulation.
  int simulatedObjectCount() const;
  int constraintCount() const;
  // Pairs touching after the last step.
  size_t touchingPairCount() const;
  // The Bullet world (benchmarks and tools; changing it behind the world's
  // back is undefined).
  btDiscreteDynamicsWorld& bulletWorld() { return *world_; }

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class Joint;
  friend class BonePhysics;
  friend class physics_detail::RayQuery;

  // Membership, from the components' lifecycle.
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body);
  void AddJoint(Joint& joint);
  void RemoveJoint(Joint& joint);
  void AddDrive(BonePhysics& drive);
  void RemoveDrive(BonePhysics& drive);
  void ColliderChanged(Collider& collider);
  void BodyChanged(Rigidbody& body);

  // Catching up with the scene.
  void EnsureStructure() {
    if (structureDirty_) ResolveStructure();
  }
  void ResolveStructure();
  Rigidbody* ResolveBody(const Collider& collider) const;
  void Detach(Collider& collider);
  void Attach(Collider& collider, Rigidbody* body);
  void PlaceStandalone(Collider& collider);
  void Invalidate(Rigidbody& body);
  void RebuildBody(Rigidbody& body);
  void SyncPoses();
  void TryConnect(Joint& joint);
  void Disconnect(Joint& joint);
  void DisconnectJointsOf(Rigidbody& body);
  void DriveBone(BonePhysics& bone, float dt);

  // A step and what follows it.
  void FixedStep(float dt);
  void WriteBack();
  void CheckJoints(float dt);
  // RebuildBody's parts: the parts' poses and the centre of mass, the shape,
  // the mass and kind of body, its place and motion, and its layers.
  void PlaceParts(Rigidbody& body);
  btCollisionShape* BuildShape(physics_detail::BodyBinding& bb);
  void ApplyMotion(Rigidbody& body, btCollisionShape* shape, const Vec3& oldCom);
  void FileBodyLayers(physics_detail::BodyBinding& bb);

  Scene& scene_;
  std::unique_ptr<physics_detail::OverlapFilter> filter_;  // outlives the Bullet world
  std::unique_ptr<btDefaultCollisionConfiguration> configuration_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;

  int32_t stepsPerSecond_ = 50;
  int32_t maxStepsPerFrame_ = 8;
  Vec3 gravity_{0, -9.81f, 0};
  LayerCollisionMatrix matrix_;
  uint32_t matrixVersion_ = 1;

  // In units of nanoseconds x steps per second, so no rounding ever drifts.
  int64_t accumulator_ = 0;
  uint64_t stepCount_ = 0;
  int lastFrameSteps_ = 0;
  bool stepping_ = false;
  bool structureDirty_ = false;
  bool aabbsStale_ = false;  // Bullet's boxes lag the poses (refreshed before a query)

  std::vector<Collider*> colliders_;  // in the order they joined
  std::vector<Rigidbody*> bodies_;    // parents before children (write-back order)
  std::unordered_map<const Entity*, Rigidbody*> bodyByEntity_;
  std::vector<Joint*> joints_;
  std::vector<BonePhysics*> drives_;
  bool bodyOrderDirty_ = false;

  // Which colliders touch, step by step, and the notifications that follow.
  std::unique_ptr<physics_detail::ContactTracker> contacts_;
};

}  // namespace engine

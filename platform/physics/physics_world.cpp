#include "platform/physics/physics_world.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/console.h"
#include "platform/physics/bone_physics.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"
#include "platform/scene/notification_guard.h"
#include "platform/scene/scene.h"

namespace engine {

namespace physics_detail {

// "Root/Arm/Hand": an entity's place in its tree, for content errors.
namespace {

constexpr int64_t kNanosPerSecond = 1'000'000'000;
uint64_t g_nextSerial = 0;  // creation order of colliders and bodies (main thread)

float Volume(const ColliderGeometry& g) {
  constexpr float kPi = 3.14159265358979323846f;
  switch (g.shape) {
    case ColliderShape::Box:
      return 8 * g.halfExtents.x * g.halfExtents.y * g.halfExtents.z;
    case ColliderShape::Sphere:
      return 4.0f / 3.0f * kPi * g.radius * g.radius * g.radius;
    case ColliderShape::Capsule:
      return kPi * g.radius * g.radius * (2 * g.halfHeight + 4.0f / 3.0f * g.radius);
  }
  return 0;
}

std::unique_ptr<btCollisionShape> MakeShape(const ColliderGeometry& g) {
  std::unique_ptr<btCollisionShape> shape;
  switch (g.shape) {
    case ColliderShape::Box: {
      auto box = std::make_unique<btBoxShape>(ToBt(g.halfExtents));
      // The margin lies inside the box; keep it below the smallest half extent.
      float smallest = std::min({g.halfExtents.x, g.halfExtents.y, g.halfExtents.z});
      box->setMargin(std::min(0.04f, smallest * 0.5f));
      shape = std::move(box);
      break;
    }
    case ColliderShape::Sphere:
      shape = std::make_unique<btSphereShape>(g.radius);
      break;
    case ColliderShape::Capsule: {
      float height = 2 * g.halfHeight;
      if (g.axis == 0)
        shape = std::make_unique<btCapsuleShapeX>(g.radius, height);
      else if (g.axis == 2)
        shape = std::make_unique<btCapsuleShapeZ>(g.radius, height);
      else
        shape = std::make_unique<btCapsuleShape>(g.radius, height);
      break;
    }
  }
  return shape;
}

Vec3 AbsScale(const Transform& t) {
  Vec3 s = t.lossyScale();
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

int Depth(const Transform& t) {
  int depth = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
  return depth;
}

// Dying, or going to be destroyed at the end of the frame.
bool Doomed(const Component* c) {
  if (!c || !c->IsAlive() || c->IsDestroying()) return true;
  for (const Transform* t = &c->transform(); t; t = t->parent())
    if (t->entity().IsDestroying()) return true;
  return false;
}

// The rotation vector (axis times angle in radians) of q, the short way round.
btVector3 RotationVector(btQuaternion q) {
  if (q.w() < 0) q = btQuaternion(-q.x(), -q.y(), -q.z(), -q.w());
  btVector3 v(q.x(), q.y(), q.z());
  float s = v.length();
  if (s < 1e-9f) return v * 2.0f;
  float angle = 2.0f * std::atan2(s, q.w());
  return v * (angle / s);
}

// Bullet asks this for each pair of parts when a compound body meets another
// object: the body's broadphase entry stands for all its layers, so here each
// part's own layer is held against the other's. Shapes that are not our
// colliders' (another user of Bullet in the process) always meet.
bool ChildShapesMeet(const btCollisionShape* a, const btCollisionShape* b) {
  if (a->getUserIndex() != kColliderShapeTag || b->getUserIndex() != kColliderShapeTag) return true;
  const auto& x = *static_cast<const ColliderBinding*>(a->getUserPointer());
  const auto& y = *static_cast<const ColliderBinding*>(b->getUserPointer());
  return (x.layerBits & y.maskBits) != 0 && (y.layerBits & x.maskBits) != 0;
}

void InstallChildShapeFilter() {
  if (!gCompoundChildShapePairCallback) gCompoundChildShapePairCallback = &ChildShapesMeet;
  if (!gCompoundCompoundChildShapePairCallback)
    gCompoundCompoundChildShapePairCallback = &ChildShapesMeet;
}

}  // namespace

// Bullet's closest-hit ray test with our filters: whole objects by kind and
// layer (the layers of a body's parts, for a compound), then each part of a
// compound by its own collider's layer. A ray that starts inside a collider
// does not hit it: Bullet's convex cast reports a start within a millimetre
// of the surface, outside or inside (within the shape's margin), as a hit at
// fraction 0, so such a hit stands only if the shape's signed distance at the
// origin says it is not inside.
class RayQuery : public btCollisionWorld::ClosestRayResultCallback {
 public:
  RayQuery(const PhysicsWorld& world, const btVector3& from, const btVector3& to, uint32_t mask,
           bool triggers)
      : ClosestRayResultCallback(from, to), world_(world), mask_(mask), triggers_(triggers) {
    // GJK's cast stops within a millimetre of the surface, curved ones
    // included, where the default sub-simplex cast may stray by centimetres.
    m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    auto* info = object ? static_cast<const ObjectInfo*>(object->getUserPointer()) : nullptr;
    if (!info) return false;
    if (info->kind == ObjectKind::Trigger && !triggers_) return false;
    return (info->layerBits & mask_) != 0;
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorld) override {
    const btCollisionObject* object = result.m_collisionObject;
    const auto& info = *static_cast<const ObjectInfo*>(object->getUserPointer());
    // For a compound Bullet names the part hit by its child index.
    int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
    Collider* collider = world_.ColliderOf(info, child);
    if (!collider) return m_closestHitFraction;
    const ColliderBinding& cb = *collider->binding_;
    if ((cb.layerBits & mask_) == 0) return m_closestHitFraction;
    if (result.m_hitFraction <= 0 && StartsInside(*object, cb)) return m_closestHitFraction;
    collider_ = collider;
    body_ = info.body;
    return ClosestRayResultCallback::addSingleResult(result, normalInWorld);
  }

  Collider* collider() const { return collider_; }
  Rigidbody* body() const { return body_; }

 private:
  // Deeper inside than this is inside; nearer the surface is on it.
  static constexpr float kSurfaceTolerance = 1e-4f;

  bool StartsInside(const btCollisionObject& object, const ColliderBinding& cb) const {
    auto* shape = static_cast<const btConvexShape*>(cb.shape.get());
    btTransform pose = object.getWorldTransform();
    if (cb.inBody && cb.childIndex >= 0) {
      const BodyBinding& bb = *cb.attached->binding_;
      if (bb.compound) pose = pose * bb.compound->getChildTransform(cb.childIndex);
    }
    btGjkEpaSolver2::sResults unused;
    return btGjkEpaSolver2::SignedDistance(m_rayFromWorld, 0, shape, pose, unused) <
           -kSurfaceTolerance;
  }

  const PhysicsWorld& world_;
  uint32_t mask_;
  bool triggers_;
  Collider* collider_ = nullptr;
  Rigidbody* body_ = nullptr;
};

}  // namespace physics_detail

using namespace physics_detail;

// ---------------------------------------------------------------------------
// Construction

PhysicsWorld::PhysicsWorld(Scene& scene, const PhysicsSettings& settings) : scene_(scene) {
  configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                     solver_.get(), configuration_.get());
  filter_ = std::make_unique<OverlapFilter>();
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  InstallChildShapeFilter();
  world_->setGravity(ToBt(gravity_));
  ApplySettings(settings);
  scene_.SetService<PhysicsWorld>(this);
  // Components enabled before the world existed join now.
  for (auto* c : scene_.FindAll<Rigidbody>())
    if (c->IsActiveAndEnabled()) AddBody(*c);
  for (auto* c : scene_.FindAll<Collider>())
    if (c->IsActiveAndEnabled()) AddCollider(*c);
  for (auto* c : scene_.FindAll<Joint>())
    if (c->IsActiveAndEnabled()) AddJoint(*c);
  for (auto* c : scene_.FindAll<BonePhysics>())
    if (c->IsActiveAndEnabled()) AddDrive(*c);
}

PhysicsWorld::~PhysicsWorld() {
  if (scene_.Service<PhysicsWorld>() == this) scene_.SetService<PhysicsWorld>(nullptr);
  while (!joints_.empty()) RemoveJoint(*joints_.back());
  for (BonePhysics* d : drives_) d->world_ = nullptr;
  drives_.clear();
  while (!colliders_.empty()) RemoveCollider(*colliders_.back());
  while (!bodies_.empty()) RemoveBody(*bodies_.back());
}

void PhysicsWorld::ApplySettings(const PhysicsSettings& settings) {
  if (settings.stepsPerSecond >= 1) {
    if (settings.stepsPerSecond != stepsPerSecond_) accumulator_ = 0;
    stepsPerSecond_ = settings.stepsPerSecond;
  } else {
    Console::Warning("PhysicsWorld: stepsPerSecond must be at least 1; kept " +
                     std::to_string(stepsPerSecond_));
  }
  if (settings.maxStepsPerFrame >= 1)
    maxStepsPerFrame_ = settings.maxStepsPerFrame;
  else
    Console::Warning("PhysicsWorld: maxStepsPerFrame must be at least 1; kept " +
                     std::to_string(maxStepsPerFrame_));
  SetGravity(settings.gravity);
  for (const auto& pair : settings.ignoredLayerPairs)
    if (!LayerCollisionMatrix::Valid(pair.layerA) || !LayerCollisionMatrix::Valid(pair.layerB))
      Console::Warning("PhysicsWorld: ignored layer pair (" + std::to_string(pair.layerA) + ", " +
                       std::to_string(pair.layerB) + ") names a layer outside 0..31");
  SetLayerMatrix(settings.LayerMatrix());
}

void PhysicsWorld::SetGravity(const Vec3& gravity) {
  gravity_ = gravity;
  world_->setGravity(ToBt(gravity));
  for (Rigidbody* b : bodies_) {
    auto& bb = *b->binding_;
    if (bb.rigid && b->useGravity_ && !b->isKinematic_) {
      bb.rigid->setGravity(ToBt(gravity));
      bb.rigid->activate(true);
    }
  }
}

void PhysicsWorld::SetLayerMatrix(const LayerCollisionMatrix& matrix) {
  if (matrix == matrix_) return;
  matrix_ = matrix;
  ++matrixVersion_;  // every object is filed again with its new masks
  structureDirty_ = true;
}

void PhysicsWorld::SetLayerCollision(int32_t a, int32_t b, bool collides) {
  LayerCollisionMatrix m = matrix_;
  m.SetCollides(a, b, collides);
  SetLayerMatrix(m);
}

int PhysicsWorld::simulatedObjectCount() const {
  return world_->getNumCollisionObjects();
}

int PhysicsWorld::constraintCount() const {
  return world_->getNumConstraints();
}

// ---------------------------------------------------------------------------
// Membership

void PhysicsWorld::AddCollider(Collider& c) {
  if (c.world_ == this) return;
  if (c.world_) c.world_->RemoveCollider(c);
  c.world_ = this;
  if (c.serial_ == 0) c.serial_ = ++g_nextSerial;
  c.binding_ = std::make_unique<ColliderBinding>();
  colliders_.push_back(&c);
  structureDirty_ = true;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  if (c.world_ != this) return;
  Detach(c);
  c.binding_.reset();
  std::erase(colliders_, &c);
  c.world_ = nullptr;
}

void PhysicsWorld::AddBody(Rigidbody& b) {
  if (b.world_ == this) return;
  if (b.world_) b.world_->RemoveBody(b);
  b.world_ = this;
  if (b.serial_ == 0) b.serial_ = ++g_nextSerial;
  b.binding_ = std::make_unique<BodyBinding>();
  b.binding_->info.kind = ObjectKind::Body;
  b.binding_->info.body = &b;
  bodies_.push_back(&b);
  bodyByEntity_.emplace(&b.entity(), &b);
  bodyOrderDirty_ = true;
  structureDirty_ = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& b) {
  if (b.world_ != this) return;
  auto& bb = *b.binding_;
  DisconnectJointsOf(b);
  if (bb.inWorld) world_->removeRigidBody(bb.rigid.get());
  bb.inWorld = false;
  // Its colliders move to another body or become static at the next catch-up.
  for (Collider* c : colliders_) {
    auto& cb = *c->binding_;
    if (cb.attached != &b) continue;
    if (cb.inBody) {
      cb.inBody = false;
      cb.childIndex = -1;
    } else if (cb.placed) {
      world_->removeCollisionObject(cb.object.get());
      cb.placed = false;
    }
    cb.object.reset();
    cb.attached = nullptr;
    structureDirty_ = true;
  }
  if (auto it = bodyByEntity_.find(&b.entity()); it != bodyByEntity_.end() && it->second == &b)
    bodyByEntity_.erase(it);
  std::erase(bodies_, &b);
  b.binding_.reset();
  b.world_ = nullptr;
  // Another body on the same entity (not usual) takes its place.
  for (Rigidbody* other : bodies_)
    if (&other->entity() == &b.entity()) bodyByEntity_.emplace(&other->entity(), other);
}

void PhysicsWorld::AddJoint(Joint& j) {
  if (j.world_ == this) return;
  if (j.world_) j.world_->RemoveJoint(j);
  j.world_ = this;
  j.binding_ = std::make_unique<JointBinding>();
  joints_.push_back(&j);
  structureDirty_ = true;
}

void PhysicsWorld::RemoveJoint(Joint& j) {
  if (j.world_ != this) return;
  Disconnect(j);
  j.binding_.reset();
  std::erase(joints_, &j);
  j.world_ = nullptr;
}

void PhysicsWorld::AddDrive(BonePhysics& d) {
  if (d.world_ == this) return;
  if (d.world_) d.world_->RemoveDrive(d);
  d.world_ = this;
  drives_.push_back(&d);
}

void PhysicsWorld::RemoveDrive(BonePhysics& d) {
  if (d.world_ != this) return;
  std::erase(drives_, &d);
  d.world_ = nullptr;
}

void PhysicsWorld::ColliderChanged(Collider& c) {
  if (c.world_ != this || !c.binding_) return;
  c.binding_->matrixVersion = 0;  // filed again at the next catch-up
  structureDirty_ = true;
}

void PhysicsWorld::BodyChanged(Rigidbody& b) {
  if (b.world_ != this || !b.binding_) return;
  Invalidate(b);
}

// ---------------------------------------------------------------------------
// Catching up with the scene

Rigidbody* PhysicsWorld::ResolveBody(const Collider& c) const {
  for (const Transform* t = &c.transform(); t; t = t->parent())
    if (auto it = bodyByEntity_.find(&t->entity()); it != bodyByEntity_.end()) return it->second;
  return nullptr;
}

void PhysicsWorld::Invalidate(Rigidbody& b) {
  auto& bb = *b.binding_;
  if (bb.inWorld) world_->removeRigidBody(bb.rigid.get());
  bb.inWorld = false;
  bb.info.collider = nullptr;  // its solids may be changing
  bb.dirty = true;
  structureDirty_ = true;
}

void PhysicsWorld::Detach(Collider& c) {
  auto& cb = *c.binding_;
  if (cb.placed) world_->removeCollisionObject(cb.object.get());
  cb.placed = false;
  cb.object.reset();
  if (cb.inBody && cb.attached) {
    auto& solids = cb.attached->binding_->solids;
    std::erase(solids, &c);
    Invalidate(*cb.attached);  // its shape no longer holds this collider's
  }
  cb.inBody = false;
  cb.childIndex = -1;
  cb.attached = nullptr;
}

void PhysicsWorld::Attach(Collider& c, Rigidbody* body) {
  auto& cb = *c.binding_;
  cb.attached = body;
  if (body && !cb.trigger) {
    auto& solids = body->binding_->solids;
    auto at = std::lower_bound(solids.begin(), solids.end(), &c,
                               [](Collider* a, Collider* b) { return a->serial_ < b->serial_; });
    solids.insert(at, &c);
    cb.inBody = true;
    cb.onBodyEntity = &c.entity() == &body->entity();
    Invalidate(*body);
    return;
  }
  cb.info.kind = cb.trigger ? ObjectKind::Trigger : ObjectKind::Static;
  cb.info.collider = &c;
  cb.info.body = body;
  cb.info.dynamic = false;
  cb.info.layerBits = LayerCollisionMatrix::Valid(cb.layer) ? 1u << cb.layer : 0;
  cb.info.maskBits = matrix_.Mask(cb.layer);
  cb.object = std::make_unique<btCollisionObject>();
  cb.object->setCollisionShape(cb.shape.get());
  cb.object->setUserPointer(&cb.info);
  int flags = cb.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE |
                               btCollisionObject::CF_KINEMATIC_OBJECT
                         : btCollisionObject::CF_STATIC_OBJECT;
  cb.object->setCollisionFlags(flags);
  PlaceStandalone(c);
  world_->addCollisionObject(cb.object.get(), btBroadphaseProxy::AllFilter,
                             btBroadphaseProxy::AllFilter);
  // Static objects sleep (they never move by themselves); triggers stay awake.
  cb.object->forceActivationState(cb.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  cb.placed = true;
}

namespace {

// Wakes the sleeping bodies whose bounds overlap a collider that was moved:
// a body at rest sleeps, and a sleeping body is not pushed by what moves
// into it (an obstacle would pass through it).
void WakeTouching(btCollisionWorld& world, btCollisionObject& moved) {
  struct Waker : btBroadphaseAabbCallback {
    btCollisionObject* self;
    bool process(const btBroadphaseProxy* proxy) override {
      auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
      if (other != self && !other->isStaticOrKinematicObject() && !other->isActive())
        other->activate(true);
      return true;
    }
  } waker;
  waker.self = &moved;
  btVector3 low, high;
  moved.getCollisionShape()->getAabb(moved.getWorldTransform(), low, high);
  world.getBroadphase()->aabbTest(low, high, waker);
}

}  // namespace

void PhysicsWorld::PlaceStandalone(Collider& c) {
  auto& cb = *c.binding_;
  Vec3 p = c.worldCenter();
  Quat r = c.worldRotation();
  if (cb.placed && p == cb.placedPosition && r == cb.placedRotation) return;
  cb.placedPosition = p;
  cb.placedRotation = r;
  cb.object->setWorldTransform(ToBt(p, r));
  cb.object->setInterpolationWorldTransform(cb.object->getWorldTransform());
  if (!cb.placed) return;
  world_->updateSingleAabb(cb.object.get());
  if (!cb.trigger) WakeTouching(*world_, *cb.object);
}

void PhysicsWorld::ResolveStructure() {
  structureDirty_ = false;
  for (Collider* c : colliders_) {
    auto& cb = *c->binding_;
    Rigidbody* body = ResolveBody(*c);
    int32_t layer = c->entity().layer();
    ColliderGeometry geometry = c->Geometry(AbsScale(c->transform()));
    bool present = cb.placed || cb.inBody;
    bool reshape = !cb.shape || !(geometry == cb.geometry);
    if (present && !reshape && body == cb.attached && layer == cb.layer &&
        c->isTrigger_ == cb.trigger && c->center_ == cb.center &&
        cb.matrixVersion == matrixVersion_)
      continue;
    Detach(*c);
    if (reshape) {
      cb.geometry = geometry;
      cb.shape = MakeShape(geometry);
      cb.shape->setUserPointer(&cb);
      cb.shape->setUserIndex(kColliderShapeTag);
      cb.volume = Volume(geometry);
    }
    cb.layer = layer;
    cb.layerBits = LayerCollisionMatrix::Valid(layer) ? 1u << layer : 0;
    cb.maskBits = matrix_.Mask(layer);
    cb.trigger = c->isTrigger_;
    cb.center = c->center_;
    cb.matrixVersion = matrixVersion_;
    Attach(*c, body);
  }
  // Parents write their pose back before their children.
  for (Rigidbody* b : bodies_) {
    int depth = Depth(b->transform());
    if (depth != b->binding_->depth) {
      b->binding_->depth = depth;
      bodyOrderDirty_ = true;
    }
  }
  if (bodyOrderDirty_) {
    std::sort(bodies_.begin(), bodies_.end(), [](const Rigidbody* a, const Rigidbody* b) {
      if (a->binding_->depth != b->binding_->depth) return a->binding_->depth < b->binding_->depth;
      return a->serial_ < b->serial_;
    });
    bodyOrderDirty_ = false;
  }
  for (Rigidbody* b : bodies_)
    if (b->binding_->dirty) RebuildBody(*b);
  for (Joint* j : joints_) TryConnect(*j);
}

void PhysicsWorld::RebuildBody(Rigidbody& b) {
  auto& bb = *b.binding_;
  if (bb.inWorld) world_->removeRigidBody(bb.rigid.get());
  bb.inWorld = false;
  Vec3 oldCom = bb.com;

  // The parts' poses in the body's frame, and the centre of mass.
  const Transform& frame = b.transform();
  float totalVolume = 0;
  Vec3 weighted;
  for (Collider* c : bb.solids) {
    auto& cb = *c->binding_;
    RelativePose(c->transform(), c->center_, frame, cb.childPosition, cb.childRotation);
    float w = cb.volume > 0 ? cb.volume : 1e-6f;
    weighted += cb.childPosition * w;
    totalVolume += w;
  }
  bb.com = bb.solids.empty() ? Vec3{} : weighted / totalVolume;

  btCollisionShape* shape = nullptr;
  bb.compound.reset();
  bb.direct = bb.solids.size() == 1 && bb.solids.front()->binding_->onBodyEntity;
  bb.info.collider = bb.direct ? bb.solids.front() : nullptr;
  if (bb.direct) {
    auto& cb = *bb.solids.front()->binding_;
    cb.childIndex = -1;
    shape = cb.shape.get();
  } else if (!bb.solids.empty()) {
    bb.compound =
        std::make_unique<btCompoundShape>(bb.solids.size() > 8, static_cast<int>(bb.solids.size()));
    for (Collider* c : bb.solids) {
      auto& cb = *c->binding_;
      cb.childIndex = bb.compound->getNumChildShapes();
      bb.compound->addChildShape(ToBt(cb.childPosition - bb.com, cb.childRotation), cb.shape.get());
    }
    shape = bb.compound.get();
  } else {
    if (!bb.placeholder) bb.placeholder = std::make_unique<btSphereShape>(0.05f);
    shape = bb.placeholder.get();
  }

  // Mass, inertia and the kind of body.
  bool kinematic = b.isKinematic_;
  float mass = kinematic ? 0.0f : std::max(b.mass_, 1e-6f);
  btVector3 inertia(0, 0, 0);
  if (!kinematic) {
    if (bb.solids.empty())
      inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a solid ball 1 across
    else
      shape->calculateLocalInertia(mass, inertia);
  }
  if (!bb.rigid) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    bb.rigid = std::make_unique<btRigidBody>(info);
    bb.rigid->setUserPointer(&bb.info);
  }
  btRigidBody& rigid = *bb.rigid;
  rigid.setCollisionShape(shape);
  rigid.setMassProps(mass, inertia);
  int flags = rigid.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (kinematic) {
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (!bb.motion) bb.motion = std::make_unique<KinematicMotionState>(frame, bb);
    rigid.setMotionState(bb.motion.get());
    rigid.setLinearVelocity(btVector3(0, 0, 0));
    rigid.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    rigid.setMotionState(nullptr);
    // Keep the motion of the old centre of mass at the new one.
    btVector3 shift = rigid.getWorldTransform().getBasis() * ToBt(bb.com - oldCom);
    rigid.setLinearVelocity(rigid.getLinearVelocity() + rigid.getAngularVelocity().cross(shift));
  }
  rigid.setCollisionFlags(flags);
  btTransform pose = BodyPose(frame, bb.com);
  rigid.setWorldTransform(pose);
  rigid.setInterpolationWorldTransform(pose);
  rigid.setCenterOfMassTransform(pose);
  bb.syncedPosition = frame.position();
  bb.syncedRotation = frame.rotation();
  if (b.useGravity_)
    rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
  else
    rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  auto damping = [](float drag) { return drag > 0 ? 1.0f - std::exp(-drag) : 0.0f; };
  rigid.setDamping(damping(b.drag_), damping(b.angularDrag_));
  rigid.setLinearFactor(btVector3(b.freezePositionX_ ? 0 : 1, b.freezePositionY_ ? 0 : 1,
                                  b.freezePositionZ_ ? 0 : 1));
  rigid.setAngularFactor(btVector3(b.freezeRotationX_ ? 0 : 1, b.freezeRotationY_ ? 0 : 1,
                                   b.freezeRotationZ_ ? 0 : 1));
  rigid.updateInertiaTensor();

  bb.info.dynamic = !kinematic;
  bb.info.layerBits = 0;
  bb.info.maskBits = 0;
  for (Collider* c : bb.solids) {
    int32_t layer = c->binding_->layer;
    if (!LayerCollisionMatrix::Valid(layer)) continue;
    bb.info.layerBits |= 1u << layer;
    bb.info.maskBits |= matrix_.Mask(layer);
  }
  world_->addRigidBody(&rigid, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  if (!b.useGravity_ || kinematic) rigid.setGravity(btVector3(0, 0, 0));
  rigid.forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  rigid.setDeactivationTime(0);
  bb.inWorld = true;
  bb.dirty = false;
  // Constraints hold frames about the centre of mass: make them anew if it moved.
  if (!(bb.com == oldCom)) DisconnectJointsOf(b);
}

void PhysicsWorld::SyncPoses() {
  for (Collider* c : colliders_) {
    auto& cb = *c->binding_;
    if (cb.placed) {
      PlaceStandalone(*c);
    } else if (cb.inBody && !cb.onBodyEntity && cb.attached) {
      auto& bb = *cb.attached->binding_;
      Vec3 p;
      Quat r;
      RelativePose(c->transform(), c->center_, cb.attached->transform(), p, r);
      if (p == cb.childPosition && r == cb.childRotation) continue;
      cb.childPosition = p;
      cb.childRotation = r;
      if (bb.compound && cb.childIndex >= 0) {
        bb.compound->updateChildTransform(cb.childIndex, ToBt(p - bb.com, r), true);
        if (bb.rigid) bb.rigid->activate(true);
        aabbsStale_ = true;
      }
    }
  }
  for (Rigidbody* b : bodies_) {
    auto& bb = *b->binding_;
    if (!bb.inWorld || b->isKinematic_) continue;
    const Transform& t = b->transform();
    Vec3 p = t.position();
    Quat r = t.rotation();
    if (p == bb.syncedPosition && r == bb.syncedRotation) continue;
    // Moved by game code: teleport, keeping the velocity.
    bb.syncedPosition = p;
    bb.syncedRotation = r;
    btTransform pose = BodyPose(t, bb.com);
    bb.rigid->setWorldTransform(pose);
    bb.rigid->setInterpolationWorldTransform(pose);
    bb.rigid->activate(true);
    world_->updateSingleAabb(bb.rigid.get());
  }
}

void PhysicsWorld::SyncTransforms() {
  ResolveStructure();
  SyncPoses();
}

// ---------------------------------------------------------------------------
// Joints

void PhysicsWorld::TryConnect(Joint& j) {
  auto& jb = *j.binding_;
  if (jb.constraint || j.broken_) return;
  Rigidbody* a = j.body();
  Rigidbody* b = j.connectedBody.get();
  if (!a || !b || a == b || a->world_ != this || b->world_ != this) return;
  if (!a->binding_->inWorld || !b->binding_->inWorld) return;
  btTransform poseA = EntityPose(a->transform());
  btTransform poseB = EntityPose(b->transform());
  if (!jb.framesRecorded || jb.a != a || jb.b != b) {
    jb.frameA.setIdentity();
    if (auto* cj = dynamic_cast<CharacterJoint*>(&j)) {
      btVector3 x = ToBt(cj->axis);
      btVector3 y = ToBt(cj->swingAxis);
      x = x.length2() > 1e-12f ? x.normalized() : btVector3(1, 0, 0);
      y = (y - x * x.dot(y));
      y = y.length2() > 1e-12f ? y.normalized() : x.cross(btVector3(0, 0, 1)).normalized();
      btVector3 z = x.cross(y);
      jb.frameA.setBasis(
          btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z()));
      jb.frameA.setOrigin(ToBt(Vec3::Scale(a->transform().lossyScale(), cj->anchor)));
    }
    jb.frameB = poseB.inverse() * poseA * jb.frameA;
    jb.framesRecorded = true;
  }
  jb.a = a;
  jb.b = b;
  auto comFrame = [](const Rigidbody& body, const btTransform& entityFrame) {
    btTransform shift(btQuaternion::getIdentity(), -ToBt(body.binding_->com));
    return shift * entityFrame;
  };
  btTransform fa = comFrame(*a, jb.frameA), fb = comFrame(*b, jb.frameB);
  btRigidBody& ra = *a->binding_->rigid;
  btRigidBody& rb = *b->binding_->rigid;
  if (auto* cj = dynamic_cast<CharacterJoint*>(&j)) {
    auto cone = std::make_unique<btConeTwistConstraint>(ra, rb, fa, fb);
    constexpr float kRad = 3.14159265358979323846f / 180.0f;
    cone->setLimit(cj->swing1Limit * kRad, cj->swing2Limit * kRad, cj->twistLimit * kRad);
    jb.constraint = std::move(cone);
  } else {
    jb.constraint = std::make_unique<btFixedConstraint>(ra, rb, fa, fb);
  }
  // Bullet breaks a constraint when one of its rows needs more impulse than this.
  if (std::isfinite(j.breakForce))
    jb.constraint->setBreakingImpulseThreshold(std::max(0.0f, j.breakForce) * fixedDeltaTime());
  jb.feedback = btJointFeedback();
  jb.constraint->enableFeedback(true);
  jb.constraint->setJointFeedback(&jb.feedback);
  world_->addConstraint(jb.constraint.get(), true);
  ra.activate(true);
  rb.activate(true);
}

void PhysicsWorld::Disconnect(Joint& j) {
  auto& jb = *j.binding_;
  if (!jb.constraint) return;
  world_->removeConstraint(jb.constraint.get());
  for (Rigidbody* body : {jb.a, jb.b})
    if (body && body->binding_ && body->binding_->rigid) body->binding_->rigid->activate(true);
  jb.constraint.reset();
  structureDirty_ = true;  // made again when both bodies are back
}

void PhysicsWorld::DisconnectJointsOf(Rigidbody& body) {
  for (Joint* j : joints_) {
    auto& jb = *j->binding_;
    if (jb.constraint && (jb.a == &body || jb.b == &body)) Disconnect(*j);
  }
}

void PhysicsWorld::CheckJoints(float dt) {
  for (Joint* j : joints_) {
    auto& jb = *j->binding_;
    if (!jb.constraint || jb.constraint->isEnabled()) continue;
    (void)dt;
    float force = jb.feedback.m_appliedForceBodyA.length();
    j->broken_ = true;
    Disconnect(*j);
    Event e{};
    e.kind = EventKind::JointBreak;
    e.joint = j;
    e.force = std::max(force, j->breakForce);
    events_.push_back(e);
  }
}

// ---------------------------------------------------------------------------
// Body parts

void PhysicsWorld::DriveBone(BonePhysics& bone, float dt) {
  Rigidbody* body = bone.GetComponent<Rigidbody>();
  if (!body || body->world_ != this || body->isKinematic_ || !body->binding_->inWorld) return;
  auto& bb = *body->binding_;
  btRigidBody& rigid = *bb.rigid;
  const Transform& t = bone.transform();
  const Transform* parent = t.parent();
  Vec3 targetPosition = parent ? parent->TransformPoint(bone.localPosition_) : bone.localPosition_;
  Quat targetRotation =
      (parent ? parent->rotation() * bone.localRotation_ : bone.localRotation_).Normalized();
  Vec3 targetCom = targetPosition + targetRotation * bb.com;
  if (!bone.hasPrevious_) {
    bone.previousTarget_ = targetCom;
    bone.previousTargetRotation_ = targetRotation;
    bone.hasPrevious_ = true;
  }
  btVector3 targetVelocity = ToBt((targetCom - bone.previousTarget_) / dt);
  btVector3 targetSpin =
      RotationVector(ToBt(targetRotation) * ToBt(bone.previousTargetRotation_).inverse()) / dt;
  bone.previousTarget_ = targetCom;
  bone.previousTargetRotation_ = targetRotation;

  // A stable (implicit) spring-damper: the acceleration that brings the error
  // to rest without overshooting for any step.
  float k = std::max(0.0f, bone.spring), c = std::max(0.0f, bone.damper);
  float denominator = 1 + c * dt + k * dt * dt;
  btVector3 error = ToBt(targetCom) - rigid.getCenterOfMassPosition();
  btVector3 velocityError = rigid.getLinearVelocity() - targetVelocity;
  btVector3 accel = (error * k - velocityError * (k * dt + c)) / denominator;
  if (body->useGravity_) accel -= rigid.getGravity();  // carries its own weight
  btQuaternion current = rigid.getOrientation();
  btVector3 angleError = RotationVector(ToBt(targetRotation) * current.inverse());
  btVector3 spinError = rigid.getAngularVelocity() - targetSpin;
  btVector3 angular = (angleError * k - spinError * (k * dt + c)) / denominator;
  if (error.length2() + angleError.length2() + velocityError.length2() + spinError.length2() <
      1e-10f)
    return;
  float mass = rigid.getMass();
  rigid.applyCentralForce(accel * mass);
  // Torque = inertia x angular acceleration, in the body's principal frame.
  const btMatrix3x3& basis = rigid.getWorldTransform().getBasis();
  btVector3 inertia = rigid.getLocalInertia();
  btVector3 local = basis.transpose() * angular;
  rigid.applyTorque(basis * (local * inertia));
  rigid.activate(true);
}

// ---------------------------------------------------------------------------
// Stepping

void PhysicsWorld::Step(int64_t frameDelta) {
  ENGINE_ASSERT(!stepping_, "PhysicsWorld::Step called from inside a physics notification");
  stepping_ = true;
  if (frameDelta > 0) accumulator_ += frameDelta * stepsPerSecond_;
  int64_t due = accumulator_ / kNanosPerSecond;
  accumulator_ -= due * kNanosPerSecond;
  int steps = static_cast<int>(std::min<int64_t>(due, maxStepsPerFrame_));
  lastFrameSteps_ = steps;
  if (steps > 0) {
    ResolveStructure();
    float dt = fixedDeltaTime();
    for (int i = 0; i < steps; ++i) FixedStep(dt);
    aabbsStale_ = true;  // the boxes are of the poses before the last step's motion
  }
  bool any = !events_.empty();
  try {
    Deliver();
  } catch (...) {
    stepping_ = false;
    throw;
  }
  stepping_ = false;
  if (any) ResolveStructure();  // handlers may have moved things around
}

void PhysicsWorld::FixedStep(float dt) {
  SyncPoses();
  for (BonePhysics* d : drives_) DriveBone(*d, dt);
  for (Rigidbody* b : bodies_) {
    auto& bb = *b->binding_;
    if (!bb.inWorld) continue;
    bb.preStepLinear = ToEngine(bb.rigid->getLinearVelocity());
    bb.preStepAngular = ToEngine(bb.rigid->getAngularVelocity());
  }
  world_->stepSimulation(dt, 0, dt);
  ++stepCount_;
  WriteBack();
  CheckJoints(dt);
  CollectPairs();
  DiffPairs();
}

void PhysicsWorld::WriteBack() {
  for (Rigidbody* b : bodies_) {
    auto& bb = *b->binding_;
    if (!bb.inWorld || b->isKinematic_ || !bb.rigid->isActive()) continue;
    const btTransform& pose = bb.rigid->getWorldTransform();
    Vec3 position = ToEngine(pose.getOrigin() - pose.getBasis() * ToBt(bb.com));
    Quat rotation = ToEngine(pose.getRotation());
    Transform& t = b->transform();
    t.SetPosition(position);
    t.SetRotation(rotation);
    bb.syncedPosition = t.position();
    bb.syncedRotation = t.rotation();
  }
}

Collider* PhysicsWorld::ColliderOf(const ObjectInfo& info, int childIndex) const {
  if (info.collider || info.kind != ObjectKind::Body) return info.collider;
  const BodyBinding& bb = *info.body->binding_;
  if (childIndex < 0 || childIndex >= static_cast<int>(bb.solids.size())) return nullptr;
  return bb.solids[static_cast<size_t>(childIndex)];
}

Vec3 PhysicsWorld::PreStepVelocityAt(const Rigidbody* body, const Vec3& point) const {
  if (!body || !body->binding_ || !body->binding_->inWorld) return {};
  const BodyBinding& bb = *body->binding_;
  Vec3 arm = point - ToEngine(bb.rigid->getCenterOfMassPosition());
  return bb.preStepLinear + Vec3::Cross(bb.preStepAngular, arm);
}

// Only which colliders touch is gathered for every pair; the contact points
// (and the relative velocity) of a pair are read from the manifolds when its
// contact begins, the only time they are delivered.
void PhysicsWorld::CollectPairs() {
  touches_.clear();
  current_.clear();
  int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    if (points == 0) continue;
    auto* info0 = static_cast<const ObjectInfo*>(m->getBody0()->getUserPointer());
    auto* info1 = static_cast<const ObjectInfo*>(m->getBody1()->getUserPointer());
    if (!info0 || !info1) continue;
    auto compound = [](const ObjectInfo& info) {
      return info.kind == ObjectKind::Body && !info.collider;
    };
    bool perPoint = compound(*info0) || compound(*info1);
    for (int p = 0; p < points; ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      if (pt.getDistance() > 0) continue;
      Collider* c0 = ColliderOf(*info0, pt.m_index0);
      Collider* c1 = ColliderOf(*info1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      if (c0->serial_ < c1->serial_)
        touches_.push_back({c0->serial_, c1->serial_, c0, c1, i, perPoint ? p : -1, false});
      else
        touches_.push_back({c1->serial_, c0->serial_, c1, c0, i, perPoint ? p : -1, true});
      if (!perPoint) break;
    }
  }
  std::sort(touches_.begin(), touches_.end(), [](const Touch& x, const Touch& y) {
    if (x.lo != y.lo) return x.lo < y.lo;
    if (x.hi != y.hi) return x.hi < y.hi;
    return x.manifold != y.manifold ? x.manifold < y.manifold : x.point < y.point;
  });
  for (size_t i = 0; i < touches_.size();) {
    const Touch& first = touches_[i];
    Pair pair;
    pair.lo = first.lo;
    pair.hi = first.hi;
    pair.a = first.a;
    pair.b = first.b;
    pair.bodyA = first.a->binding_->attached;
    pair.bodyB = first.b->binding_->attached;
    pair.trigger = first.a->binding_->trigger || first.b->binding_->trigger;
    pair.touchBegin = static_cast<uint32_t>(i);
    while (i < touches_.size() && touches_[i].lo == pair.lo && touches_[i].hi == pair.hi) ++i;
    pair.touchCount = static_cast<uint32_t>(i) - pair.touchBegin;
    current_.push_back(pair);
  }
}

void PhysicsWorld::GatherContacts(const Pair& pair) {
  for (uint32_t t = 0; t < pair.touchCount; ++t) {
    const Touch& touch = touches_[pair.touchBegin + t];
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(touch.manifold);
    int begin = touch.point < 0 ? 0 : touch.point;
    int end = touch.point < 0 ? m->getNumContacts() : touch.point + 1;
    for (int p = begin; p < end; ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      if (pt.getDistance() > 0) continue;
      ContactPoint cp;
      cp.point = ToEngine((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      cp.separation = pt.getDistance();
      Vec3 normalOnB = ToEngine(pt.m_normalWorldOnB);  // from the second object toward the first
      cp.normal = touch.aIsBody1 ? -normalOnB : normalOnB;
      eventContacts_.push_back(cp);
    }
  }
}

void PhysicsWorld::DiffPairs() {
  auto before = [](const Pair& x, const Pair& y) {
    return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi;
  };
  auto emit = [&](const Pair& p, bool begin) {
    Event e{};
    e.kind = p.trigger ? (begin ? EventKind::TriggerEnter : EventKind::TriggerExit)
                       : (begin ? EventKind::CollisionBegin : EventKind::CollisionEnd);
    e.a = p.a;
    e.b = p.b;
    e.bodyA = p.bodyA;
    e.bodyB = p.bodyB;
    if (begin && !p.trigger) {
      e.contactsA = static_cast<uint32_t>(eventContacts_.size());
      GatherContacts(p);
      e.contactCount = static_cast<uint32_t>(eventContacts_.size()) - e.contactsA;
      e.contactsB = static_cast<uint32_t>(eventContacts_.size());
      for (uint32_t k = 0; k < e.contactCount; ++k) {
        ContactPoint flipped = eventContacts_[e.contactsA + k];
        flipped.normal = -flipped.normal;
        eventContacts_.push_back(flipped);
      }
      if (e.contactCount > 0) {
        const Vec3& at = eventContacts_[e.contactsA].point;
        e.relativeVelocity =
            PreStepVelocityAt(p.bodyB.raw(), at) - PreStepVelocityAt(p.bodyA.raw(), at);
      }
    }
    events_.push_back(e);
  };
  size_t i = 0, j = 0;
  while (i < previous_.size() || j < current_.size()) {
    if (j == current_.size() || (i < previous_.size() && before(previous_[i], current_[j]))) {
      emit(previous_[i++], false);
    } else if (i == previous_.size() || before(current_[j], previous_[i])) {
      emit(current_[j++], true);
    } else {
      ++i;
      ++j;
    }
  }
  previous_.swap(current_);
}

// ---------------------------------------------------------------------------
// Notifications

template <class Handler, class Call>
void PhysicsWorld::DeliverToEntity(Entity& entity, const Collider& self, const Collider& other,
                                   const char* notification, Call&& call) {
  handlerScratch_.clear();
  for (auto& c : entity.components())
    if (dynamic_cast<Handler*>(c.get())) handlerScratch_.emplace_back(c.get());
  for (size_t i = 0; i < handlerScratch_.size(); ++i) {
    if (Doomed(&self) || Doomed(&other)) return;
    Component* c = handlerScratch_[i].get();
    if (!c || !c->IsActiveAndEnabled() || c->IsDestroying()) continue;
    Handler* handler = dynamic_cast<Handler*>(c);
    Guarded(c, notification, [&] { call(*handler); });
  }
  handlerScratch_.clear();
}

void PhysicsWorld::DeliverSide(const Event& e, bool sideA) {
  Collider* self = sideA ? e.a.get() : e.b.get();
  Collider* other = sideA ? e.b.get() : e.a.get();
  if (Doomed(self) || Doomed(other)) return;
  Rigidbody* selfBody = sideA ? e.bodyA.get() : e.bodyB.get();
  Rigidbody* otherBody = sideA ? e.bodyB.get() : e.bodyA.get();
  Entity* targets[2] = {&self->entity(), nullptr};
  if (selfBody && &selfBody->entity() != &self->entity()) targets[1] = &selfBody->entity();
  Collision collision;
  collision.collider = other;
  collision.rigidbody = otherBody;
  collision.thisCollider = self;
  if (e.contactCount > 0)
    collision.contacts = std::span<const ContactPoint>(
        eventContacts_.data() + (sideA ? e.contactsA : e.contactsB), e.contactCount);
  collision.relativeVelocity = sideA ? e.relativeVelocity : -e.relativeVelocity;
  for (Entity* target : targets) {
    if (!target || Doomed(self) || Doomed(other)) continue;
    switch (e.kind) {
      case EventKind::CollisionBegin:
        DeliverToEntity<CollisionHandler>(
            *target, *self, *other, "OnCollisionBegin",
            [&](CollisionHandler& h) { h.OnCollisionBegin(collision); });
        break;
      case EventKind::CollisionEnd:
        DeliverToEntity<CollisionHandler>(
            *target, *self, *other, "OnCollisionEnd",
            [&](CollisionHandler& h) { h.OnCollisionEnd(collision); });
        break;
      case EventKind::TriggerEnter:
        DeliverToEntity<TriggerHandler>(*target, *self, *other, "OnTriggerEnter",
                                        [&](TriggerHandler& h) { h.OnTriggerEnter(*other); });
        break;
      case EventKind::TriggerExit:
        DeliverToEntity<TriggerHandler>(*target, *self, *other, "OnTriggerExit",
                                        [&](TriggerHandler& h) { h.OnTriggerExit(*other); });
        break;
      case EventKind::JointBreak:
        break;
    }
  }
}

void PhysicsWorld::Deliver() {
  for (size_t i = 0; i < events_.size(); ++i) {
    const Event& e = events_[i];
    if (e.kind == EventKind::JointBreak) {
      Joint* joint = e.joint.get();
      if (!joint || joint->IsDestroying()) continue;
      handlerScratch_.clear();
      for (auto& c : joint->entity().components())
        if (dynamic_cast<JointBreakHandler*>(c.get())) handlerScratch_.emplace_back(c.get());
      for (size_t k = 0; k < handlerScratch_.size(); ++k) {
        Component* c = handlerScratch_[k].get();
        if (!c || !c->IsActiveAndEnabled() || c->IsDestroying() || !e.joint) continue;
        auto* handler = dynamic_cast<JointBreakHandler*>(c);
        Guarded(c, "OnJointBreak", [&] { handler->OnJointBreak(*joint, e.force); });
      }
      handlerScratch_.clear();
      if (Joint* still = e.joint.get()) scene_.Destroy(still);
      continue;
    }
    DeliverSide(e, true);
    DeliverSide(e, false);
  }
  events_.clear();
  eventContacts_.clear();
}

// ---------------------------------------------------------------------------
// Queries

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance,
                                                uint32_t layerMask, QueryTriggers triggers) {
  EnsureStructure();
  if (aabbsStale_) {
    world_->updateAabbs();
    aabbsStale_ = false;
  }
  if (!(maxDistance >= 0)) return std::nullopt;
  btVector3 direction = ToBt(ray.direction);
  float length2 = direction.length2();
  if (!(length2 > 1e-24f) || !std::isfinite(length2)) return std::nullopt;
  direction /= std::sqrt(length2);
  btVector3 origin = ToBt(ray.origin);
  // The segment cast: up to maxDistance, or to the far side of everything.
  btVector3 worldMin, worldMax;
  broadphase_->getBroadphaseAabb(worldMin, worldMax);
  if (worldMin.x() > worldMax.x()) return std::nullopt;  // empty
  float reach = 0;
  for (int corner = 0; corner < 8; ++corner) {
    btVector3 p((corner & 1) ? worldMax.x() : worldMin.x(),
                (corner & 2) ? worldMax.y() : worldMin.y(),
                (corner & 4) ? worldMax.z() : worldMin.z());
    reach = std::max(reach, (p - origin).length());
  }
  // A little beyond maxDistance: Bullet misses a surface at the very end of
  // the segment, so the cast goes on and a hit past maxDistance is refused.
  float length = std::min(maxDistance * (1 + 1e-5f) + 1e-4f, reach + 1.0f);
  btVector3 to = origin + direction * length;
  RayQuery query(*this, origin, to, layerMask, triggers == QueryTriggers::Collide);
  world_->rayTest(origin, to, query);
  if (!query.hasHit() || !query.collider()) return std::nullopt;
  float distance = query.m_closestHitFraction * length;
  // Rounding in the fraction is no reason to lose a surface at maxDistance.
  if (distance > maxDistance) {
    if (distance > maxDistance * (1 + 1e-6f)) return std::nullopt;
    distance = maxDistance;
  }
  RaycastHit hit;
  hit.collider = query.collider();
  hit.rigidbody = query.body();
  hit.distance = distance;
  hit.point = ToEngine(origin + direction * distance);
  hit.normal = ToEngine(query.m_hitNormalWorld);
  return hit;
}

}  // namespace engine

/*
 * Runs a scene's rigid bodies on Bullet and keeps the two in step. Joining components are just
 * listed and flagged; ResolveStructure later builds their shapes, bodies and constraints in one
 * catch-up. Step turns frame time into fixed steps, and each FixedStep copies moved transforms
 * into Bullet, drives body parts, simulates, writes poses back and gathers contacts and broken
 * joints. Notifications wait until the last step is done. Bullet holds raw pointers to what the
 * bindings own, so an object must leave the Bullet world before its binding is freed.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/console.h"
#include "platform/physics/bone_physics.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact_tracker.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/entity.h"
#include "platform/scene/scene.h"

namespace engine {

namespace physics_detail {

// "Root/Arm/Hand": an entity's place in its tree, for content errors.
namespace {

constexpr int64_t kNanosPerSecond = 1'000'000'000;
// Numbers start at 1, since a serial of 0 marks a component not numbered yet. A component keeps
// its number when it leaves and joins again, so orders sorted by it stay the same.
uint64_t g_nextSerial = 0;  // creation order of colliders and bodies (main thread)

// PlaceParts uses the volume as a part's weight, so what counts is the ratio between the parts of
// a body.
float Volume(const ColliderGeometry& g) {
  constexpr float kPi = 3.14159265358979323846f;
  switch (g.shape) {
    case ColliderShape::Box:
      return 8 * g.halfExtents.x * g.halfExtents.y * g.halfExtents.z;
    case ColliderShape::Sphere:
      return 4.0f / 3.0f * kPi * g.radius * g.radius * g.radius;
    case ColliderShape::Capsule:
      // A cylinder plus one whole ball from the two caps: radius 0.5 and halfHeight 0.5 give pi x
      // 0.25 x 1.667, about 1.31.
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
      // A smallest half extent of 0.05 gives a margin of 0.025; from 0.08 up the margin is 0.04.
      box->setMargin(std::min(0.04f, smallest * 0.5f));
      shape = std::move(box);
      break;
    }
    case ColliderShape::Sphere:
      shape = std::make_unique<btSphereShape>(g.radius);
      break;
    case ColliderShape::Capsule: {
      // Bullet's capsule height runs between the centres of the caps and leaves the caps
      // themselves out.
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

// A mirrored entity has a negative scale, but a shape's size cannot be negative, so the signs are
// dropped.
Vec3 AbsScale(const Transform& t) {
  Vec3 s = t.lossyScale();
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

// A root has depth 0, and Hand in Root/Arm/Hand has depth 2. ResolveStructure sorts the bodies by
// it.
int Depth(const Transform& t) {
  int depth = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++depth;
  return depth;
}

// Bullet asks this for each pair of parts when a compound body meets another
// object: the body's broadphase entry stands for all its layers, so here each
// part's own layer is held against the other's. Shapes that are not our
// colliders' (another user of Bullet in the process) always meet.
bool ChildShapesMeet(const btCollisionShape* a, const btCollisionShape* b) {
  if (a->getUserIndex() != kColliderShapeTag || b->getUserIndex() != kColliderShapeTag) return true;
  // The user pointer is known to be a ColliderBinding only once the tag has been checked, so this
  // cast must stay below that test.
  const auto& x = *static_cast<const ColliderBinding*>(a->getUserPointer());
  const auto& y = *static_cast<const ColliderBinding*>(b->getUserPointer());
  // A part on a layer outside 0..31 has no layer bit and an empty mask, so it meets no other
  // collider here.
  return (x.layerBits & y.maskBits) != 0 && (y.layerBits & x.maskBits) != 0;
}

// These hooks are globals that all Bullet worlds in the process share. One that is already set is
// left alone, so making a second PhysicsWorld changes nothing.
void InstallChildShapeFilter() {
  if (!gCompoundChildShapePairCallback) gCompoundChildShapePairCallback = &ChildShapesMeet;
  if (!gCompoundCompoundChildShapePairCallback)
    gCompoundCompoundChildShapePairCallback = &ChildShapesMeet;
}

}  // namespace

}  // namespace physics_detail

using namespace physics_detail;

// ---------------------------------------------------------------------------
// Construction

PhysicsWorld::PhysicsWorld(Scene& scene, const PhysicsSettings& settings)
    : scene_(scene), contacts_(std::make_unique<ContactTracker>()) {
  // Built from the bottom up, because each piece is handed to the next as a raw pointer.
  configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                     solver_.get(), configuration_.get());
  // The pair cache asks this filter instead of Bullet's own group and mask test, which is why
  // objects are added with AllFilter on both sides.
  filter_ = std::make_unique<OverlapFilter>();
  filter_->pairs = world_->getPairCache();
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

// Joints go first, since their constraints refer to both bodies. Colliders go before bodies,
// because Detach edits the list of solids in the body's binding.
PhysicsWorld::~PhysicsWorld() {
  // The service is cleared only if it is still this world; another may have taken the place since.
  if (scene_.Service<PhysicsWorld>() == this) scene_.SetService<PhysicsWorld>(nullptr);
  while (!joints_.empty()) RemoveJoint(*joints_.back());
  for (BonePhysics* d : drives_) d->world_ = nullptr;
  drives_.clear();
  while (!colliders_.empty()) RemoveCollider(*colliders_.back());
  while (!bodies_.empty()) RemoveBody(*bodies_.back());
}

// A rate or step cap out of range is refused with a warning and the old value stays, while the
// other settings still take effect.
void PhysicsWorld::ApplySettings(const PhysicsSettings& settings) {
  if (settings.stepsPerSecond >= 1 &&
      settings.stepsPerSecond <= PhysicsSettings::kMaxStepsPerSecond) {
    // The accumulator counts nanoseconds times the step rate, so what is left in it means nothing
    // at another rate.
    if (settings.stepsPerSecond != stepsPerSecond_) accumulator_ = 0;
    stepsPerSecond_ = settings.stepsPerSecond;
  } else {
    Console::Warning("PhysicsWorld: stepsPerSecond must be 1 to " +
                     std::to_string(PhysicsSettings::kMaxStepsPerSecond) + "; kept " +
                     std::to_string(stepsPerSecond_));
  }
  if (settings.maxStepsPerFrame >= 1 &&
      settings.maxStepsPerFrame <= PhysicsSettings::kMaxStepsPerFrameLimit)
    maxStepsPerFrame_ = settings.maxStepsPerFrame;
  else
    Console::Warning("PhysicsWorld: maxStepsPerFrame must be 1 to " +
                     std::to_string(PhysicsSettings::kMaxStepsPerFrameLimit) + "; kept " +
                     std::to_string(maxStepsPerFrame_));
  SetGravity(settings.gravity);
  for (const auto& pair : settings.ignoredLayerPairs)
    if (!LayerCollisionMatrix::Valid(pair.layerA) || !LayerCollisionMatrix::Valid(pair.layerB))
      Console::Warning("PhysicsWorld: ignored layer pair (" + std::to_string(pair.layerA) + ", " +
                       std::to_string(pair.layerB) + ") names a layer outside 0..31");
  SetLayerMatrix(settings.LayerMatrix());
}

// Bullet's own setter passes gravity on only to bodies that are awake. Each body that uses gravity
// is therefore told and woken here, or a sleeping one would go on resting under the old value.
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
  // Settings applied again with the same layers stop here and cost no new filing.
  if (matrix == matrix_) return;
  matrix_ = matrix;
  ++matrixVersion_;  // every object is filed again with its new masks
  structureDirty_ = true;
}

// An invalid layer leaves the copy unchanged, and SetLayerMatrix then does nothing.
void PhysicsWorld::SetLayerCollision(int32_t a, int32_t b, bool collides) {
  LayerCollisionMatrix m = matrix_;
  m.SetCollides(a, b, collides);
  SetLayerMatrix(m);
}

// Counts bodies and standalone static or trigger objects. A body of several colliders counts once,
// and one waiting for the next catch-up not at all.
int PhysicsWorld::simulatedObjectCount() const {
  return world_->getNumCollisionObjects();
}

int PhysicsWorld::constraintCount() const {
  return world_->getNumConstraints();
}

size_t PhysicsWorld::touchingPairCount() const {
  return contacts_->touchingPairCount();
}

// ---------------------------------------------------------------------------
// Membership

void PhysicsWorld::AddCollider(Collider& c) {
  // The Bullet side is left to ResolveStructure, which works out shape and body together. Joining
  // twice does nothing, and a collider from another world leaves that one first.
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
  // Must come before the binding is freed, since Bullet still points at the shape and object it
  // owns.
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
  // emplace keeps an entry that is already there, so of two bodies on one entity the first gets
  // the colliders.
  bodyByEntity_.emplace(&b.entity(), &b);
  bodyOrderDirty_ = true;
  structureDirty_ = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& b) {
  if (b.world_ != this) return;
  auto& bb = *b.binding_;
  // The constraints refer to the btRigidBody that is freed with this binding, so they go first.
  DisconnectJointsOf(b);
  if (bb.inWorld) world_->removeRigidBody(bb.rigid.get());
  bb.inWorld = false;
  // Its colliders move to another body or become static at the next catch-up.
  for (Collider* c : colliders_) {
    auto& cb = *c->binding_;
    // Every collider of this body ends up neither placed nor in a body, which makes the next
    // ResolveStructure attach it anew. That includes triggers, whose standalone objects name this
    // body in their info.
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
  // A drive has no Bullet object of its own, so no catch-up is asked for; DriveBone looks up the
  // body at each step.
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
  // The nearest body wins, from the collider's own entity upward: a collider on Hand in
  // Root/Arm/Hand goes to Hand's body, else Arm's, else Root's. Null means it stands alone.
  for (const Transform* t = &c.transform(); t; t = t->parent())
    if (auto it = bodyByEntity_.find(&t->entity()); it != bodyByEntity_.end()) return it->second;
  return nullptr;
}

// Takes the body out of the Bullet world at once, and RebuildBody puts it back. The btRigidBody
// itself is kept, so constraints that refer to it stay valid in between.
void PhysicsWorld::Invalidate(Rigidbody& b) {
  auto& bb = *b.binding_;
  if (bb.inWorld) world_->removeRigidBody(bb.rigid.get());
  bb.inWorld = false;
  bb.info.collider = nullptr;  // its solids may be changing
  bb.dirty = true;
  structureDirty_ = true;
}

// Works from any state: standalone, part of a body, or neither. The shape is kept, because Attach
// can use it again if the geometry is the same.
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
  // A trigger gets an object of its own even under a body, since Bullet's no-response flag holds
  // for a whole object and not for one part of a compound.
  if (body && !cb.trigger) {
    auto& solids = body->binding_->solids;
    // Kept in serial order, so the order of the compound's children does not depend on when each
    // collider was attached.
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
  // Placed before it is added, so that the broadphase makes its box from the right pose. As
  // cb.placed is still false, PlaceStandalone writes the pose without comparing and does not
  // update a box that is not there yet.
  PlaceStandalone(c);
  world_->addCollisionObject(cb.object.get(), btBroadphaseProxy::AllFilter,
                             btBroadphaseProxy::AllFilter);
  // Static objects sleep (they never move by themselves); triggers stay awake.
  cb.object->forceActivationState(cb.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  cb.placed = true;
}

void PhysicsWorld::PlaceStandalone(Collider& c) {
  auto& cb = *c.binding_;
  Vec3 p = c.worldCenter();
  Quat r = c.worldRotation();
  if (cb.placed && p == cb.placedPosition && r == cb.placedRotation) return;
  cb.placedPosition = p;
  cb.placedRotation = r;
  cb.object->setWorldTransform(ToBt(p, r));
  cb.object->setInterpolationWorldTransform(cb.object->getWorldTransform());
  if (cb.placed) world_->updateSingleAabb(cb.object.get());
}

// The order matters: attaching colliders marks their bodies dirty, dirty bodies are then rebuilt,
// and joints come last because TryConnect needs both bodies in the world.
void PhysicsWorld::ResolveStructure() {
  // Without a change of membership, settings or a collider's own fields,
  // only colliders that were re-parented or rescaled (they or an ancestor)
  // or changed layer since the last check can need anything.
  const bool everything = structureDirty_;
  // Cleared before the work, so that a flag set again by Attach, Detach or Disconnect below lasts
  // until the next call.
  structureDirty_ = false;
  const uint64_t stamp = Transform::CurrentStamp();
  for (Collider* c : colliders_) {
    auto& cb = *c->binding_;
    int32_t layer = c->entity().layer();
    if (!everything && (cb.placed || cb.inBody) && layer == cb.layer &&
        !c->transform().ReshapedSince(cb.resolvedStamp))
      continue;
    cb.resolvedStamp = stamp;
    Rigidbody* body = ResolveBody(*c);
    ColliderGeometry geometry = c->Geometry(AbsScale(c->transform()));
    bool present = cb.placed || cb.inBody;
    bool reshape = !cb.shape || !(geometry == cb.geometry);
    // Even on a full pass a collider that matches what was filed is left as it is, so a set flag
    // costs a comparison and not a rebuild.
    if (present && !reshape && body == cb.attached && layer == cb.layer &&
        c->isTrigger_ == cb.trigger && c->center_ == cb.center &&
        cb.matrixVersion == matrixVersion_)
      continue;
    // Has to run before the shape is replaced below, while the Bullet object or body still points
    // at the old one.
    Detach(*c);
    if (reshape) {
      cb.geometry = geometry;
      cb.shape = MakeShape(geometry);
      // ChildShapesMeet finds its way back from a shape to the binding through these two, and a
      // new shape has neither.
      cb.shape->setUserPointer(&cb);
      cb.shape->setUserIndex(kColliderShapeTag);
      cb.volume = Volume(geometry);
    }
    cb.layer = layer;
    // Layer 8 gives 256. Shifting by a number outside 0..31 is undefined, so such a layer gets no
    // bit.
    cb.layerBits = LayerCollisionMatrix::Valid(layer) ? 1u << layer : 0;
    cb.maskBits = matrix_.Mask(layer);
    cb.trigger = c->isTrigger_;
    cb.center = c->center_;
    cb.matrixVersion = matrixVersion_;
    Attach(*c, body);
  }
  // Parents write their pose back before their children.
  for (Rigidbody* b : bodies_) {
    // Compared on each call, so a body that was re-parented is noticed even when structureDirty_
    // was not set.
    int depth = Depth(b->transform());
    if (depth != b->binding_->depth) {
      b->binding_->depth = depth;
      bodyOrderDirty_ = true;
    }
  }
  if (bodyOrderDirty_) {
    // Moving a parent carries its children along, so a child written first would be shifted off
    // its pose again. The serial settles ties, because std::sort does not keep equal elements in
    // order.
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
  // PlaceParts overwrites the centre, and the old one is needed twice: to carry the velocity over
  // in ApplyMotion and to tell whether the joints must be remade.
  const Vec3 oldCom = bb.com;
  PlaceParts(b);
  btCollisionShape* shape = BuildShape(bb);
  ApplyMotion(b, shape, oldCom);
  FileBodyLayers(bb);
  btRigidBody& rigid = *bb.rigid;
  const bool kinematic = b.isKinematic_;
  // Adding gives a body that uses gravity the world's present value. One that does not is skipped
  // by its flag and set to zero below, which clears what an earlier setting left.
  world_->addRigidBody(&rigid, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  if (!b.useGravity_ || kinematic) rigid.setGravity(btVector3(0, 0, 0));
  // A kinematic body must not fall asleep, because its transform may move it at any time.
  rigid.forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  rigid.setDeactivationTime(0);
  bb.inWorld = true;
  bb.dirty = false;
  // Constraints hold frames about the centre of mass: make them anew if it moved.
  if (!(bb.com == oldCom)) DisconnectJointsOf(b);
}

// The parts' poses in the body's frame, and the centre of mass.
void PhysicsWorld::PlaceParts(Rigidbody& b) {
  auto& bb = *b.binding_;
  const Transform& frame = b.transform();
  float totalVolume = 0;
  Vec3 weighted;
  for (Collider* c : bb.solids) {
    auto& cb = *c->binding_;
    RelativePose(c->transform(), c->center_, frame, cb.childPosition, cb.childRotation);
    // A part without volume still weighs a little, so the total of a body with solids is never
    // zero.
    float w = cb.volume > 0 ? cb.volume : 1e-6f;
    weighted += cb.childPosition * w;
    totalVolume += w;
  }
  // The parts count as equally dense: volumes of 3 and 1 at x = 0 and x = 4 put the centre at x =
  // 1.
  bb.com = bb.solids.empty() ? Vec3{} : weighted / totalVolume;
}

// The body's shape: its one part's own, a compound of its parts about the
// centre of mass, or a small placeholder ball for a body without parts.
btCollisionShape* PhysicsWorld::BuildShape(BodyBinding& bb) {
  // The btRigidBody may still point at the old compound until ApplyMotion sets the new shape. That
  // holds because RebuildBody has already taken the body out of the world.
  bb.compound.reset();
  // A lone part on the body's own entity has its centre at the centre of mass, so it needs no
  // compound to offset it.
  bb.direct = bb.solids.size() == 1 && bb.solids.front()->binding_->onBodyEntity;
  bb.info.collider = bb.direct ? bb.solids.front() : nullptr;
  if (bb.direct) {
    auto& cb = *bb.solids.front()->binding_;
    cb.childIndex = -1;
    return cb.shape.get();
  }
  if (!bb.solids.empty()) {
    // With more than 8 parts the compound keeps a tree of their boxes; with fewer, Bullet goes
    // through them in turn.
    bb.compound =
        std::make_unique<btCompoundShape>(bb.solids.size() > 8, static_cast<int>(bb.solids.size()));
    for (Collider* c : bb.solids) {
      auto& cb = *c->binding_;
      // Read before the part is added, so the count is the index it is about to get.
      cb.childIndex = bb.compound->getNumChildShapes();
      bb.compound->addChildShape(ToBt(cb.childPosition - bb.com, cb.childRotation), cb.shape.get());
    }
    return bb.compound.get();
  }
  // Bullet needs some shape on every body. The ball belongs to no collider, and FileBodyLayers
  // leaves such a body without layer bits.
  if (!bb.placeholder) bb.placeholder = std::make_unique<btSphereShape>(0.05f);
  return bb.placeholder.get();
}

// Mass, inertia and the kind of body; its pose, gravity, damping and the
// axes it may move and turn about.
void PhysicsWorld::ApplyMotion(Rigidbody& b, btCollisionShape* shape, const Vec3& oldCom) {
  auto& bb = *b.binding_;
  const Transform& frame = b.transform();
  bool kinematic = b.isKinematic_;
  // Bullet takes a mass of 0 as immovable. That suits a kinematic body, while a dynamic one is
  // held above zero so that it can still move.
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
  // setMassProps has just set the static flag if the mass is 0, so both flags are cleared here and
  // the kinematic one is put back when wanted.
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
    // A point at offset r from the centre moves at v + w x r: a spin of 2 about z and a shift of
    // 0.5 along x add 1 along y.
    rigid.setLinearVelocity(rigid.getLinearVelocity() + rigid.getAngularVelocity().cross(shift));
  }
  rigid.setCollisionFlags(flags);
  btTransform pose = BodyPose(frame, bb.com);
  rigid.setWorldTransform(pose);
  rigid.setInterpolationWorldTransform(pose);
  rigid.setCenterOfMassTransform(pose);
  // The baseline for SyncPoses, which takes any difference from it as a move by game code.
  bb.syncedPosition = frame.position();
  bb.syncedRotation = frame.rotation();
  if (b.useGravity_)
    rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
  else
    rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  // Bullet multiplies velocity by (1 - damping) to the power dt, which with this formula is
  // exp(-drag x dt) at any step rate. A drag of 1 gives 0.632 and leaves about 37% of the speed
  // after a second.
  auto damping = [](float drag) { return drag > 0 ? 1.0f - std::exp(-drag) : 0.0f; };
  rigid.setDamping(damping(b.drag_), damping(b.angularDrag_));
  rigid.setLinearFactor(btVector3(b.freezePositionX_ ? 0 : 1, b.freezePositionY_ ? 0 : 1,
                                  b.freezePositionZ_ ? 0 : 1));
  rigid.setAngularFactor(btVector3(b.freezeRotationX_ ? 0 : 1, b.freezeRotationY_ ? 0 : 1,
                                   b.freezeRotationZ_ ? 0 : 1));
  rigid.updateInertiaTensor();
  bb.info.dynamic = !kinematic;
}

// The layers of the body's parts, and those they meet, for the broadphase.
void PhysicsWorld::FileBodyLayers(BodyBinding& bb) {
  bb.info.layerBits = 0;
  bb.info.maskBits = 0;
  for (Collider* c : bb.solids) {
    int32_t layer = c->binding_->layer;
    if (!LayerCollisionMatrix::Valid(layer)) continue;
    // Parts on layers 0 and 3 give bits 1 + 8 = 9, and the mask is likewise the union of what
    // either one meets.
    bb.info.layerBits |= 1u << layer;
    bb.info.maskBits |= matrix_.Mask(layer);
  }
}

void PhysicsWorld::SyncPoses() {
  // Only colliders whose transforms moved since the last sync are placed.
  const uint64_t stamp = Transform::CurrentStamp();
  for (Collider* c : colliders_) {
    auto& cb = *c->binding_;
    if (!c->transform().MovedSince(cb.syncedStamp)) continue;
    cb.syncedStamp = stamp;
    if (cb.placed) {
      PlaceStandalone(*c);
    } else if (cb.inBody && !cb.onBodyEntity && cb.attached) {
      auto& bb = *cb.attached->binding_;
      Vec3 p;
      Quat r;
      RelativePose(c->transform(), c->center_, cb.attached->transform(), p, r);
      // When the whole body moves, its parts' transforms count as moved too, but a part with the
      // same pose relative to the body needs nothing.
      if (p == cb.childPosition && r == cb.childRotation) continue;
      cb.childPosition = p;
      cb.childRotation = r;
      if (bb.compound && cb.childIndex >= 0) {
        // The part moves about the centre of mass found at the last rebuild; mass, inertia and
        // joints are not worked out again.
        bb.compound->updateChildTransform(cb.childIndex, ToBt(p - bb.com, r), true);
        if (bb.rigid) bb.rigid->activate(true);
        aabbsStale_ = true;
      }
    }
  }
  for (Rigidbody* b : bodies_) {
    auto& bb = *b->binding_;
    // Kinematic bodies are left out because Bullet asks their motion state for the pose.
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
// Stepping

void PhysicsWorld::Step(int64_t frameDelta) {
  ENGINE_ASSERT(!stepping_, "PhysicsWorld::Step called from inside a physics notification");
  stepping_ = true;
  // Whole numbers keep the remainder exact. At 50 steps per second a frame of 16,000,000 ns adds
  // 800,000,000, so two such frames make one step and leave 600,000,000.
  if (frameDelta > 0) accumulator_ += frameDelta * stepsPerSecond_;
  int64_t due = accumulator_ / kNanosPerSecond;
  accumulator_ -= due * kNanosPerSecond;
  // All due steps have already left the accumulator, so those over the cap are lost: a stall of
  // one second at 50 per second makes 50 due, and a cap of 8 runs 8.
  int steps = static_cast<int>(std::min<int64_t>(due, maxStepsPerFrame_));
  lastFrameSteps_ = steps;
  if (steps > 0) {
    // Once is enough for all the steps, since notifications wait until after the loop.
    ResolveStructure();
    float dt = fixedDeltaTime();
    for (int i = 0; i < steps; ++i) FixedStep(dt);
    aabbsStale_ = true;  // the boxes are of the poses before the last step's motion
  }
  // Asked before Deliver, because the events may be gone afterwards.
  bool any = contacts_->hasEvents();
  try {
    contacts_->Deliver(scene_);
  } catch (...) {
    // Without this, an exception from a handler would leave the flag set and the next Step would
    // fail its assertion.
    stepping_ = false;
    throw;
  }
  stepping_ = false;
  if (any) ResolveStructure();  // handlers may have moved things around
}

void PhysicsWorld::FixedStep(float dt) {
  // Comes first, so that springs and solver start from the poses game code has set.
  SyncPoses();
  for (BonePhysics* d : drives_) DriveBone(*d, dt);
  for (Rigidbody* b : bodies_) {
    auto& bb = *b->binding_;
    if (!bb.inWorld) continue;
    // The solver changes velocities inside stepSimulation, so the values from before the step are
    // saved here.
    bb.preStepLinear = ToEngine(bb.rigid->getLinearVelocity());
    bb.preStepAngular = ToEngine(bb.rigid->getAngularVelocity());
  }
  // With 0 substeps Bullet takes dt as one whole step and keeps no clock of its own; Step has
  // already divided the time.
  world_->stepSimulation(dt, 0, dt);
  ++stepCount_;
  WriteBack();
  CheckJoints(dt);
  // Done at every step, because the next one changes the dispatcher's contacts.
  contacts_->Collect(*dispatcher_);
  contacts_->Diff(*dispatcher_);
}

void PhysicsWorld::WriteBack() {
  for (Rigidbody* b : bodies_) {
    auto& bb = *b->binding_;
    // A sleeping body has not moved, and a kinematic one follows its transform, so neither has a
    // pose to write.
    if (!bb.inWorld || b->isKinematic_ || !bb.rigid->isActive()) continue;
    const btTransform& pose = bb.rigid->getWorldTransform();
    // Bullet's origin is the centre of mass, so the turned offset is taken off: a centre at y = 5
    // with com (0, 1, 0) and no rotation puts the entity at y = 4.
    Vec3 position = ToEngine(pose.getOrigin() - pose.getBasis() * ToBt(bb.com));
    Quat rotation = ToEngine(pose.getRotation());
    Transform& t = b->transform();
    t.SetPosition(position);
    t.SetRotation(rotation);
    // Read back from the transform, since setting a world pose under a parent may round it.
    // Storing the value that was set could make SyncPoses see a move nobody made.
    bb.syncedPosition = t.position();
    bb.syncedRotation = t.rotation();
  }
}

}  // namespace engine

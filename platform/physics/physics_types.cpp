/*
 * Makes the physics components and settings known to reflection under the names given here. A base
 * goes in before the types derived from it: first the scene and asset types, then Collider before
 * its shapes and Joint before its kinds.
 */
#include "platform/physics/physics_types.h"

#include "platform/assets/content_loader.h"
#include "platform/physics/bone_physics.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_settings.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_types.h"

namespace engine {
void RegisterPhysicsTypes(TypeRegistry& registry) {
  RegisterSceneTypes(registry);
  RegisterAssetTypes(registry);
  // The element type of ignoredLayerPairs, registered ahead of the asset that holds that list.
  registry.Register<PhysicsLayerPair>("PhysicsLayerPair", TypeKind::Record)
      .Doc("Two layers whose colliders do not touch");
  // The registered name is that of the plain settings struct, but the type behind it is the asset
  // class.
  registry.Register<PhysicsSettingsAsset, AssetObject>("PhysicsSettings")
      .Doc("How the physics world steps: rate, gravity, ignored layer pairs");
  registry.Register<Collider, Component>("Collider").NotCreatable();
  registry.Register<BoxCollider, Collider>("BoxCollider")
      .Doc("A box-shaped collider for collisions and triggers");
  registry.Register<SphereCollider, Collider>("SphereCollider")
      .Doc("A sphere-shaped collider for collisions and triggers");
  registry.Register<CapsuleCollider, Collider>("CapsuleCollider")
      .Doc("A capsule-shaped collider for collisions and triggers");
  // PhysicsWorld looks bodies up by entity and expects one on each.
  registry.Register<Rigidbody, Component>("Rigidbody")
      .OncePerEntity()
      .Doc("Lets physics move the entity: mass, drag, gravity, locked axes");
  registry.Register<Joint, Component>("Joint").NotCreatable();
  registry.Register<FixedJoint, Joint>("FixedJoint").Doc("Holds its rigid body fast to another");
  registry.Register<CharacterJoint, Joint>("CharacterJoint")
      .Doc("A limb's joint: swings and twists within limits");
  registry.Register<BonePhysics, Component>("BonePhysics")
      .Doc("A body part's spring back to its pose while it is attached");
}
}  // namespace engine

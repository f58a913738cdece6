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
  registry.Register<PhysicsLayerPair>("PhysicsLayerPair", TypeKind::Record);
  registry.Register<PhysicsSettingsAsset, AssetObject>("PhysicsSettings");
  registry.Register<Collider, Component>("Collider").NotCreatable();
  registry.Register<BoxCollider, Collider>("BoxCollider");
  registry.Register<SphereCollider, Collider>("SphereCollider");
  registry.Register<CapsuleCollider, Collider>("CapsuleCollider");
  registry.Register<Rigidbody, Component>("Rigidbody");
  registry.Register<Joint, Component>("Joint").NotCreatable();
  registry.Register<FixedJoint, Joint>("FixedJoint");
  registry.Register<CharacterJoint, Joint>("CharacterJoint");
  registry.Register<BonePhysics, Component>("BonePhysics");
}
}  // namespace engine

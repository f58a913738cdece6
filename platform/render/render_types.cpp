#include "platform/render/render_types.h"

#include "platform/assets/content_loader.h"
#include "platform/render/camera.h"
#include "platform/render/camera_brain.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/render/virtual_camera.h"
#include "platform/scene/scene_types.h"

namespace engine {
void RegisterRenderTypes(TypeRegistry& registry) {
  RegisterSceneTypes(registry);
  RegisterAssetTypes(registry);
  registry.Register<Material, AssetObject>("Material");
  registry.Register<Renderer, Component>("Renderer");
  registry.Register<MeshRenderer, Renderer>("MeshRenderer");
  registry.Register<Camera, Component>("Camera");
  registry.Register<Light, Component>("Light");
  registry.Register<RenderSettings, Component>("RenderSettings");
  registry.RegisterEnum<FollowSpace>(
      "FollowSpace", {{"Target", FollowSpace::Target}, {"World", FollowSpace::World}});
  registry.Register<VirtualCamera, Component>("VirtualCamera");
  registry.Register<CameraBrain, Component>("CameraBrain");
  registry.Register<MinMaxFloat>("MinMaxFloat", TypeKind::Record);
  registry.Register<MinMaxColor>("MinMaxColor", TypeKind::Record);
  registry.Register<ParticleBurst>("ParticleBurst", TypeKind::Record);
  registry.Register<ColorOverLifetime>("ColorOverLifetime", TypeKind::Record);
  registry.Register<ParticleSystem, Component>("ParticleSystem");
}
}  // namespace engine

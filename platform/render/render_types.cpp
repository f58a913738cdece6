/*
 * Enters the rendering types in a TypeRegistry under the names and descriptions given here. One
 * call does it all: it first runs the scene and asset registrations on the same registry, then
 * adds the material, the components, one enum and the particle value records. It keeps no state of
 * its own; everything goes into the registry passed in.
 */
#include "platform/render/render_types.h"

#include "platform/assets/content_loader.h"
#include "platform/render/camera.h"
#include "platform/render/camera_brain.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_quality.h"
#include "platform/render/render_settings.h"
#include "platform/render/render_style.h"
#include "platform/render/virtual_camera.h"
#include "platform/scene/scene_types.h"

namespace engine {
void RegisterRenderTypes(TypeRegistry& registry) {
  // Scene and asset types go in ahead of the types below, which name Component and AssetObject as
  // their bases.
  RegisterSceneTypes(registry);
  RegisterAssetTypes(registry);
  registry.Register<Material, AssetObject>("Material")
      .Doc("How a surface looks: colour, texture and shader parameters");
  registry.Register<Renderer, Component>("Renderer").Doc("Draws its entity with materials");
  // Names Renderer as its base, not Component, so it comes after Renderer's own registration.
  registry.Register<MeshRenderer, Renderer>("MeshRenderer")
      .Doc("Draws a built-in mesh with its materials");
  registry.Register<Camera, Component>("Camera").Doc(
      "Draws the scene from its entity's point of view");
  registry.Register<Light, Component>("Light").Doc(
      "The scene's directional light; it shines along its entity's forward");
  registry.Register<RenderSettings, Component>("RenderSettings").Doc("The scene's ambient light");
  registry.Register<RenderStyle, Component>("RenderStyle")
      .Doc("Toon ramp, rim light, sky gradient and fog of the scene's drawing");
  registry.Register<RenderQuality, Component>("RenderQuality")
      .Doc("Whether frames draw shadows and anti-aliasing (off for slow devices)");
  // Names are paired with values by hand, so an enumerator added to FollowSpace needs its own pair
  // here.
  registry.RegisterEnum<FollowSpace>(
      "FollowSpace", {{"Target", FollowSpace::Target}, {"World", FollowSpace::World}});
  registry.Register<VirtualCamera, Component>("VirtualCamera")
      .Doc(
          "A camera placement that follows and looks at targets; the brain blends to the best one");
  registry.Register<CameraBrain, Component>("CameraBrain")
      .Doc("Drives its camera from the live virtual camera of highest priority");
  // The four records are plain structs without a base, hence TypeKind::Record and a single type
  // argument. They precede ParticleSystem, which holds them as field values, ParticleBurst inside
  // a vector.
  registry.Register<MinMaxFloat>("MinMaxFloat", TypeKind::Record)
      .Doc("A range a number is drawn from");
  registry.Register<MinMaxColor>("MinMaxColor", TypeKind::Record)
      .Doc("A range a colour is drawn from");
  registry.Register<ParticleBurst>("ParticleBurst", TypeKind::Record)
      .Doc("Particles emitted at once at a set time");
  registry.Register<ColorOverLifetime>("ColorOverLifetime", TypeKind::Record)
      .Doc("Colour at a particle's birth and at its death");
  registry.Register<ParticleSystem, Component>("ParticleSystem")
      .Doc("Emits, moves and draws particles");
}
}  // namespace engine

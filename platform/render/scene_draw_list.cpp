/*
 * Turns a scene and a camera into flat lists that need no further scene lookups to order or cull.
 * Build empties the lists, takes the camera's matrix and axes, then fills lighting, meshes and
 * particles in turn. Meshes are culled by bounding box and stay in traversal order, while
 * particles are culled by depth alone and pass through a sorting buffer first. The vectors are
 * members, so their capacity carries over to the next Build.
 */
#include "platform/render/scene_draw_list.h"

#include <algorithm>

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_simulation.h"
#include "platform/render/particle_system.h"
#include "platform/render/render_settings.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"

namespace engine {

SceneLighting SceneDrawList::LightingOf(const Scene& scene) {
  SceneLighting lighting;
  if (const Light* light = Light::Find(scene)) {
    lighting.toLight = -light->direction();
    const ColorRGBA& c = light->color;
    // Intensity scales the colour channels only and may push them above 1: 0.5 at intensity 3
    // gives 1.5. Alpha stays 1.
    lighting.light = {c.r * light->intensity, c.g * light->intensity, c.b * light->intensity, 1};
  } else {
    lighting.toLight = -Light::DefaultDirection();
    lighting.light = Light::kDefaultColor;
  }
  lighting.ambient = RenderSettings::AmbientOf(scene);
  return lighting;
}

void SceneDrawList::Clear() {
  meshes_.clear();
  particles_.clear();
  sorting_.clear();
}

void SceneDrawList::Build(const Scene& scene, const Camera& camera) {
  // The collectors only append, and CollectParticles may return early, so the old entries must go
  // first.
  Clear();
  viewProjection_ = camera.projectionMatrix() * camera.worldToCameraMatrix();
  cameraRight_ = camera.transform().right();
  cameraUp_ = camera.transform().up();
  lighting_ = LightingOf(scene);
  CollectMeshes(scene, camera);
  CollectParticles(scene, camera);
}

void SceneDrawList::CollectMeshes(const Scene& scene, const Camera& camera) {
  const auto planes = camera.CalculateFrustumPlanes();
  for (const MeshRenderer* r : scene.Active<MeshRenderer>()) {
    const int subMeshes = MeshRenderer::SubMeshCount(r->mesh());
    // One box stands for the whole renderer, so its submeshes are kept or dropped together, before
    // the matrix is computed.
    if (subMeshes == 0 || !Camera::TestPlanesAABB(planes, r->bounds())) continue;
    const Mat4 model = r->transform().localToWorldMatrix();
    for (int i = 0; i < subMeshes; ++i) {
      // A mesh may have more submeshes than the renderer has slots: with three submeshes and one
      // slot, submeshes 1 and 2 get null here and take the fallback colour and pattern 0.
      const Material* material = r->drawnMaterial(static_cast<size_t>(i));
      meshes_.push_back({r, i, model, material ? material->color() : kNoMaterialColor,
                         material ? material->GetFloat("_Pattern") : 0.0f});
    }
  }
}

void SceneDrawList::CollectParticles(const Scene& scene, const Camera& camera) {
  const ParticleSimulation* simulation = scene.Service<ParticleSimulation>();
  if (!simulation) return;
  const Vec3 eye = camera.transform().position();
  const Vec3 forward = camera.transform().forward();
  for (const ParticleSystem* system : simulation->systems()) {
    if (!system->IsActiveAndEnabled()) continue;
    for (int i = 0, n = system->particleCount(); i < n; ++i) {
      const Vec3 p = system->particlePosition(i);
      const float depth = Vec3::Dot(p - eye, forward);
      // Half the size widens the depth test, so a square whose centre is just outside the range is
      // kept: with a near plane of 0.3, depth 0 and size 1 give 0.5, which passes.
      const float reach = system->particleSize(i) * 0.5f;
      if (depth + reach < camera.nearClipPlane || depth - reach > camera.farClipPlane) continue;
      sorting_.push_back({depth, {p, system->particleSize(i), system->particleColor(i)}});
    }
  }
  // Particles of all systems are sorted together, so overlapping systems blend correctly; the
  // order of equal depths is unspecified.
  std::sort(sorting_.begin(), sorting_.end(),
            [](const Sortable& a, const Sortable& b) { return a.depth > b.depth; });
  for (const Sortable& s : sorting_) particles_.push_back(s.particle);
}

}  // namespace engine

// SceneDrawList: what a frame shows of a scene's 3D world through one camera,
// worked out once for any render backend: the GL backend turns it into draw
// calls, the null backend only builds it, so headless runs and benchmarks do
// the same traversal, culling, lighting and sorting work.
//
// Build takes every enabled MeshRenderer of the scene whose mesh is known and
// whose bounds meet the camera's view planes, one entry per submesh (slot i's
// material colours submesh i; no material: kNoMaterialColor); the particles
// of every enabled system that the scene's ParticleSimulation steps, in
// front of the camera, sorted far to near for alpha blending, each a
// camera-facing square of its size; and the lighting: the first enabled
// Light (else the default one) and the ambient light of RenderSettings.
// The lists keep their storage from frame to frame. Reading the scene
// changes nothing in it. Valid until the scene next changes.
#pragma once

#include <vector>

#include "platform/core/math.h"

namespace engine {

class Camera;
class MeshRenderer;
class Scene;

struct SceneLighting {
  Vec3 toLight;     // unit vector towards the light (against its direction)
  ColorRGBA light;  // colour times intensity
  ColorRGBA ambient;
};

struct MeshDraw {
  const MeshRenderer* renderer = nullptr;
  int subMesh = 0;
  Mat4 model;  // local to world
  ColorRGBA color;
  float pattern = 0;  // the material's "_Pattern": 0 none, 1 stripes, 2 checks
};

struct ParticleDraw {
  Vec3 center;  // world space
  float size = 1;
  ColorRGBA color;
};

class SceneDrawList {
 public:
  static constexpr ColorRGBA kNoMaterialColor{0.8f, 0.8f, 0.8f, 1};

  void Build(const Scene& scene, const Camera& camera);
  void Clear();

  const Mat4& viewProjection() const { return viewProjection_; }
  // The camera's right and up in world space: the axes of particle squares.
  Vec3 cameraRight() const { return cameraRight_; }
  Vec3 cameraUp() const { return cameraUp_; }
  const SceneLighting& lighting() const { return lighting_; }
  const std::vector<MeshDraw>& meshes() const { return meshes_; }
  const std::vector<ParticleDraw>& particles() const { return particles_; }  // far to near

  // The lighting of a scene as Build works it out.
  static SceneLighting LightingOf(const Scene& scene);

 private:
  struct Sortable {
    float depth;
    ParticleDraw particle;
  };
  void CollectMeshes(const Scene& scene, const Camera& camera);
  void CollectParticles(const Scene& scene, const Camera& camera);

  Mat4 viewProjection_;
  Vec3 cameraRight_{1, 0, 0};
  Vec3 cameraUp_{0, 1, 0};
  SceneLighting lighting_;
  std::vector<MeshDraw> meshes_;
  std::vector<ParticleDraw> particles_;
  std::vector<Sortable> sorting_;
};

}  // namespace engine

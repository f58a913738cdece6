// MeshRenderer: draws a mesh, named by its asset name, with the renderer's
// material slots. Built-in primitives, centred on the origin in local space:
// "Cube" and "Sphere" (1 across), "Capsule" and "Cylinder" (1 across, 2 high
// along y), "Plane" (10 x 10 in xz) and "Quad" (1 x 1 in xy); a backend may
// add more. Slot i's material colours submesh i: a submesh without a slot, or
// with an empty one, is drawn in a neutral grey, and slots beyond the mesh's
// submeshes draw nothing (Validate warns). Built-ins have one submesh.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/content_report.h"
#include "platform/render/renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
 public:
  static void Describe(TypeBuilder<MeshRenderer>& t);

  const std::string& mesh() const { return mesh_; }
  void SetMesh(std::string mesh) { mesh_ = std::move(mesh); }

  // The local box under the entity's transform, in world space; a mesh with
  // no known bounds is a point at the entity's position.
  Bounds bounds() const override;
  void Validate(ContentReport& report) const override;

  // The local-space box of a mesh by name: a built-in primitive or a mesh a
  // backend registered; nothing for an unknown name.
  static std::optional<Bounds> LocalMeshBounds(std::string_view mesh);
  // How many submeshes a mesh has: 1 for a built-in, what was registered for
  // another known mesh, 0 for an unknown name.
  static int SubMeshCount(std::string_view mesh);
  // Makes a mesh known by name (a backend's loaded meshes). Main thread only.
  static void RegisterMeshBounds(std::string mesh, const Bounds& localBounds, int subMeshCount = 1);

 private:
  std::string mesh_ = "Cube";  // what a new renderer draws
};

// The world-space axis-aligned box around `local` transformed by `matrix`
// (rotation, scale and translation; exact for the box's eight corners).
Bounds TransformBounds(const Mat4& matrix, const Bounds& local);

}  // namespace engine

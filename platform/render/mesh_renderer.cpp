#include "platform/render/mesh_renderer.h"

#include <cmath>
#include <map>

#include "platform/scene/entity.h"
#include "platform/scene/transform.h"

namespace engine {
namespace {

std::map<std::string, Bounds, std::less<>>& RegisteredMeshes() {
  static std::map<std::string, Bounds, std::less<>> meshes;
  return meshes;
}

}  // namespace

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
  t.Field("mesh", &MeshRenderer::mesh_);
}

std::optional<Bounds> MeshRenderer::LocalMeshBounds(std::string_view mesh) {
  if (mesh == "Cube" || mesh == "Sphere") return Bounds{{}, {0.5f, 0.5f, 0.5f}};
  if (mesh == "Capsule") return Bounds{{}, {0.5f, 1.0f, 0.5f}};
  if (mesh == "Plane") return Bounds{{}, {5.0f, 0.0f, 5.0f}};
  if (mesh == "Quad") return Bounds{{}, {0.5f, 0.5f, 0.0f}};
  auto& meshes = RegisteredMeshes();
  if (auto it = meshes.find(mesh); it != meshes.end()) return it->second;
  return std::nullopt;
}

void MeshRenderer::RegisterMeshBounds(std::string mesh, const Bounds& localBounds) {
  RegisteredMeshes()[std::move(mesh)] = localBounds;
}

Bounds MeshRenderer::bounds() const {
  const Bounds local = LocalMeshBounds(mesh_).value_or(Bounds{});
  return TransformBounds(transform().localToWorldMatrix(), local);
}

void MeshRenderer::Validate(ContentReport& report) const {
  if (!LocalMeshBounds(mesh_))
    report.Warning(entity().name(),
                   "MeshRenderer: unknown mesh \"" + mesh_ + "\"; it draws nothing");
}

Bounds TransformBounds(const Mat4& matrix, const Bounds& local) {
  // Each world extent is the sum of the local extents projected on that axis.
  Bounds world;
  world.center = matrix.TransformPoint(local.center);
  const float e[3] = {local.extents.x, local.extents.y, local.extents.z};
  float out[3];
  for (int row = 0; row < 3; ++row) {
    out[row] = 0;
    for (int col = 0; col < 3; ++col) out[row] += std::fabs(matrix.at(row, col)) * e[col];
  }
  world.extents = {out[0], out[1], out[2]};
  return world;
}

}  // namespace engine

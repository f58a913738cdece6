/*
 * Answers size and submesh questions about meshes by name, from fixed values for the built-in
 * primitives and from one process-wide table for the rest. RegisterMeshBounds fills that table;
 * LocalMeshBounds and SubMeshCount try the built-in names first, so registering a mesh under such
 * a name changes neither answer. A renderer looks its mesh up anew in bounds and Validate, so a
 * mesh registered later is picked up then.
 */
#include "platform/render/mesh_renderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "platform/scene/entity.h"
#include "platform/scene/transform.h"

namespace engine {
namespace {

struct RegisteredMesh {
  Bounds bounds;
  int subMeshCount = 1;
};

// Created on first use, so it is ready even for calls made during static initialisation.
// std::less<> lets find take a string_view without building a string.
std::map<std::string, RegisteredMesh, std::less<>>& RegisteredMeshes() {
  static std::map<std::string, RegisteredMesh, std::less<>> meshes;
  return meshes;
}

bool IsBuiltIn(std::string_view mesh) {
  for (std::string_view name : {"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"})
    if (mesh == name) return true;
  return false;
}

}  // namespace

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
  t.Field("mesh", &MeshRenderer::mesh_,
          "Name of the built-in mesh drawn (\"Cube\", \"Sphere\", ...)");
}

std::optional<Bounds> MeshRenderer::LocalMeshBounds(std::string_view mesh) {
  if (mesh == "Cube" || mesh == "Sphere") return Bounds{{}, {0.5f, 0.5f, 0.5f}};
  // Extents are half sizes: this box is 1 wide, 2 high and 1 deep.
  if (mesh == "Capsule" || mesh == "Cylinder") return Bounds{{}, {0.5f, 1.0f, 0.5f}};
  if (mesh == "Plane") return Bounds{{}, {5.0f, 0.0f, 5.0f}};
  if (mesh == "Quad") return Bounds{{}, {0.5f, 0.5f, 0.0f}};
  auto& meshes = RegisteredMeshes();
  if (auto it = meshes.find(mesh); it != meshes.end()) return it->second.bounds;
  return std::nullopt;
}

int MeshRenderer::SubMeshCount(std::string_view mesh) {
  if (IsBuiltIn(mesh)) return 1;
  auto& meshes = RegisteredMeshes();
  if (auto it = meshes.find(mesh); it != meshes.end()) return it->second.subMeshCount;
  return 0;
}

void MeshRenderer::RegisterMeshBounds(std::string mesh, const Bounds& localBounds,
                                      int subMeshCount) {
  // At least 1, because SubMeshCount gives 0 for unknown names.
  RegisteredMeshes()[std::move(mesh)] = {localBounds, std::max(1, subMeshCount)};
}

Bounds MeshRenderer::bounds() const {
  const Bounds local = LocalMeshBounds(mesh_).value_or(Bounds{});
  return TransformBounds(transform().localToWorldMatrix(), local);
}

void MeshRenderer::Validate(ContentReport& report) const {
  if (!LocalMeshBounds(mesh_)) {
    report.Warning(entity().name(),
                   "MeshRenderer: unknown mesh \"" + mesh_ + "\"; it draws nothing");
    return;
  }
  const int subMeshes = SubMeshCount(mesh_);
  if (static_cast<int>(sharedMaterials().size()) > subMeshes)
    report.Warning(entity().name(), "MeshRenderer: " + std::to_string(sharedMaterials().size()) +
                                        " material slots for the " + std::to_string(subMeshes) +
                                        " submesh(es) of \"" + mesh_ +
                                        "\"; the extra slots draw nothing");
}

Bounds TransformBounds(const Mat4& matrix, const Bounds& local) {
  // Each world extent is the sum of the local extents projected on that axis.
  Bounds world;
  world.center = matrix.TransformPoint(local.center);
  const float e[3] = {local.extents.x, local.extents.y, local.extents.z};
  float out[3];
  for (int row = 0; row < 3; ++row) {
    out[row] = 0;
    // The absolute value makes an axis pointing either way add size: for extents (0.5, 1, 0.5)
    // turned 90 degrees about z, row x is (0, -1, 0), giving 0 + 1 + 0 = 1.
    for (int col = 0; col < 3; ++col) out[row] += std::fabs(matrix.at(row, col)) * e[col];
  }
  world.extents = {out[0], out[1], out[2]};
  return world;
}

}  // namespace engine

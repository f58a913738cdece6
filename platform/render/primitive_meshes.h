// Primitive meshes: the triangles of MeshRenderer's built-in primitives, in
// local space, sized as MeshRenderer documents them ("Cube" and "Sphere" 1
// across, "Capsule" and "Cylinder" 1 across and 2 high along y, "Plane"
// 10 x 10 in xz facing +y, "Quad" 1 x 1 in xy facing -z). Each vertex has a
// unit normal pointing out. Every built-in has one submesh covering all its
// triangles. A render backend uploads them once; they depend on nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace engine {

// A run of whole triangles in MeshData::indices, drawn with one material.
struct SubMesh {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

struct MeshData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;      // one per position
  std::vector<uint32_t> indices;  // three per triangle
  std::vector<SubMesh> subMeshes;
};

// How finely round primitives are divided around (segments) and from pole
// to pole (rings): full 24 x 16, medium 16 x 12 (half the triangles), low
// 12 x 8 (a quarter), the lower ones for things small on screen. Flat
// primitives are the same at every detail.
enum class MeshDetail { kFull, kMedium, kLow };

// Nothing for a name that is not a built-in primitive.
std::optional<MeshData> BuiltInMesh(std::string_view name, MeshDetail detail = MeshDetail::kFull);

}  // namespace engine

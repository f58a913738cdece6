#include "platform/render/primitive_meshes.h"

#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// Adds the parallelogram spanned by u and v from origin. The normal is taken as given, not derived
// from u and v, so the caller must pass a unit vector that suits them.
void AddQuad(MeshData& m, Vec3 origin, Vec3 u, Vec3 v, Vec3 normal) {
  // Read before the corners are pushed: on a second quad base is 4, and its triangles are 4 5 6
  // and 4 6 7.
  auto base = static_cast<uint32_t>(m.positions.size());
  for (Vec3 p : {origin, origin + u, origin + u + v, origin + v}) {
    m.positions.push_back(p);
    m.normals.push_back(normal);
  }
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

MeshData Cube() {
  MeshData m;
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; ++a) {
    // Cycling the axes gives the two directions that span the face: for a = 1 (y), u is z and v is
    // x.
    Vec3 n = axes[a], u = axes[(a + 1) % 3], v = axes[(a + 2) % 3];
    for (float side : {1.0f, -1.0f}) {
      Vec3 normal = n * side;
      // Steps from the face centre back by half of each edge. The -x face starts at (-0.5, -0.5,
      // -0.5). Six faces of four vertices give 24 vertices and 36 indices.
      AddQuad(m, normal * 0.5f - u * 0.5f - v * 0.5f, u, v, normal);
    }
  }
  return m;
}

// Segments around a round primitive and rings from pole to pole. Both are
// multiples of 4, so that the mesh reaches its bounds on every axis.
struct Roundness {
  int segments, rings;
};
Roundness RoundnessOf(MeshDetail detail) {
  switch (detail) {
    case MeshDetail::kLow:
      return {12, 8};
    case MeshDetail::kMedium:
      return {16, 12};
    case MeshDetail::kFull:
      break;
  }
  return {24, 16};
}

// Rings of a sphere of `radius` from the top pole to the bottom one; the upper
// half is lifted by `stretch` and the lower half lowered by it (a capsule).
MeshData RoundBody(float radius, float stretch, Roundness roundness) {
  MeshData m;
  const int rings = roundness.rings, segments = roundness.segments;
  // The equator is doubled so that the cylinder part of a capsule has its own rows.
  for (int r = 0; r <= rings + 1; ++r) {
    int ring = r <= rings / 2 ? r : r - 1;
    float polar = kPi * static_cast<float>(ring) / rings;
    float y = std::cos(polar), across = std::sin(polar);
    float lift = r <= rings / 2 ? stretch : -stretch;
    for (int s = 0; s <= segments; ++s) {
      float azimuth = 2 * kPi * static_cast<float>(s) / segments;
      Vec3 n{across * std::cos(azimuth), y, across * std::sin(azimuth)};
      m.normals.push_back(n);
      m.positions.push_back(n * radius + Vec3{0, lift, 0});
    }
  }
  const auto row = static_cast<uint32_t>(segments + 1);
  for (uint32_t r = 0; r < static_cast<uint32_t>(rings + 1); ++r)
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      uint32_t a = r * row + s, b = a + row;
      for (uint32_t i : {a, b, a + 1, a + 1, b, b + 1}) m.indices.push_back(i);
    }
  return m;
}

// A cylinder of radius 0.5 from y = -1 to y = 1: a side with outward
// normals and two caps with their own flat normals.
MeshData Cylinder(Roundness roundness) {
  MeshData m;
  const int segments = roundness.segments;
  for (int s = 0; s <= segments; ++s) {
    float azimuth = 2 * kPi * static_cast<float>(s) / segments;
    Vec3 n{std::cos(azimuth), 0, std::sin(azimuth)};
    for (float y : {1.0f, -1.0f}) {
      m.positions.push_back(n * 0.5f + Vec3{0, y, 0});
      m.normals.push_back(n);
    }
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
    uint32_t top = 2 * s, bottom = top + 1;
    for (uint32_t i : {top, bottom, top + 2, top + 2, bottom, bottom + 2}) m.indices.push_back(i);
  }
  for (float y : {1.0f, -1.0f}) {
    const Vec3 normal{0, y, 0};
    auto centre = static_cast<uint32_t>(m.positions.size());
    m.positions.push_back(normal);
    m.normals.push_back(normal);
    for (int s = 0; s <= segments; ++s) {
      float azimuth = 2 * kPi * static_cast<float>(s) / segments;
      m.positions.push_back({0.5f * std::cos(azimuth), y, 0.5f * std::sin(azimuth)});
      m.normals.push_back(normal);
    }
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s)
      for (uint32_t i : {centre, centre + 1 + s, centre + 2 + s}) m.indices.push_back(i);
  }
  return m;
}

std::optional<MeshData> Primitive(std::string_view name, MeshDetail detail) {
  const Roundness round = RoundnessOf(detail);
  if (name == "Cube") return Cube();
  if (name == "Sphere") return RoundBody(0.5f, 0, round);
  if (name == "Capsule") return RoundBody(0.5f, 0.5f, round);
  if (name == "Cylinder") return Cylinder(round);
  MeshData m;
  if (name == "Plane") {
    AddQuad(m, {-5, 0, -5}, {0, 0, 10}, {10, 0, 0}, {0, 1, 0});
    return m;
  }
  if (name == "Quad") {
    AddQuad(m, {-0.5f, -0.5f, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1});
    return m;
  }
  return std::nullopt;
}

}  // namespace

std::optional<MeshData> BuiltInMesh(std::string_view name, MeshDetail detail) {
  std::optional<MeshData> mesh = Primitive(name, detail);
  if (mesh) mesh->subMeshes = {{0, static_cast<uint32_t>(mesh->indices.size())}};
  return mesh;
}

}  // namespace engine

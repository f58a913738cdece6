// The built-in primitives' triangles agree with the bounds MeshRenderer
// reports for them, and their normals point out of them.
#include "platform/render/primitive_meshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

#include "platform/render/mesh_renderer.h"

namespace engine {
namespace {

TEST(PrimitiveMeshes, FillTheBoundsTheRendererReportsWithOutwardNormals) {
  for (auto detail : {MeshDetail::kFull, MeshDetail::kMedium, MeshDetail::kLow})
    for (const char* name : {"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad"}) {
      SCOPED_TRACE(std::string(name) + " at detail " + std::to_string(static_cast<int>(detail)));
      auto mesh = BuiltInMesh(name, detail);
      // A missing mesh must end the test here, because the lines below dereference it.
      ASSERT_TRUE(mesh);
      ASSERT_EQ(mesh->normals.size(), mesh->positions.size());
      ASSERT_FALSE(mesh->indices.empty());
      EXPECT_EQ(mesh->indices.size() % 3, 0u);
      for (uint32_t i : mesh->indices) ASSERT_LT(i, mesh->positions.size());
      ASSERT_EQ(mesh->subMeshes.size(), 1u) << "one submesh, coloured by slot 0";
      EXPECT_EQ(mesh->subMeshes[0].firstIndex, 0u);
      EXPECT_EQ(mesh->subMeshes[0].indexCount, mesh->indices.size());
      EXPECT_EQ(MeshRenderer::SubMeshCount(name), 1);
      // Both corners start far beyond the opposite side, so the first vertex replaces them and an
      // empty position list could not match the expected box.
      Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
      for (size_t i = 0; i < mesh->positions.size(); ++i) {
        const Vec3& p = mesh->positions[i];
        lo = Vec3::Min(lo, p);
        hi = Vec3::Max(hi, p);
        EXPECT_NEAR(mesh->normals[i].Length(), 1, 1e-5f);
        // For a convex shape around the origin, an outward normal never points against its
        // vertex's position. A flat sheet through the origin gives 0, which the small negative
        // tolerance lets through despite rounding.
        EXPECT_GE(Vec3::Dot(mesh->normals[i], p), -1e-5f) << "a normal points inwards";
      }
      Bounds expected = *MeshRenderer::LocalMeshBounds(name);
      // Comparing both corners proves that the mesh reaches the reported box on each side, not
      // merely that it fits inside.
      for (auto [actual, want] : {std::pair{lo, expected.min()}, std::pair{hi, expected.max()}}) {
        EXPECT_NEAR(actual.x, want.x, 1e-5f);
        EXPECT_NEAR(actual.y, want.y, 1e-5f);
        EXPECT_NEAR(actual.z, want.z, 1e-5f);
      }
    }
  // The dot product cannot tell the two sides of a sheet through the origin apart, so the facing
  // of the flat primitives is pinned here: up for Plane, towards negative z for Quad.
  EXPECT_EQ(BuiltInMesh("Plane")->normals[0], (Vec3{0, 1, 0}));
  EXPECT_EQ(BuiltInMesh("Quad")->normals[0], (Vec3{0, 0, -1}));
  EXPECT_FALSE(BuiltInMesh("Teapot"));
  EXPECT_EQ(MeshRenderer::SubMeshCount("Teapot"), 0);
}

// Lower details are for small draws: round primitives lose triangles at
// each step down, flat ones are the same.
TEST(PrimitiveMeshes, LowerDetailsThinOnlyRoundPrimitives) {
  for (const char* name : {"Sphere", "Capsule", "Cylinder"}) {
    SCOPED_TRACE(name);
    const size_t full = BuiltInMesh(name)->indices.size();
    const size_t medium = BuiltInMesh(name, MeshDetail::kMedium)->indices.size();
    const size_t low = BuiltInMesh(name, MeshDetail::kLow)->indices.size();
    EXPECT_LT(medium, full);
    EXPECT_LT(low, medium);
    // The lowest detail has to save at least half: if the full mesh had 600 indices, 300 would
    // pass and 303 would fail.
    EXPECT_LE(low * 2, full);
    EXPECT_GT(low, 0u);
  }
  for (const char* name : {"Cube", "Plane", "Quad"}) {
    SCOPED_TRACE(name);
    for (auto detail : {MeshDetail::kMedium, MeshDetail::kLow})
      EXPECT_EQ(BuiltInMesh(name, detail)->indices, BuiltInMesh(name)->indices);
  }
}

}  // namespace
}  // namespace engine

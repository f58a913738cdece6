// Camera: a view from its entity's transform, looking along its forward (+z)
// with its up (+y), scale ignored. Perspective by default (fieldOfView is the
// vertical angle); orthographic when `orthographic` is on (orthographicSize
// is half the view's height in world units, the width follows the aspect).
// Viewport points run from (0, 0) bottom left to (1, 1) top right; screen
// points are pixels of the scene's display (see ui::Display), origin bottom
// left, y up; their z is the depth along the camera's forward in world units.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/core/content_report.h"
#include "platform/core/math.h"
#include "platform/core/reflection_fwd.h"
#include "platform/scene/component.h"
#include "platform/ui/display.h"

namespace engine {

class Scene;

class Camera : public Component {
 public:
  static void Describe(TypeBuilder<Camera>& t);
  Camera();
  ~Camera() override;

  float fieldOfView = 60.0f;  // vertical, in degrees; perspective only
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view's height in world units; orthographic only

  // The screen the camera draws to: its scene's display.
  const ui::Display& display() const;
  float aspect() const;  // width / height

  // View (world to GL eye space, which looks down -z) and projection (to GL
  // clip space, depth -1 at the near plane and 1 at the far one).
  Mat4 worldToCameraMatrix() const;
  Mat4 projectionMatrix() const;

  // Rays start on the near plane under the point; their direction is a unit
  // vector (the camera's forward for every ray of an orthographic camera).
  Ray ViewportPointToRay(Vec2 viewport) const;
  Ray ScreenPointToRay(Vec2 pixels) const;
  Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  // Perspective: a point at depth 0 (in the camera's own plane) has no
  // projection: its x and y come out infinite or NaN; a point behind the
  // camera gets a negative z and mirrored x and y. Orthographic: x and y do
  // not depend on the depth.
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  Vec3 WorldToScreenPoint(const Vec3& world) const;

  // The six view planes, normals pointing inward: left, right, bottom, top,
  // near, far.
  std::array<Plane, 6> CalculateFrustumPlanes() const;
  // True when the box lies inside or crosses the volume bounded by the
  // planes; false when it lies wholly outside one of them. Conservative near
  // the volume's edges: a box just beyond a corner may count as in.
  static bool TestPlanesAABB(std::span<const Plane> planes, const Bounds& bounds);

  // The first camera by creation that is active, enabled and tagged
  // "MainCamera", else the first active and enabled one; of all live scenes
  // or of one. Null when there is none.
  static Camera* Main();
  static Camera* Main(const Scene& scene);

  // Keep the list Main() reads; a derived camera calls these first.
  void OnEnabled() override;
  void OnDisabled() override;
  void Validate(ContentReport& report) const override;

 private:
  // The camera-space point (+z forward) under a viewport point at depth z.
  Vec3 ViewportToCameraSpace(const Vec3& viewport) const;
  // Half the view's width and height at depth 1 (perspective) or at any
  // depth (orthographic).
  Vec2 HalfExtents() const;

  uint64_t creationSerial_;
};

}  // namespace engine

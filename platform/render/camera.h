// Camera: a perspective view from its entity's transform, looking along its
// forward (+z) with its up (+y), scale ignored. Viewport points run from
// (0, 0) bottom left to (1, 1) top right; screen points are pixels of the
// scene's display (see ui::Display), origin bottom left, y up; their z is the depth along
// the camera's forward in world units. Main thread only.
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

  float fieldOfView = 60.0f;  // vertical, in degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;

  // The screen the camera draws to: its scene's display.
  const ui::Display& display() const;
  float aspect() const;  // width / height

  // View (world to GL eye space, which looks down -z) and projection.
  Mat4 worldToCameraMatrix() const;
  Mat4 projectionMatrix() const;

  // Rays start on the near plane; their direction is a unit vector.
  Ray ViewportPointToRay(Vec2 viewport) const;
  Ray ScreenPointToRay(Vec2 pixels) const;
  Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  // A point at depth 0 (in the camera's own plane) has no projection: its x
  // and y come out infinite or NaN. A point behind the camera gets a
  // negative z and mirrored x and y.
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
  // Camera-space direction (+z forward) through a viewport point, at depth 1.
  Vec3 ViewportDirection(Vec2 viewport) const;
  float TanHalfFov() const;

  uint64_t creationSerial_;
};

}  // namespace engine
